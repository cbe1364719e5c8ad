#pragma once

// One mixer device as the mixer calls see it: a list of simple elements ("Master", "Line",
// "Aux", ...), each with an optional playback volume on its own range and an optional playback
// switch (on = sound plays), and a way to learn that any control changed.
//
// Implementations: AlsaMixerDevice (a real sound card or sound server) and MemoryMixerDevice
// (in memory, for tests). Calls come from the user-interface thread; MemoryMixerDevice also
// accepts them from a test's own thread.

#include <memory>
#include <string>
#include <vector>

struct MixerElementInfo {
    std::string name;
    unsigned channels = 0; // playback channels (1 mono, 2 stereo, ...)
    bool hasVolume = false;
    long minimum = 0; // the volume's own range, inclusive
    long maximum = 0;
    bool hasSwitch = false;
};

// A watch on a device's controls: its descriptors become readable when any control changes,
// whoever changed it. Drain consumes what is pending and says whether a control changed.
class MixerWatch {
public:
    virtual ~MixerWatch() = default;
    virtual std::vector<int> Descriptors() const = 0;
    virtual bool Drain() = 0;
};

class MixerDevice {
public:
    virtual ~MixerDevice() = default;

    virtual std::string Name() const = 0;
    virtual std::vector<MixerElementInfo> Elements() const = 0;

    // Values on the element's own range, one per channel. False when the element or the
    // control does not exist or the device refused.
    virtual bool GetVolume(size_t element, std::vector<long>* values) = 0;
    virtual bool SetVolume(size_t element, const std::vector<long>& values) = 0;
    virtual bool GetSwitch(size_t element, bool* on) = 0;
    virtual bool SetSwitch(size_t element, bool on) = 0;

    // A new, independent watch; null when the device cannot report changes.
    virtual std::unique_ptr<MixerWatch> Watch() = 0;
};
