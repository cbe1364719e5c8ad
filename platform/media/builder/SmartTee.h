#pragma once

// The filter the capture graph builder puts behind the capture pin of a device with no preview
// pin of its own, to preview from it and, when the pin also feeds a recording, to split the
// stream: one input, a "Capture" output that takes over the capture pin's stream control and
// frame counters, and a "Preview" output. Interlaced pictures are deinterlaced on the preview
// branch only; the recording gets the fields as the device delivered them.
//
// Streaming: tee, then per connected output queue -> valve (the preview: queue -> deinterlace
// -> valve). The capture branch's queue holds a few seconds so an encoder's hiccup costs no
// frame; the preview's only the newest frames.

#include "platform/media/graph/StreamFilter.h"

class SmartTee : public BaseFilter<IAMDroppedFrames> {
public:
    // A new filter, referenced.
    static SmartTee* Create();

    StreamPin* InputPin() const { return m_input; }
    StreamPin* CapturePin() const { return m_capture; }
    StreamPin* PreviewPin() const { return m_preview; }

    // The capture output's counters, for a search that reaches the filter.
    HRESULT GetNumDropped(LONG* plDropped) override { return m_capture->GetNumDropped(plDropped); }
    HRESULT GetNumNotDropped(LONG* plNotDropped) override {
        return m_capture->GetNumNotDropped(plNotDropped);
    }

    HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) override;
    HRESULT AcceptInput(StreamPin& pin, const AM_MEDIA_TYPE& mt) override;
    void PinStreamControl(StreamPin& pin, bool open) override;

    HRESULT AddElements(GstBin* bin) override;
    GstPad* PadOf(StreamPin* pin) override;
    void RemoveElements() override;

private:
    SmartTee();

    struct Branch {
        GstElement* queue = nullptr;
        GstElement* valve = nullptr;
    };
    Branch AddBranch(GstBin* bin, StreamPin* pin);
    // The frame time of the stream coming in (the upstream pin's configured format).
    REFERENCE_TIME UpstreamFrameTime();

    StreamPin* m_input;
    StreamPin* m_capture;
    StreamPin* m_preview;
    GstElement* m_tee = nullptr; // of the running graph
    Branch m_captureBranch;
    Branch m_previewBranch;
};
