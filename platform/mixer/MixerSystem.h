#pragma once

// The mixer calls, over a list of mixer devices (device 0 first). Each device shows one
// destination, the speakers, which is its "Master" element; every other playback element is a
// source of it ("Line" the line-in, "Aux" the auxiliary input, "PCM" the wave output, ...).
// Volume controls run from 0 to 65535, mapped onto each element's own range with rounding to
// the nearest value; a mute control is the element's playback switch turned off.
//
// Device 0 also carries the software line-in (SoftwareLineIn): while a TV card's own sound is
// played by this program and the device has no "Line" or "Aux" element, it shows a "Line"
// source whose volume and mute are that playback's, so the line-in controls work the same on
// such machines. Its changes, and the playback coming or going, notify like any other.
//
// A mixer opened with CALLBACK_WINDOW watches its device's poll descriptors on the opening
// thread's event loop (the user-interface thread) and hands MM_MIXM_CONTROL_CHANGE to the
// message sink for the callback window whenever any control changed, whoever changed it.
// The sink delivers it (the owner passes a synchronous send to the window). The layer itself
// knows no widgets. Use from the user-interface thread only.

#include "platform/mixer/MixerDevice.h"
#include "platform/mixer/MixerTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;

class MixerSystem {
public:
    using MessageSink = std::function<void(HWND window, UINT message, WPARAM, LPARAM)>;

    MixerSystem(std::vector<std::shared_ptr<MixerDevice>> devices, MessageSink sink);
    ~MixerSystem();
    MixerSystem(const MixerSystem&) = delete;
    MixerSystem& operator=(const MixerSystem&) = delete;

    // The machine's mixer devices: ALSA's "default" control device when it can be opened,
    // else none.
    static std::vector<std::shared_ptr<MixerDevice>> MachineDevices();

    UINT mixerGetNumDevs() const;
    MMRESULT mixerOpen(HMIXER* mixer, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                       DWORD flags);
    MMRESULT mixerClose(HMIXER mixer);
    MMRESULT mixerGetDevCapsA(UINT deviceId, MIXERCAPSA* caps, UINT size) const;
    MMRESULT mixerGetLineInfoA(HMIXEROBJ object, MIXERLINEA* line, DWORD flags) const;
    MMRESULT mixerGetLineControlsA(HMIXEROBJ object, MIXERLINECONTROLSA* controls,
                                   DWORD flags) const;
    MMRESULT mixerGetControlDetailsA(HMIXEROBJ object, MIXERCONTROLDETAILS* details,
                                     DWORD flags) const;
    MMRESULT mixerSetControlDetails(HMIXEROBJ object, MIXERCONTROLDETAILS* details, DWORD flags);

    // Raw 0..65535 onto [minimum, maximum] and back, rounding to the nearest value, halves up.
    static long ToElementValue(DWORD raw, long minimum, long maximum);
    static DWORD FromElementValue(long value, long minimum, long maximum);

private:
    struct Line;
    struct Open;
    MixerDevice* Resolve(HMIXEROBJ object, DWORD flags, MMRESULT* error) const;
    static std::vector<Line> Lines(const std::vector<MixerElementInfo>& elements);
    void OnReadable(HMIXER handle);

    std::vector<std::shared_ptr<MixerDevice>> m_devices;
    MessageSink m_sink;
    bool m_dispatching = false; // a notification is being handed to the sink
    std::map<HMIXER, std::unique_ptr<Open>> m_open;
    HMIXER m_nextHandle = 1;
};
