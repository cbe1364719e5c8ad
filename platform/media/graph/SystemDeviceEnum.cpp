/*
 * Answers a device-class request by asking each driver in turn for its devices of that class,
 * wrapping each device in a moniker and handing all of them to the caller in one enumerator. A
 * moniker keeps its CaptureDevice and calls the device's create on every bind, so each bind yields
 * a separate filter.
 */
#include "platform/media/graph/SystemDeviceEnum.h"

#include "platform/media/api/Enumerator.h"

#include <cstring>

namespace {

class DeviceMoniker : public ComObject<IMoniker> {
public:
    explicit DeviceMoniker(CaptureDevice device) : m_device(std::move(device)) {}

    // The caller's pointer is cleared first, so it stays null when create fails; the local filter
    // reference is released on return, leaving only the one QueryInterface gave the caller.
    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riidResult, void** ppvResult) override {
        if (!ppvResult)
            return E_POINTER;
        *ppvResult = nullptr;
        ComPtr<IBaseFilter> filter;
        const HRESULT hr = m_device.create(filter.Put());
        if (FAILED(hr))
            return hr;
        return filter->QueryInterface(riidResult, ppvResult);
    }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override {
        if (!name)
            return E_POINTER;
        // Copies the terminating null as well: a 5-character name takes 6 WCHARs. The caller frees
        // the copy with CoTaskMemFree.
        const std::size_t bytes = (m_device.name.size() + 1) * sizeof(WCHAR);
        auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc(bytes));
        if (!copy)
            return E_OUTOFMEMORY;
        std::memcpy(copy, m_device.name.c_str(), bytes);
        *name = copy;
        return S_OK;
    }

private:
    CaptureDevice m_device;
};

using MonikerEnum = Enumerator<IEnumMoniker, IMoniker>;

} // namespace

SystemDeviceEnum::SystemDeviceEnum(std::vector<std::shared_ptr<CaptureDriver>> drivers)
    : m_drivers(std::move(drivers)) {}

HRESULT SystemDeviceEnum::CreateClassEnumerator(REFCLSID clsidDeviceClass,
                                                IEnumMoniker** ppEnumMoniker, DWORD) {
    if (!ppEnumMoniker)
        return E_POINTER;
    *ppEnumMoniker = nullptr;
    std::vector<ComPtr<IMoniker>> monikers;
    for (auto& driver : m_drivers)
        for (auto& device : driver->Devices(clsidDeviceClass))
            monikers.push_back(ComPtr<IMoniker>::Attach(new DeviceMoniker(std::move(device))));
    // With no device of the class the result is S_FALSE and a null enumerator, so callers must
    // test for S_FALSE rather than only SUCCEEDED before using it.
    if (monikers.empty())
        return S_FALSE;
    *ppEnumMoniker = new MonikerEnum(std::move(monikers));
    return S_OK;
}
