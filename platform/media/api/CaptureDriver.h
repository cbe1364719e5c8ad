#pragma once

// One source of capture devices behind the system device enumerator. The system device set
// asks each driver in turn; a driver lists its devices in a stable order.
//
// Drivers: V4L2 analogue cards (V4l2Driver, platform/media/drivers/v4l2) and the virtual TV
// card (VirtualCardDriver), in that order (platform/media/drivers/DriverTable.h). A driver's
// filters derive from StreamFilter (platform/media/graph/StreamFilter.h) so the filter graph
// can stream them, and offer IAMCrossbar / IAMTVTuner / IAMVideoProcAmp / IAMStreamConfig
// shaped from the device's inputs, tuner and controls. Crossbars lay their video inputs out
// as S-video, tuner, composite, then any others: the engine's sources address them by
// position. A device with only a capture pin gets its preview from the capture graph builder
// (a smart tee while it records).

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
    // The folders holding the driver's device nodes: a device that comes or goes shows there as
    // an entry that appears, vanishes or changes its rights. Empty when the driver's devices
    // never come or go while the program runs.
    virtual std::vector<std::string> DeviceFolders() const { return {}; }
};
