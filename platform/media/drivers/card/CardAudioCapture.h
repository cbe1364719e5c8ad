#pragma once

// A card's audio capture device: one "Capture" pin (stream configuration, stream control)
// delivering 16-bit PCM at the rate and channels its format asks (8000..48000 Hz, mono or
// stereo). The driver gives the elements that make the sound; the filter adds the format, a
// leaky queue and the pin's valve behind them, and counts each buffer's duration through the
// pin's stream control.

#include "platform/media/graph/StreamFilter.h"

#include <vector>

class CardAudioCapture : public BaseFilter<> {
public:
    HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) override;
    HRESULT SetPinFormat(StreamPin& pin, const AM_MEDIA_TYPE& mt) override;
    void PinStreamControl(StreamPin& pin, bool open) override;

    HRESULT AddElements(GstBin* bin) override;
    GstPad* PadOf(StreamPin* pin) override;
    void RemoveElements() override;

protected:
    CardAudioCapture(std::u16string name, int rate, int channels);

    // The elements before the format, in order, the first the source; null among them when
    // one cannot be made. Called with the topology lock held, when the pin is connected.
    virtual std::vector<GstElement*> MakeSourceElements() = 0;
    // The source's elements are in the running graph (after MakeSourceElements) or have left
    // it (`source` null when none were added).
    virtual void SourceAdded(GstElement*) {}
    virtual void SourceRemoved(GstElement*) {}

    int Rate() const { return m_rate; }
    int Channels() const { return m_channels; }

private:
    StreamPin* m_capture;
    int m_rate;
    int m_channels;
    GstElement* m_source = nullptr; // of the running graph
    GstElement* m_valve = nullptr;
};
