#pragma once

// Helpers shared by the receiver's tests: pointing COM1/COM2 at a device through the store.

#include "platform/store/Registry.h"

#include <string>

namespace remotetest {

// Stores `devicePath` as the device of `portName` ("COM1", "COM2") in the port map.
inline bool PointPortAt(const char* portName, const std::string& devicePath) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quelmar\\VondraTuner\\Ports", 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const LONG rc =
        RegSetValueExA(key, portName, 0, REG_SZ, reinterpret_cast<const BYTE*>(devicePath.c_str()),
                       static_cast<DWORD>(devicePath.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace remotetest
