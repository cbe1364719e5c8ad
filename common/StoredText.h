#pragma once

// Short REG_SZ values of one key below HKEY_LOCAL_MACHINE, as the option readers beside the
// renderer's choice store them (the recording's and the TV region's).
//
// Thread: the caller's (the user-interface thread in the programs).

#include "platform/base/Win32Types.h"

#include <optional>
#include <string>
#include <string_view>

namespace storedtext {

// Whether two texts are the same, case ignored (ASCII).
bool SameText(std::string_view a, std::string_view b);

// The value `name` of `key` when the key exists and the value is a REG_SZ shorter than `limit`
// bytes; nothing otherwise. The key is only opened, never created.
std::optional<std::string> Read(const char* key, const char* name, DWORD limit);

// Stores `text` as the REG_SZ value `name` of `key`, creating the key. Failures are silent.
void Write(const char* key, const char* name, std::string_view text);

} // namespace storedtext
