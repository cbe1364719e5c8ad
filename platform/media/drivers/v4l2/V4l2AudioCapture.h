#pragma once

// The sound of a V4L2 card that has an ALSA capture device of its own (a PCI card's audio
// module, a USB stick's sound interface): one "Capture" pin (stream configuration, stream
// control) delivering 16-bit PCM from alsasrc on that device. While its elements exist it
// holds the device's claim, so the card's sound playback (V4l2SoundPlayback) lets go of it.

#include "platform/media/graph/StreamFilter.h"

#include <string>

class V4l2AudioCapture : public BaseFilter<> {
public:
    // A new filter reading ALSA device `alsaDevice` ("hw:1,0"), referenced.
    static IBaseFilter* Create(std::string alsaDevice, std::u16string name);

    HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) override;
    HRESULT SetPinFormat(StreamPin& pin, const AM_MEDIA_TYPE& mt) override;
    void PinStreamControl(StreamPin& pin, bool open) override;

    HRESULT AddElements(GstBin* bin) override;
    GstPad* PadOf(StreamPin* pin) override;
    void RemoveElements() override;

private:
    V4l2AudioCapture(std::string alsaDevice, std::u16string name);
    ~V4l2AudioCapture() override;

    std::string m_device;
    StreamPin* m_capture;
    int m_rate = 48000;
    int m_channels = 2;
    GstElement* m_valve = nullptr; // of the running graph
    bool m_claimed = false;        // the device is claimed for this recording
};

// The ALSA capture device ("hw:M,D") on the same parent device as the video device `videoNode`
// ("video0"), under the sysfs tree at `sysRoot` ("/sys"); empty when there is none.
std::string PairedAlsaCapture(const std::string& videoNode, const std::string& sysRoot = "/sys");
