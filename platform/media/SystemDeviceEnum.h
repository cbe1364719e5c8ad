#pragma once

// The system device enumerator over the drivers of a DeviceSet: the devices of each driver in
// driver order, each behind a moniker that binds to a new filter of the device.

#include "platform/media/CaptureDriver.h"
#include "platform/media/ComObject.h"
#include "platform/media/DeviceEnumeration.h"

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
