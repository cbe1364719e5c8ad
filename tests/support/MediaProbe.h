#pragma once

// What ffprobe says of a media file, read from its JSON (-of json -show_streams -show_format):
// the container ("format") and each stream, by kind ("video", "audio"). With `countFrames`
// ffprobe decodes every frame and a stream's nb_read_frames tells how many were readable.

#include <QJsonArray>
#include <QJsonObject>

#include <string>

namespace testsupport {

class MediaProbe {
public:
    explicit MediaProbe(const std::string& path, bool countFrames = false);

    // ffprobe's output and its errors, for a failure's message.
    const std::string& Text() const { return m_text; }
    // How many streams of `kind` the file has.
    int Streams(const char* kind) const;
    // The value of `key` of the first stream of `kind`, or of the container for "format", as
    // ffprobe writes it ("N/A" included); empty when there is no such value.
    std::string Value(const char* kind, const char* key) const;
    // The same value as a number ("30000/1001" is a quotient); -1 when there is none or it is
    // not a number.
    double Number(const char* kind, const char* key) const;

private:
    QJsonObject Part(const char* kind) const;

    std::string m_text;
    QJsonObject m_format;
    QJsonArray m_streams;
};

} // namespace testsupport
