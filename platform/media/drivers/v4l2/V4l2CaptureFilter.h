#pragma once

// A V4L2 device's video capture filter. Pins: "Analog Video In" (fed by the device's
// crossbar, which is fed by its tuner) and "Capture" (stream configuration, stream control).
// The device has no preview pin: the capture graph builder previews from the capture pin, or
// through a smart tee when the pin also feeds a recording; the tee keeps the frame counters.
// Offers the picture adjustments of the device's controls.
//
// Streaming: v4l2src on the device path -> caps (the device's format and period) -> [videorate
// -> caps, when the device cannot deliver the asked frame time itself] -> queue -> valve; the
// valve is the pin's stream control. The crossbar, tuner and proc amp work on the card's own
// control descriptor, beside v4l2src's.
//
// A card with an ALSA capture device of its own is heard while the filter streams: its
// V4l2SoundPlayback starts when the graph starts and stops with it.
//
// TV standards (IAMAnalogVideoDecoder, on a card that has standards): the standard for
// composite and S-video, pinned or detected (V4l2Card::SelectInput). A standard set while the
// graph runs stops v4l2src (the driver then holds no buffers and takes VIDIOC_S_STD), sets the
// standard and the format, gives the caps the new size, rate and field order, and starts
// v4l2src again in the graph's state.

#include "platform/media/drivers/card/CardCaptureFilter.h"
#include "platform/media/drivers/v4l2/V4l2Card.h"
#include "platform/media/drivers/v4l2/V4l2SoundPlayback.h"

#include <memory>
#include <string>

class V4l2Crossbar;
class V4l2Tuner;

class V4l2CaptureFilter : public CardCaptureFilter {
public:
    // IAMAnalogVideoDecoder, offered where the card has standards.
    HRESULT get_AvailableTVFormats(LONG* lAnalogVideoStandard) override;
    HRESULT put_TVFormat(LONG lAnalogVideoStandard) override;
    HRESULT put_CountryCode(LONG lCountryCode) override;
    HRESULT get_TVFormat(LONG* plAnalogVideoStandard) override;
    HRESULT get_HorizontalLocked(LONG* plLocked) override;
    HRESULT get_NumberOfLines(LONG* plNumberOfLines) override;

    // A new filter with its crossbar (and tuner, when the device has one) attached, referenced.
    // `alsaDevice`: the card's own ALSA capture device ("hw:1,0"), played while the filter
    // streams; empty when the card has none.
    static IBaseFilter* Create(std::shared_ptr<V4l2Card> card, std::u16string name,
                               std::string alsaDevice = {});

    const std::shared_ptr<V4l2Card>& Card() const { return m_card; }
    // The playback of the card's own sound; null when the card has no ALSA device.
    V4l2SoundPlayback* Sound() const { return m_sound.get(); }

    HRESULT AddElements(GstBin* bin) override;
    HRESULT Prepare() override;

protected:
    bool HasDecoder() const override { return m_card->Standards() != 0; }
    HRESULT OutputFormat(AM_MEDIA_TYPE* mt) override;
    HRESULT TakeCaptureFormat(LONG width, LONG height, REFERENCE_TIME frameTime) override;
    REFERENCE_TIME CardFrameTime() override;
    bool ProcAmpRangeOf(LONG property, ProcAmpRange* range) override;
    HRESULT ProcAmpValue(LONG property, LONG* value) override;
    HRESULT SetProcAmpValue(LONG property, LONG value) override;
    void RemovingElements() override;
    void SourceRemoved(GstElement* source) override;

private:
    V4l2CaptureFilter(std::shared_ptr<V4l2Card> card, std::u16string name, std::string alsaDevice);
    ~V4l2CaptureFilter() override;
    // Runs `change` with v4l2src stopped, then starts it again on the card's new format.
    HRESULT WithStreamStopped(const std::function<HRESULT()>& change);
    // The device caps and the field order of the card's format now.
    void SetDeviceCaps(GstElement* caps, const V4l2Card::Format& f, const V4l2Card::Period& p);

    std::shared_ptr<V4l2Card> m_card;
    ComPtr<V4l2Crossbar> m_crossbar;
    ComPtr<V4l2Tuner> m_tuner;
    std::unique_ptr<V4l2SoundPlayback> m_sound;
    // The running graph's capsfilter after v4l2src and the field order's capssetter (null
    // without one); guarded as m_source is.
    GstElement* m_deviceCaps = nullptr;
    GstElement* m_fields = nullptr;
};
