#pragma once

// One source of capture devices behind the system device enumerator. The system device set
// asks each driver in turn; a driver lists its devices in a stable order.
//
// Drivers today: the virtual TV card (VirtualCardDriver). A V4L2 driver plugs in here the
// same way: its filters derive from StreamFilter (platform/media/graph/StreamFilter.h) so the
// filter graph can stream them, and offer IAMCrossbar / IAMTVTuner / IAMVideoProcAmp /
// IAMStreamConfig shaped from the device's inputs, tuner and controls.

#include "platform/media/api/FilterInterfaces.h"

#include <functional>
#include <string>
#include <vector>

struct CaptureDevice {
    std::u16string name; // for people (the moniker's display name)
    // A new filter object for the device, referenced.
    std::function<HRESULT(IBaseFilter** filter)> create;
};

class CaptureDriver {
public:
    virtual ~CaptureDriver() = default;

    // Devices of CLSID_VideoInputDeviceCategory or CLSID_AudioInputDeviceCategory.
    virtual std::vector<CaptureDevice> Devices(REFCLSID category) = 0;
};
