#pragma once

// What a card's video capture filter has in every driver: the pins "Analog Video In" (fed by
// the card's crossbar), "Capture" and, where the card has one, "Preview", the valves that end
// the output pins' streams (stream control, the pins' pads), the analogue input's format, the
// checks of a capture format asked for (uncompressed video, a frame time of 1 to 60 frames per
// second, the filter stopped) and of the picture adjustments (manual only, within the range). The
// driver gives the capture format and takes the one asked for, gives each adjustment's range and
// value and sets it, and streams. A driver whose card decodes TV standards answers for the
// video decoder (HasDecoder and the IAMAnalogVideoDecoder calls); the others do not offer it.

#include "platform/media/graph/StreamFilter.h"

class CardCaptureFilter : public BaseFilter<IAMVideoProcAmp, IAMAnalogVideoDecoder> {
public:
    HRESULT GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta, LONG* pDefault,
                     LONG* pCapsFlags) override;
    HRESULT Set(LONG Property, LONG lValue, LONG Flags) override;
    HRESULT Get(LONG Property, LONG* lValue, LONG* Flags) override;

    // The video decoder; not offered (E_NOINTERFACE) unless the driver has one.
    HRESULT get_AvailableTVFormats(LONG*) override { return E_NOTIMPL; }
    HRESULT put_TVFormat(LONG) override { return E_NOTIMPL; }
    HRESULT put_CountryCode(LONG) override { return E_NOTIMPL; }
    HRESULT get_TVFormat(LONG*) override { return E_NOTIMPL; }
    HRESULT get_HorizontalLocked(LONG*) override { return E_NOTIMPL; }
    HRESULT get_NumberOfLines(LONG*) override { return E_NOTIMPL; }

    HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) override;
    HRESULT SetPinFormat(StreamPin& pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT AcceptInput(StreamPin& pin, const AM_MEDIA_TYPE& mt) override;
    // The card's own frame time (CardFrameTime) on the capture pin; 0 on the others.
    REFERENCE_TIME NativeFrameTime(const StreamPin& pin) override;
    void PinStreamControl(StreamPin& pin, bool open) override;
    GstPad* PadOf(StreamPin* pin) override;
    void RemoveElements() override;

protected:
    // The pins, the capture pin with `captureFeatures` (StreamPin::Feature), and a preview pin
    // (stream control) when `preview`.
    CardCaptureFilter(std::u16string name, unsigned captureFeatures, bool preview = false);

    bool Exposes(REFIID riid) const override {
        return riid == IID_IAMAnalogVideoDecoder ? HasDecoder() : true;
    }
    // Whether the card decodes TV standards (and the driver implements the decoder's calls).
    virtual bool HasDecoder() const { return false; }

    // RemoveElements: before it takes the topology lock, and under it for the source of the
    // running graph (when there is one).
    virtual void RemovingElements() {}
    virtual void SourceRemoved(GstElement*) {}

    // The format of the output pins.
    virtual HRESULT OutputFormat(AM_MEDIA_TYPE* mt) = 0;
    // A capture format that passed the checks above: `height` is positive.
    virtual HRESULT TakeCaptureFormat(LONG width, LONG height, REFERENCE_TIME frameTime) = 0;
    // The card's own frame time (100 ns units).
    virtual REFERENCE_TIME CardFrameTime() = 0;

    struct ProcAmpRange {
        LONG min, max, step, def;
    };
    // The range of picture adjustment `property` (VideoProcAmp_*); false when the card has none.
    virtual bool ProcAmpRangeOf(LONG property, ProcAmpRange* range) = 0;
    // The value of an adjustment the card has, and a new value within its range.
    virtual HRESULT ProcAmpValue(LONG property, LONG* value) = 0;
    virtual HRESULT SetProcAmpValue(LONG property, LONG value) = 0;

    StreamPin* m_videoIn;
    StreamPin* m_capture;
    StreamPin* m_preview = nullptr;
    // Elements of the running graph (owned by the pipeline); UI thread, and read under the
    // topology lock by stream control.
    GstElement* m_source = nullptr;
    GstElement* m_captureValve = nullptr;
    GstElement* m_previewValve = nullptr;
};
