#pragma once

// The capture drivers of this machine, as one explicit list: real capture cards first, then
// the virtual TV card.
//
// The virtual card is left out when the settings store holds the DWORD value
// "VirtualCard" = 0 under HKEY_LOCAL_MACHINE\Software\Vondra\Devices (a machine setting, set
// for example with vondra-reg; the programs themselves read no option for it).

#include "platform/media/api/DeviceSet.h"

#include <memory>
#include <vector>

class CaptureDriver;
class VideoWindowHost;

std::vector<std::shared_ptr<CaptureDriver>> MachineDrivers();

// Whether the settings store hides the virtual TV card.
bool VirtualCardHidden();

// The machine's capture devices; video renderers paint through `host`, and without one they
// keep their frames off screen.
DeviceSet SystemDeviceSet(std::shared_ptr<VideoWindowHost> host = nullptr);
