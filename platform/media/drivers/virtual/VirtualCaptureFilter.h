#pragma once

// The virtual card's video capture filter. Pins: "Analog Video In" (fed by the card's
// crossbar, which is fed by its tuner), "Capture" (stream configuration, frame counters,
// stream control) and "Preview" (stream control). Offers the picture adjustments and the video
// decoder (the card's standards, VirtualCard.h).
//
// Streaming: videotestsrc -> caps -> timeoverlay -> videobalance -> tee, and per connected
// output pin queue -> valve; the valve is the pin's stream control. The card keeps the
// source, overlay and balance showing the tuned channel, input and adjustments.
//
// Every frame also carries its number (counted from the graph's start, modulo 4096) in three
// copies: a column of blocks at the left edge, one at the right edge and a row along the
// bottom, each bit a white (1) or black (0) block, most significant first. Any picture of the
// card on screen thus tells which frame each part of it comes from.

#include "platform/media/drivers/card/CardCaptureFilter.h"
#include "platform/media/drivers/virtual/VirtualCard.h"

inline constexpr int kFrameCounterBits = 12;
inline constexpr int kFrameCounterCopies = 3; // left column, right column, bottom row

struct FrameCounterBlock {
    int x, y, width, height; // pixels of the card's picture
};
// Where bit `bit` (0 the most significant) of copy `copy` lies in a `width` x `height` picture.
FrameCounterBlock CounterBlock(int width, int height, int copy, int bit);

class VirtualCrossbar;
class VirtualTuner;

class VirtualCaptureFilter : public CardCaptureFilter {
public:
    // A new filter with its crossbar and tuner attached, referenced.
    static IBaseFilter* Create(std::shared_ptr<VirtualCard> card);

    HRESULT AddElements(GstBin* bin) override;

    HRESULT get_AvailableTVFormats(LONG* lAnalogVideoStandard) override;
    HRESULT put_TVFormat(LONG lAnalogVideoStandard) override;
    HRESULT put_CountryCode(LONG lCountryCode) override;
    HRESULT get_TVFormat(LONG* plAnalogVideoStandard) override;
    HRESULT get_HorizontalLocked(LONG* plLocked) override;
    HRESULT get_NumberOfLines(LONG* plNumberOfLines) override;

protected:
    bool HasDecoder() const override { return true; }
    HRESULT OutputFormat(AM_MEDIA_TYPE* mt) override;
    HRESULT TakeCaptureFormat(LONG width, LONG height, REFERENCE_TIME frameTime) override;
    REFERENCE_TIME CardFrameTime() override;
    bool ProcAmpRangeOf(LONG property, ProcAmpRange* range) override;
    HRESULT ProcAmpValue(LONG property, LONG* value) override;
    HRESULT SetProcAmpValue(LONG property, LONG value) override;
    void SourceRemoved(GstElement* source) override { m_card->DetachVideo(source); }

private:
    explicit VirtualCaptureFilter(std::shared_ptr<VirtualCard> card);
    ~VirtualCaptureFilter() override;

    // A pin's queue and valve after the tee; returns the valve.
    GstElement* AddBranch(GstBin* bin, GstElement* tee, StreamPin* pin);

    std::shared_ptr<VirtualCard> m_card;
    ComPtr<VirtualCrossbar> m_crossbar;
    ComPtr<VirtualTuner> m_tuner;
};
