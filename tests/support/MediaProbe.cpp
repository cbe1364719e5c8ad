/*
 * Runs ffprobe once in the constructor and keeps its combined text for messages, together with the
 * parsed container object and streams array. Part picks the container or the first stream of a
 * codec_type. Value and Number both read from Part, so a missing kind or key yields an empty
 * string or -1.
 */
#include "tests/support/MediaProbe.h"

#include <QJsonDocument>
#include <QProcess>

namespace testsupport {

MediaProbe::MediaProbe(const std::string& path, bool countFrames) {
    QStringList args{"-v", "error", "-of", "json", "-show_streams", "-show_format"};
    if (countFrames)
        args << "-count_frames";
    args << QString::fromStdString(path);
    QProcess ffprobe;
    ffprobe.start("ffprobe", args);
    // The timeout is 120000 ms, two minutes. On a timeout or a failed start, only the text is set,
    // so Streams gives 0, Value gives empty and Number gives -1.
    if (!ffprobe.waitForFinished(120000)) {
        m_text = "ffprobe did not finish: " + ffprobe.errorString().toStdString();
        return;
    }
    const QByteArray out = ffprobe.readAllStandardOutput();
    // Only stdout is parsed as JSON; stderr is appended only for messages.
    m_text = (out + ffprobe.readAllStandardError()).toStdString();
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    m_format = root.value("format").toObject();
    m_streams = root.value("streams").toArray();
}

QJsonObject MediaProbe::Part(const char* kind) const {
    if (QLatin1String(kind) == QLatin1String("format"))
        return m_format;
    for (const QJsonValue& stream : m_streams)
        if (stream.toObject().value("codec_type").toString() == QLatin1String(kind))
            return stream.toObject();
    return {};
}

int MediaProbe::Streams(const char* kind) const {
    int count = 0;
    for (const QJsonValue& stream : m_streams)
        count += stream.toObject().value("codec_type").toString() == QLatin1String(kind);
    return count;
}

std::string MediaProbe::Value(const char* kind, const char* key) const {
    const QJsonValue value = Part(kind).value(QLatin1String(key));
    if (value.isString())
        return value.toString().toStdString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17).toStdString();
    return {};
}

double MediaProbe::Number(const char* kind, const char* key) const {
    const QJsonValue value = Part(kind).value(QLatin1String(key));
    if (value.isDouble())
        return value.toDouble();
    const QStringList parts = value.toString().split('/');
    // More than one slash gives -1. "30000/1001" gives about 29.97, while "N/A", an absent value
    // and "1/0" each give -1.
    bool ok = parts.size() <= 2;
    const double number = ok ? parts[0].toDouble(&ok) : 0;
    if (!ok)
        return -1;
    if (parts.size() == 1)
        return number;
    const double divisor = parts[1].toDouble(&ok);
    return ok && divisor != 0 ? number / divisor : -1;
}

} // namespace testsupport
