#pragma once

// The driver of V4L2 analogue capture cards. Its video devices: every /dev/video<N> (in the
// order of N) that offers video capture and at least one analogue input (tuner or camera), or
// the given paths instead of the scan. Each is named by the card name the device reports; a
// name that repeats gets " #2", " #3", ... Its audio devices: the ALSA capture device of each
// such card, where sysfs pairs one with it ("<name> Audio"). A video device whose card has
// such an ALSA device plays it to the default output while it streams (V4l2SoundPlayback).
//
// The devices are looked for at every call, so one that has gone (unplugged, its module
// removed) is no longer listed, and one that fails to open or answer is skipped.

#include "platform/media/api/CaptureDriver.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class V4l2Driver : public CaptureDriver {
public:
    // `paths`: the device paths to use instead of scanning /dev.
    explicit V4l2Driver(std::optional<std::vector<std::string>> paths = std::nullopt);

    std::vector<CaptureDevice> Devices(REFCLSID category) override;
    // The folders of the given paths, or /dev.
    std::vector<std::string> DeviceFolders() const override;

    // How long AutoTune waits for the tuner to lock, and how often it looks (300 and 20 ms by
    // default: analogue tuners and their decoders report a lock within about 100 to 200 ms of
    // a tune, and every empty channel of a scan costs the whole wait); for the devices listed
    // from now on.
    std::chrono::milliseconds lockTimeout{300};
    std::chrono::milliseconds lockPoll{20};
    // The sysfs tree the sound pairing reads.
    std::string sysRoot = "/sys";

private:
    std::vector<std::string> Paths() const;

    std::optional<std::vector<std::string>> m_paths;
};

// The /dev/video<N> paths of the folder `dev`, N ascending.
std::vector<std::string> VideoDevicePaths(const std::string& dev = "/dev");

// The names of devices reporting `cards` in order: a name seen before gets " #2", " #3", ...
std::vector<std::string> UniqueDeviceNames(const std::vector<std::string>& cards);

// The stored list of paths ("a;b;c"), empty entries left out.
std::vector<std::string> SplitPaths(const std::string& list);
