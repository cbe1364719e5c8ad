/*
 * Chooses the default capture path, and reads and writes the stored capture file name under the
 * Video key as UTF-8 text.
 */
#include "tuner/video/CaptureFileSetting.h"

#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"

#include <QDir>

#include <cstdlib>

namespace capturefile {

QString DefaultPath() {
    const char* videos = std::getenv("XDG_VIDEOS_DIR");
    // An unset or empty variable falls back to the home folder's Videos, giving
    // <home>/Videos/Capture.avi.
    const QString folder = (videos && *videos) ? QString::fromLocal8Bit(videos)
                                               : QDir::homePath() + QStringLiteral("/Videos");
    return QDir(folder).filePath(QStringLiteral("Capture.avi"));
}

std::optional<QString> Read() {
    const settings::SettingsKey key(settings::kVideoKey);
    char buffer[settings::kCaptureBufferSize] = {};
    // Any failed read gives nothing, so the caller picks a name of its own.
    if (!key.ReadString(settings::kCapture, buffer, sizeof buffer, ""))
        return std::nullopt;
    return QString::fromUtf8(buffer);
}

void Write(const QString& path) {
    settings::SettingsKey(settings::kVideoKey)
        .WriteString(settings::kCapture, path.toUtf8().constData());
}

} // namespace capturefile
