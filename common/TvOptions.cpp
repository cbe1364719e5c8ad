#include "common/TvOptions.h"

#include "platform/store/Registry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

namespace tvoptions {

namespace {

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A REG_SZ value of the key when it exists and is short (every text here is); nothing
// otherwise. The key is only opened, never created.
std::optional<std::string> ReadText(const char* name) {
    constexpr DWORD kLimit = 64;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOptionsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::string text(kLimit, '\0');
    DWORD type = 0;
    DWORD size = kLimit - 1;
    const LONG rc =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    text.resize(strnlen(text.c_str(), size));
    return text;
}

} // namespace

const TvRegion& ReadRegion() {
    const std::optional<std::string> code = ReadText(kRegion);
    return RegionByCode(code ? *code : std::string());
}

void WriteRegion(std::string_view code) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kOptionsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return;
    const std::string text(code);
    RegSetValueExA(key, kRegion, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

LONG ReadInputStandard(const TvRegion& region) {
    const std::optional<std::string> text = ReadText(kInputStandard);
    if (!text || SameText(*text, "auto"))
        return 0;
    if (SameText(*text, "default"))
        return static_cast<LONG>(region.inputStandard);
    return static_cast<LONG>(StandardByName(*text));
}

} // namespace tvoptions
