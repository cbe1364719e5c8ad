/*
 * Holds a backend that makes media objects and forwards COM-style initialisation and object
 * creation to it. Without a backend it answers with failure statuses. System and WithDrivers both
 * build that backend through MakeSystemBackend. VirtualCardHidden reads a machine-wide flag and
 * never creates the key.
 */
#include "platform/media/DeviceSet.h"

#include "platform/media/SystemBackend.h"
#include "platform/store/Registry.h"

DeviceSet::DeviceSet(std::shared_ptr<DeviceSetBackend> backend) : m_backend(std::move(backend)) {}

DeviceSet DeviceSet::System(std::shared_ptr<VideoWindowHost> host) {
    return WithDrivers(MachineDrivers(), std::move(host));
}

DeviceSet DeviceSet::WithDrivers(std::vector<std::shared_ptr<CaptureDriver>> drivers,
                                 std::shared_ptr<VideoWindowHost> host) {
    return DeviceSet(MakeSystemBackend(std::move(drivers), std::move(host)));
}

bool DeviceSet::VirtualCardHidden() {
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
    // The card counts as hidden only when a REG_DWORD of exactly four bytes holds 0. A missing
    // value, another type, another size or any other number counts as shown.
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value == 0;
}

HRESULT DeviceSet::CoInitialize(void*) {
    return m_backend ? m_backend->Initialize() : E_FAIL;
}

void DeviceSet::CoUninitialize() {
    if (m_backend)
        m_backend->Uninitialize();
}

HRESULT DeviceSet::CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD, REFIID riid,
                                    void** ppv) const {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // ppv is already cleared here, so the aggregation and missing-backend failures hand back a
    // null pointer.
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    if (!m_backend)
        return REGDB_E_CLASSNOTREG;
    return m_backend->CreateInstance(rclsid, riid, ppv);
}
