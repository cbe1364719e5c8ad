/*
 * Resolves the tuner's numbered texts and bitmaps, asking the language module first and falling
 * back to the program's own string table and compiled-in images. StringRef keeps a UTF-8 copy of
 * each requested string in a static map, and LoadLanguageResources refills those copies once a
 * module loads.
 */
#include "tuner/resources/TunerResources.h"

#include "common/LanguageModule.h"
#include "tuner/resources/StringTable.h"

#include <QByteArray>

#include <map>

namespace tunerres {
namespace {

// The texts handed out by StringRef: the bytes and the pointer the caller's reference reads.
struct Slot {
    QByteArray bytes;
    const char* text = "";
};

std::map<UINT, Slot>& Slots() {
    static std::map<UINT, Slot> table; // nodes never move, so references stay valid
    return table;
}

void Fill(UINT id, Slot& slot) {
    slot.bytes = LoadString(id).toUtf8();
    slot.text = slot.bytes.constData();
}

} // namespace

QString OwnString(UINT id) {
    // Linear scan of the table; an id it lacks yields an empty QString.
    for (const auto& entry : kStringTable)
        if (entry.id == id)
            return QString::fromUtf8(entry.text);
    return QString();
}

QString LoadString(UINT id) {
    return langmodule::Text(id, OwnString(id));
}

QString Text(UINT number, const QString& builtIn) {
    return langmodule::Text(number, builtIn);
}

const char* const& StringRef(UINT id) {
    // Only a new id inserts and fills a slot; later calls return the same reference.
    auto [it, added] = Slots().try_emplace(id);
    if (added)
        Fill(id, it->second);
    return it->second.text;
}

QImage LoadBitmap(UINT id) {
    QImage image = langmodule::ModuleBitmap(id);
    if (!image.isNull())
        return image;
    return QImage(QStringLiteral(":/bitmaps/%1.png").arg(id));
}

bool IsKoreanLocale() {
    return langmodule::IsKoreanLocale();
}

bool LoadLanguageResources(const QString& folder) {
    // A module already loaded is kept, so a repeated call returns true at once.
    if (langmodule::Loaded())
        return true;
    if (!langmodule::Load(folder))
        return false;
    // Refills every slot already handed out, so callers' references now read the module's text.
    for (auto& [id, slot] : Slots())
        Fill(id, slot);
    return true;
}

bool LanguageModuleLoaded() {
    return langmodule::Loaded();
}

} // namespace tunerres
