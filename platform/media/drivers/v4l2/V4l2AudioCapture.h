#pragma once

// The sound of a V4L2 card that has an ALSA capture device of its own (a PCI card's audio
// module, a USB stick's sound interface): one "Capture" pin (stream configuration, stream
// control) delivering 16-bit PCM from alsasrc on that device. While its elements exist it
// holds the device's claim, so the card's sound playback (V4l2SoundPlayback) lets go of it.

#include "platform/media/drivers/card/CardAudioCapture.h"

#include <string>

class V4l2AudioCapture : public CardAudioCapture {
public:
    // A new filter reading ALSA device `alsaDevice` ("hw:1,0"), referenced.
    static IBaseFilter* Create(std::string alsaDevice, std::u16string name);

protected:
    std::vector<GstElement*> MakeSourceElements() override;
    void SourceRemoved(GstElement* source) override;

private:
    V4l2AudioCapture(std::string alsaDevice, std::u16string name);
    ~V4l2AudioCapture() override;

    std::string m_device;
    bool m_claimed = false; // the device is claimed for this recording
};

// The ALSA capture device ("hw:M,D") on the same parent device as the video device `videoNode`
// ("video0"), under the sysfs tree at `sysRoot` ("/sys"); empty when there is none.
std::string PairedAlsaCapture(const std::string& videoNode, const std::string& sysRoot = "/sys");
