#include "tuner/video/CaptureFileSetting.h"

#include "platform/store/Registry.h"

#include <QDir>

#include <cstdlib>

namespace capturefile {

namespace {

constexpr const char* kVideoKey = "SoftWare\\QuelMar\\VondraTuner\\Video";
constexpr const char* kValueName = "Capture";
constexpr DWORD kBufferSize = 255;

HKEY OpenVideoKey() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kVideoKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

} // namespace

QString DefaultPath() {
    const char* videos = std::getenv("XDG_VIDEOS_DIR");
    const QString folder = (videos && *videos) ? QString::fromLocal8Bit(videos)
                                               : QDir::homePath() + QStringLiteral("/Videos");
    return QDir(folder).filePath(QStringLiteral("Capture.avi"));
}

std::optional<QString> Read() {
    HKEY key = OpenVideoKey();
    if (!key)
        return std::nullopt;
    char buffer[kBufferSize] = {};
    DWORD size = kBufferSize;
    DWORD type = 0;
    const LONG rc =
        RegQueryValueExA(key, kValueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return std::nullopt;
    // The text runs to its terminating zero, or to the end of the data when it has none.
    qsizetype length = 0;
    while (length < static_cast<qsizetype>(size) && buffer[length] != '\0')
        ++length;
    return QString::fromUtf8(buffer, length);
}

void Write(const QString& path) {
    HKEY key = OpenVideoKey();
    if (!key)
        return;
    const QByteArray bytes = path.toUtf8();
    RegSetValueExA(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.constData()),
                   static_cast<DWORD>(bytes.size() + 1));
    RegCloseKey(key);
}

} // namespace capturefile
