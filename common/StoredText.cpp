/*
 * Reads and writes short REG_SZ values under HKEY_LOCAL_MACHINE, opening the key for each call and
 * closing it before returning. It also compares texts without regard to ASCII case.
 */
#include "common/StoredText.h"

#include "platform/store/Registry.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace storedtext {

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // Bytes are passed as unsigned char, as tolower requires for values above 127.
               return std::tolower(x) == std::tolower(y);
           });
}

std::optional<std::string> Read(const char* key, const char* name, DWORD limit) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    std::string text(limit, '\0');
    DWORD type = 0;
    // Offering one byte less than the buffer keeps the last byte zero, so text stored without a
    // terminator still ends inside the buffer. A value longer than limit - 1 bytes makes the query
    // fail.
    DWORD size = limit - 1;
    const LONG rc =
        RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(opened);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    // Trims at the first zero within the bytes read, which drops the stored terminator.
    text.resize(strnlen(text.c_str(), size));
    return text;
}

void Write(const char* key, const char* name, std::string_view text) {
    HKEY created = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &created, &disposition) != ERROR_SUCCESS)
        return;
    const std::string value(text);
    RegSetValueExA(created, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(created);
}

} // namespace storedtext
