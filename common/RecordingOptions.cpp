/*
 * Maps each recording format and rate to the name stored for it and to a file extension, and
 * parses stored names back, falling back to AviMjpeg or Reduced. The options and the
 * unfinished-recording marker are read and written as text values under kOptionsKey through
 * storedtext, and each read is capped by a length bound.
 */
#include "common/RecordingOptions.h"

#include "common/StoredText.h"
#include "platform/store/Registry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace recording {

namespace {

using storedtext::SameText;

std::optional<std::string> ReadText(const char* name, DWORD limit) {
    return storedtext::Read(kOptionsKey, name, limit);
}

// Paths up to the longest a recording may have, with room to spare.
constexpr DWORD kPathLimit = 4096;
// The longest stored name, "avi-mjpeg", has nine characters, well inside this bound.
constexpr DWORD kNameLimit = 32;

} // namespace

const char* NameOf(Format format) {
    switch (format) {
    case Format::MkvFfv1:
        return "mkv-ffv1";
    case Format::Mp4H264:
        return "mp4-h264";
    case Format::AviMjpeg:
        // AviMjpeg, and any value outside the enum, falls through to the AVI name below.
        break;
    }
    return "avi-mjpeg";
}

const char* NameOf(Rate rate) {
    return rate == Rate::Full ? "full" : "14.99";
}

// Tries each name in kFormats in turn, so "MKV-FFV1" gives MkvFfv1, while "mkv" matches none and
// gives AviMjpeg.
Format ParseFormat(std::string_view text) {
    for (Format f : kFormats)
        if (SameText(text, NameOf(f)))
            return f;
    return Format::AviMjpeg;
}

// Only "full" gives Full; "14.99" and every other text give Reduced.
Rate ParseRate(std::string_view text) {
    return SameText(text, NameOf(Rate::Full)) ? Rate::Full : Rate::Reduced;
}

const char* ExtensionOf(Format format) {
    switch (format) {
    case Format::MkvFfv1:
        return "mkv";
    case Format::Mp4H264:
        return "mp4";
    case Format::AviMjpeg:
        break;
    }
    return "avi";
}

// Each value that is missing keeps the default set in Options.
Options ReadStored() {
    Options o;
    if (auto text = ReadText(kCaptureFormat, kNameLimit))
        o.format = ParseFormat(*text);
    if (auto text = ReadText(kCaptureRate, kNameLimit))
        o.captureRate = ParseRate(*text);
    if (auto text = ReadText(kPreviewRate, kNameLimit))
        o.previewRate = ParseRate(*text);
    return o;
}

void WriteStored(const Options& options) {
    storedtext::Write(kOptionsKey, kCaptureFormat, NameOf(options.format));
    storedtext::Write(kOptionsKey, kCaptureRate, NameOf(options.captureRate));
    storedtext::Write(kOptionsKey, kPreviewRate, NameOf(options.previewRate));
}

void MarkUnfinished(const Unfinished& recording) {
    storedtext::Write(kOptionsKey, kUnfinishedFile, recording.file);
    storedtext::Write(kOptionsKey, kUnfinishedFormat, NameOf(recording.format));
}

void ClearUnfinished() {
    HKEY key = nullptr;
    // When the key cannot be opened there is nothing to clear, so it returns without a word.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOptionsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, kUnfinishedFile);
    RegDeleteValueA(key, kUnfinishedFormat);
    RegCloseKey(key);
}

std::optional<Unfinished> ReadUnfinished() {
    auto file = ReadText(kUnfinishedFile, kPathLimit);
    // An empty stored path counts as no unfinished recording.
    if (!file || file->empty())
        return std::nullopt;
    Unfinished u;
    u.file = *file;
    if (auto format = ReadText(kUnfinishedFormat, kNameLimit))
        u.format = ParseFormat(*format);
    return u;
}

} // namespace recording
