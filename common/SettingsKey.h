#pragma once

// One registry key opened for one load or save, with the programs' reading and writing
// rules. The key is opened (created with any missing parent, full access) by the constructor
// and closed by the destructor. When it cannot be opened every read gives its default and
// every write does nothing, silently.
//
// Thread: the caller's; each object belongs to one thread.

#include "platform/base/Win32Types.h"
#include "platform/store/Registry.h"

#include <optional>
#include <string>

namespace settings {

class SettingsKey {
public:
    explicit SettingsKey(const char* path);
    ~SettingsKey();
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;

    bool IsOpen() const { return m_key != nullptr; }
    HKEY Handle() const { return m_key; }

    // The number as stored: the first 4 bytes read through a 4-byte buffer (fewer stored bytes
    // are zero-extended), whatever the type; nullopt when the read fails (no key, no value,
    // data longer than 4 bytes).
    std::optional<DWORD> ReadRaw(const char* name) const;
    // A number as readers take it: `def` when the read fails, else the low 16 bits.
    DWORD ReadNumber(const char* name, DWORD def) const;

    // Reads a string through a buffer of `size` bytes into `buffer`. When the read fails (no
    // value, or longer than the buffer including its terminator) `def` is copied instead,
    // terminator included. A stored string without a terminator is terminated in place when
    // there is room, else the default is used. True when the stored value was used.
    bool ReadString(const char* name, char* buffer, DWORD size, const char* def) const;
    // The same, as text up to the first terminator.
    std::string ReadString(const char* name, DWORD size, const char* def) const;

    // Writes the full 32-bit value as REG_DWORD, 4 bytes little-endian.
    bool WriteNumber(const char* name, DWORD value) const;
    // Writes the bytes of `text` and its terminating zero as REG_SZ.
    bool WriteString(const char* name, const char* text) const;

private:
    HKEY m_key = nullptr;
};

} // namespace settings
