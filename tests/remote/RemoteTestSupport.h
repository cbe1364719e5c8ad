#pragma once

// Helpers shared by the receiver's tests: pointing COM1/COM2 at a device through the store,
// and a symbolic link standing for a device name that stays while the device behind it is
// replaced (as /dev/serial/by-id names an adapter that is unplugged and plugged in again).

#include "platform/store/Registry.h"

#include <linux/capability.h>
#include <sys/syscall.h>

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

// While it lives, the calling thread, and every thread it starts meanwhile, obeys file
// permissions even as the superuser: the capabilities that override them leave its effective
// set (they stay permitted and come back at the end). A device of mode 000 then refuses to
// open with EACCES, as a serial port refuses a user outside its group. A user other than the
// superuser obeys them anyway.
class PermissionsObeyed {
public:
    PermissionsObeyed() {
        if (Get(m_saved)) {
            Data dropped = m_saved;
            const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
            dropped.caps[0].effective &= ~mask;
            m_ok = Set(dropped);
        }
    }
    ~PermissionsObeyed() {
        if (m_ok)
            Set(m_saved);
    }
    PermissionsObeyed(const PermissionsObeyed&) = delete;
    PermissionsObeyed& operator=(const PermissionsObeyed&) = delete;

    bool Ok() const { return m_ok; }

private:
    struct Data {
        __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
    };
    static bool Get(Data& data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data.caps) == 0;
    }
    static bool Set(const Data& data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data.caps) == 0;
    }

    Data m_saved;
    bool m_ok = false;
};

} // namespace remotetest
