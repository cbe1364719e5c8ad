/*
 * Wraps one registry key below HKEY_LOCAL_MACHINE that the constructor creates or opens and the
 * destructor closes. A failed open leaves the handle null, which turns every read into its default
 * and every write into false. Numbers travel as 4 little-endian bytes, and strings as bytes
 * checked for a terminator.
 */
#include "common/SettingsKey.h"

#include "common/SettingsLayout.h"

#include <cstring>
#include <vector>

namespace settings {

SettingsKey::SettingsKey(const char* path) {
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &m_key, &disposition) != ERROR_SUCCESS)
        m_key = nullptr;
}

SettingsKey::~SettingsKey() {
    if (m_key)
        RegCloseKey(m_key);
}

std::optional<DWORD> SettingsKey::ReadRaw(const char* name) const {
    if (!m_key)
        return std::nullopt;
    BYTE bytes[kNumberSize] = {};
    DWORD type = 0;
    DWORD size = kNumberSize;
    if (RegQueryValueExA(m_key, name, nullptr, &type, bytes, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The bytes are assembled little-endian: stored bytes 05 00 01 00 give 0x00010005.
    return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
}

DWORD SettingsKey::ReadNumber(const char* name, DWORD def) const {
    auto raw = ReadRaw(name);
    // Only the low 16 bits reach readers, so 0x00010005 reads as 5.
    return raw ? LOWORD(*raw) : def;
}

bool SettingsKey::ReadString(const char* name, char* buffer, DWORD size, const char* def) const {
    if (!buffer || size == 0)
        return false;
    if (m_key) {
        DWORD type = 0;
        DWORD got = size;
        std::vector<BYTE> data(size);
        if (RegQueryValueExA(m_key, name, nullptr, &type, data.data(), &got) == ERROR_SUCCESS) {
            // A terminator anywhere in the bytes read makes them usable as they are; without one
            // there must be a spare byte for it. For example, 70 bytes in a 71-byte buffer get
            // buffer[70] set to zero, while 71 unterminated bytes fall through to the default.
            const void* end = std::memchr(data.data(), 0, got);
            if (end || got < size) {
                std::memcpy(buffer, data.data(), got);
                if (!end)
                    buffer[got] = '\0';
                return true;
            }
        }
    }
    // The default is cut to size - 1 bytes so its terminator always fits.
    std::size_t n = std::min<std::size_t>(std::strlen(def), size - 1);
    std::memcpy(buffer, def, n);
    buffer[n] = '\0';
    return false;
}

std::string SettingsKey::ReadString(const char* name, DWORD size, const char* def) const {
    // A zero size is raised to one byte, which still yields empty text.
    std::vector<char> buffer(size ? size : 1, '\0');
    ReadString(name, buffer.data(), static_cast<DWORD>(buffer.size()), def);
    return std::string(buffer.data());
}

bool SettingsKey::WriteNumber(const char* name, DWORD value) const {
    if (!m_key)
        return false;
    const BYTE bytes[kNumberSize] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16),
                                     BYTE(value >> 24)};
    return RegSetValueExA(m_key, name, 0, REG_DWORD, bytes, kNumberSize) == ERROR_SUCCESS;
}

bool SettingsKey::WriteString(const char* name, const char* text) const {
    if (!m_key || !text)
        return false;
    return RegSetValueExA(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS;
}

} // namespace settings
