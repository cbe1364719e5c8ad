/*
 * Builds the machine's driver list from the settings store. The V4L2 driver comes first, given
 * either the stored device paths or none, in which case it scans every /dev/video*. The virtual
 * card driver follows unless a setting hides it. Both settings are only read: a missing key or
 * value keeps the defaults. SystemDeviceSet hands the list to DriverDeviceSet.
 */
#include "platform/media/drivers/DriverTable.h"

#include "platform/media/builder/SystemBackend.h"
#include "platform/media/drivers/DriversDebug.h"
#include "platform/media/drivers/v4l2/V4l2Driver.h"
#include "platform/media/drivers/virtual/VirtualCard.h"
#include "platform/store/Registry.h"

#include <algorithm>

std::vector<std::shared_ptr<CaptureDriver>> MachineDrivers() {
    std::vector<std::shared_ptr<CaptureDriver>> drivers;
    std::optional<std::vector<std::string>> paths = StoredV4l2Paths();
    GST_CAT_DEBUG(DriversDebug(), "V4L2 devices: %s",
                  paths ? "the stored paths" : "every /dev/video* of the machine");
    // The V4L2 driver is added in every case, so real cards always precede the virtual one.
    drivers.push_back(std::make_shared<V4l2Driver>(std::move(paths)));
    const bool hidden = VirtualCardHidden();
    GST_CAT_DEBUG(DriversDebug(), "virtual card %s", hidden ? "hidden" : "listed");
    if (!hidden)
        drivers.push_back(std::make_shared<VirtualCardDriver>());
    return drivers;
}

bool VirtualCardHidden() {
    // Only looked at, never created: a machine that never hid the card has no such key.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDevicesKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    // Starts at 1 so that only a value read as a four-byte DWORD equal to 0 hides the card; a
    // wrong type or size, or any failure, keeps it listed.
    DWORD value = 1;
    DWORD size = sizeof(value);
    const LONG rc = RegQueryValueExA(key, kVirtualCardValue, nullptr, &type,
                                     reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value == 0;
}

std::optional<std::vector<std::string>> StoredV4l2Paths() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDevicesKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    std::optional<std::vector<std::string>> paths;
    // This first query passes no buffer and only learns the size and type; the second fills a
    // string of that size.
    if (RegQueryValueExA(key, kV4l2PathsValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        std::string text(size, '\0');
        if (RegQueryValueExA(key, kV4l2PathsValue, nullptr, &type,
                             reinterpret_cast<BYTE*>(text.data()), &size) == ERROR_SUCCESS) {
            // The second query may report fewer bytes; trailing NULs are dropped before splitting.
            text.resize(std::min<std::size_t>(size, text.size()));
            while (!text.empty() && text.back() == '\0')
                text.pop_back();
            paths = SplitPaths(text);
        }
    }
    RegCloseKey(key);
    // Stays nullopt when the key or value is missing, not a string, or unreadable, which makes the
    // V4L2 driver scan.
    return paths;
}

DeviceSet SystemDeviceSet(std::shared_ptr<VideoWindowHost> host) {
    return DriverDeviceSet(MachineDrivers(), std::move(host));
}
