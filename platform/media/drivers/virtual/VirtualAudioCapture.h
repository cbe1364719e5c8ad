#pragma once

// The virtual card's audio capture device: one "Capture" pin (stream configuration, stream
// control) delivering 16-bit PCM of whatever the card's crossbar routes to its sound output:
// the station's tone on the tuner, silence on a channel without a station, a steady tone on
// the line input.

#include "platform/media/graph/StreamFilter.h"
#include "platform/media/drivers/virtual/VirtualCard.h"

class VirtualAudioCapture : public BaseFilter<> {
public:
    // A new filter, referenced.
    static IBaseFilter* Create(std::shared_ptr<VirtualCard> card);

    HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) override;
    HRESULT SetPinFormat(StreamPin& pin, const AM_MEDIA_TYPE& mt) override;
    void PinStreamControl(StreamPin& pin, bool open) override;

    HRESULT AddElements(GstBin* bin) override;
    GstPad* PadOf(StreamPin* pin) override;
    void RemoveElements() override;

private:
    explicit VirtualAudioCapture(std::shared_ptr<VirtualCard> card);

    std::shared_ptr<VirtualCard> m_card;
    StreamPin* m_capture;
    int m_rate;
    int m_channels;
    GstElement* m_source = nullptr; // of the running graph
    GstElement* m_valve = nullptr;
};
