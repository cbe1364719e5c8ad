/*
 * Reads and writes the remote receiver's serial port index as decimal text in the default value of
 * the RmPort sub-key, and maps an index to the device path set for COM1 or COM2 under the Ports
 * key, or else /dev/ttyS0 or /dev/ttyS1.
 */
#include "common/RemotePortSettings.h"

#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"
#include "platform/store/Registry.h"

#include <cstdlib>
#include <cstring>

namespace settings {

int ReadPortIndex() {
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, kRemoteKey, &key) != ERROR_SUCCESS)
        return kDefaultPortIndex;
    char text[kRmPortBufferSize] = {};
    LONG size = kRmPortBufferSize;
    int index = kDefaultPortIndex;
    if (RegQueryValueA(key, kRmPort, text, &size) == ERROR_SUCCESS)
        index = std::atoi(text);
    RegCloseKey(key);
    return index;
}

bool WritePortIndex(int index) {
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, kRemoteKey, &key) != ERROR_SUCCESS)
        return false;
    const std::string text = std::to_string(index);
    const bool ok = RegSetValueA(key, kRmPort, REG_SZ, text.c_str(),
                                 static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

std::string PortDevice(int index) {
    const int slot = index == 0 ? 0 : 1;
    SettingsKey key(kPortsKey);
    return key.ReadString(kPortNames[slot], kPortDeviceBufferSize, kDefaultPortDevices[slot]);
}

} // namespace settings
