#pragma once

// Helpers shared by the receiver's tests: pointing COM1/COM2 at a device through the store,
// and a symbolic link standing for a device name that stays while the device behind it is
// replaced (as /dev/serial/by-id names an adapter that is unplugged and plugged in again).

#include "platform/store/Registry.h"

#include <cstdio>
#include <string>
#include <unistd.h>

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

// Makes `link` a symbolic link to `target`, replacing what was there in one step.
inline bool PointLinkAt(const std::string& link, const std::string& target) {
    const std::string fresh = link + ".new";
    ::unlink(fresh.c_str());
    return ::symlink(target.c_str(), fresh.c_str()) == 0 &&
           std::rename(fresh.c_str(), link.c_str()) == 0;
}

} // namespace remotetest
