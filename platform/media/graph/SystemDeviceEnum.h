#pragma once

// The system device enumerator over the drivers of a DeviceSet: the devices of each driver in
// driver order, each behind a moniker that binds to a new filter of the device.

#include "platform/media/api/CaptureDriver.h"
#include "platform/media/core/ComObject.h"
#include "platform/media/api/DeviceEnumeration.h"

#include <memory>
#include <vector>

class SystemDeviceEnum : public ComObject<ICreateDevEnum> {
public:
    explicit SystemDeviceEnum(std::vector<std::shared_ptr<CaptureDriver>> drivers);

    HRESULT CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker,
                                  DWORD dwFlags) override;

private:
    std::vector<std::shared_ptr<CaptureDriver>> m_drivers;
};
