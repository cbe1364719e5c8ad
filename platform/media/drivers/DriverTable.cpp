#include "platform/media/drivers/DriverTable.h"

#include "platform/media/builder/SystemBackend.h"
#include "platform/media/drivers/virtual/VirtualCard.h"
#include "platform/store/Registry.h"

std::vector<std::shared_ptr<CaptureDriver>> MachineDrivers() {
    std::vector<std::shared_ptr<CaptureDriver>> drivers;
    if (!VirtualCardHidden())
        drivers.push_back(std::make_shared<VirtualCardDriver>());
    return drivers;
}

bool VirtualCardHidden() {
    // Only looked at, never created: a machine that never hid the card has no such key.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vondra\\Devices", 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD value = 1;
    DWORD size = sizeof(value);
    const LONG rc = RegQueryValueExA(key, "VirtualCard", nullptr, &type,
                                     reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value == 0;
}

DeviceSet SystemDeviceSet(std::shared_ptr<VideoWindowHost> host) {
    return DriverDeviceSet(MachineDrivers(), std::move(host));
}
