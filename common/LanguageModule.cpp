#include "common/LanguageModule.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QStringList>

#include <cstdlib>
#include <cstring>

namespace langmodule {
namespace {

constexpr const char* kModuleFile = "LangDll.rcc";
constexpr const char* kModuleRoot = "/langdll";

bool g_loaded = false;

QString Entry(const char* kind, UINT number) {
    return QStringLiteral(":%1/%2/%3")
        .arg(QLatin1String(kModuleRoot), QLatin1String(kind))
        .arg(number);
}

// A module's text longer than this (in bytes) is refused: no text of the programs comes near
// it, and one of megabytes makes a box wider than any screen.
constexpr qint64 kMaxTextBytes = 4096;

// The conversions of a printf format, each whole as written: flags, width, precision, length
// modifier and letter ("%d", "%5d", "%-3.2s", "%*d"). A '%' that starts no valid conversion, or
// a positional one ("%1$d"), gives the item "!", which no other text's item equals.
QStringList Conversions(const QString& text) {
    static const QString kLetters = QStringLiteral("diouxXeEfFgGaAcspn");
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        const qsizetype start = i++;
        if (i < text.size() && text[i] == u'%')
            continue;
        while (i < text.size() && QStringLiteral("-+ #0'").contains(text[i]))
            ++i;
        auto widthOrPrecision = [&] {
            if (i < text.size() && text[i] == u'*') {
                ++i;
                return;
            }
            while (i < text.size() && text[i].isDigit())
                ++i;
        };
        widthOrPrecision();
        if (i < text.size() && text[i] == u'$') {
            out << QStringLiteral("!");
            continue;
        }
        if (i < text.size() && text[i] == u'.') {
            ++i;
            widthOrPrecision();
        }
        while (i < text.size() && QStringLiteral("hlLqjzt").contains(text[i]))
            ++i;
        if (i < text.size() && kLetters.contains(text[i]))
            out << text.mid(start, i - start + 1);
        else
            out << QStringLiteral("!");
    }
    return out;
}

// The text of an open entry, or nothing when it is over the bound.
std::optional<QString> ReadText(QFile& file) {
    if (file.size() > kMaxTextBytes)
        return std::nullopt;
    const QByteArray bytes = file.read(kMaxTextBytes + 1);
    if (bytes.size() > kMaxTextBytes)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

} // namespace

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

bool Load(const QString& folder) {
    if (g_loaded)
        return true;
    const QString path = folder + QLatin1Char('/') + QLatin1String(kModuleFile);
    if (!QFileInfo(path).isFile())
        return false;
    g_loaded = QResource::registerResource(path, QLatin1String(kModuleRoot));
    return g_loaded;
}

bool Loaded() {
    return g_loaded;
}

std::optional<QString> PeekString(const QString& folder, UINT number) {
    static const QString kPeekRoot = QStringLiteral("/langdll-peek");
    const QString path = folder + QLatin1Char('/') + QLatin1String(kModuleFile);
    if (!QFileInfo(path).isFile() || !QResource::registerResource(path, kPeekRoot))
        return std::nullopt;
    std::optional<QString> text;
    QFile file(QStringLiteral(":%1/string/%2").arg(kPeekRoot).arg(number));
    if (file.open(QIODevice::ReadOnly))
        text = ReadText(file);
    file.close();
    QResource::unregisterResource(path, kPeekRoot);
    return text;
}

std::optional<QString> ModuleString(UINT number) {
    if (!g_loaded)
        return std::nullopt;
    QFile file(Entry("string", number));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ReadText(file);
}

QImage ModuleBitmap(UINT number) {
    return g_loaded ? QImage(Entry("bitmap", number)) : QImage();
}

QString Text(UINT number, const QString& builtIn) {
    const std::optional<QString> own = ModuleString(number);
    return own && SameConversions(*own, builtIn) ? *own : builtIn;
}

bool SameConversions(const QString& text, const QString& builtIn) {
    const QStringList a = Conversions(text);
    return !a.contains(QStringLiteral("!")) && a == Conversions(builtIn);
}

} // namespace langmodule
