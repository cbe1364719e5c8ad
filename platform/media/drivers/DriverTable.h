#pragma once

// The capture drivers of this machine, as one explicit list: real capture cards (V4L2) first,
// then the virtual TV card.
//
// Machine settings under HKEY_LOCAL_MACHINE\Software\Vondra\Devices (set for example with
// vondra-reg; the programs themselves read no option for them):
//   "VirtualCard" (DWORD) = 0 leaves the virtual card out;
//   "V4L2Paths" (string, paths separated by ';') lists the V4L2 devices to use instead of
//   scanning /dev/video*.

#include "platform/media/api/DeviceSet.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CaptureDriver;
class VideoWindowHost;

inline constexpr const char* kDevicesKey = "Software\\Vondra\\Devices";
inline constexpr const char* kVirtualCardValue = "VirtualCard";
inline constexpr const char* kV4l2PathsValue = "V4L2Paths";

std::vector<std::shared_ptr<CaptureDriver>> MachineDrivers();

// Whether the settings store hides the virtual TV card.
bool VirtualCardHidden();

// The V4L2 device paths the settings store names instead of the scan; none when it names none.
std::optional<std::vector<std::string>> StoredV4l2Paths();

// The machine's capture devices; video renderers paint through `host`, and without one they
// keep their frames off screen.
DeviceSet SystemDeviceSet(std::shared_ptr<VideoWindowHost> host = nullptr);
