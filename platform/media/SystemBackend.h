#pragma once

// The real layer behind DeviceSet::System / WithDrivers: GStreamer filter graphs, the capture
// graph builder and the system device enumerator over the given drivers.

#include "platform/media/DeviceSet.h"

std::shared_ptr<DeviceSetBackend>
MakeSystemBackend(std::vector<std::shared_ptr<CaptureDriver>> drivers,
                  std::shared_ptr<VideoWindowHost> host);

// The drivers of this machine: real capture cards first, then the virtual TV card unless
// hidden.
std::vector<std::shared_ptr<CaptureDriver>> MachineDrivers();
