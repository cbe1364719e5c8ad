#include "tuner/resources/TunerResources.h"

#include "tuner/resources/StringTable.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <cstdlib>
#include <cstring>

namespace tunerres {
namespace {

constexpr const char* kModuleFile = "LangDll.rcc";
constexpr const char* kModuleRoot = "/langdll";

bool g_moduleLoaded = false;

QString ModuleEntry(const char* kind, UINT id) {
    return QStringLiteral(":%1/%2/%3").arg(QLatin1String(kModuleRoot), QLatin1String(kind)).arg(id);
}

} // namespace

QString OwnString(UINT id) {
    for (const auto& entry : kStringTable)
        if (entry.id == id)
            return QString::fromUtf8(entry.text);
    return QString();
}

QString LoadString(UINT id) {
    if (g_moduleLoaded) {
        QFile file(ModuleEntry("string", id));
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
    }
    return OwnString(id);
}

QImage LoadBitmap(UINT id) {
    if (g_moduleLoaded) {
        QImage image(ModuleEntry("bitmap", id));
        if (!image.isNull())
            return image;
    }
    return QImage(QStringLiteral(":/bitmaps/%1.png").arg(id));
}

bool IsKoreanLocale() {
    const char* language = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            language = value;
            break;
        }
    }
    return language && std::strncmp(language, "ko", 2) == 0 &&
           (language[2] == '\0' || language[2] == '_' || language[2] == '.' || language[2] == '@');
}

bool LoadLanguageResources(const QString& folder) {
    if (g_moduleLoaded)
        return true;
    const QString path = folder + QLatin1Char('/') + QLatin1String(kModuleFile);
    if (!QFileInfo(path).isFile())
        return false;
    g_moduleLoaded = QResource::registerResource(path, QLatin1String(kModuleRoot));
    return g_moduleLoaded;
}

bool LanguageModuleLoaded() {
    return g_moduleLoaded;
}

} // namespace tunerres
