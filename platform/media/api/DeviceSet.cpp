/*
 * Forwards each call to the shared backend. With a null backend it answers E_FAIL for
 * initialisation and REGDB_E_CLASSNOTREG for creation, does nothing on uninitialise, and returns
 * no folders.
 */
#include "platform/media/api/DeviceSet.h"

DeviceSet::DeviceSet(std::shared_ptr<DeviceSetBackend> backend) : m_backend(std::move(backend)) {}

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
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    if (!m_backend)
        return REGDB_E_CLASSNOTREG;
    return m_backend->CreateInstance(rclsid, riid, ppv);
}

std::vector<std::string> DeviceSet::DeviceFolders() const {
    return m_backend ? m_backend->DeviceFolders() : std::vector<std::string>();
}
