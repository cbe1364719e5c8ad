#pragma once

// The real layer behind a DeviceSet: GStreamer filter graphs, the capture graph builder and
// the system device enumerator over the given drivers.

#include "platform/media/api/DeviceSet.h"

#include <memory>
#include <vector>

class CaptureDriver;
class VideoWindowHost;

std::shared_ptr<DeviceSetBackend>
MakeSystemBackend(std::vector<std::shared_ptr<CaptureDriver>> drivers,
                  std::shared_ptr<VideoWindowHost> host);

// The given drivers' devices in this order; video renderers paint through `host`, and
// without one (null) they keep their frames off screen.
DeviceSet DriverDeviceSet(std::vector<std::shared_ptr<CaptureDriver>> drivers,
                          std::shared_ptr<VideoWindowHost> host = nullptr);
