#pragma once

// The AVI multiplexer. Every input pin that gets connected adds a fresh one ("Input 01",
// "Input 02", ...), so any number of streams can be rendered into it; "AVI Out" feeds the file
// writer. Video inputs are compressed to MJPEG, audio inputs written as 16-bit PCM.
//
// Streaming: per connected input (videoconvert -> jpegenc | audioconvert) -> avimux.
// Draining sends end-of-stream into each input, so avimux writes its index and header.
// Threads: the drain threads only send that event; RemoveElements joins them.

#include "platform/media/api/GraphInterfaces.h"
#include "platform/media/graph/StreamFilter.h"

#include <thread>

class AviMux : public BaseFilter<IConfigAviMux> {
public:
    // A new multiplexer, referenced.
    static AviMux* Create();

    StreamPin* OutputPin() const;

    HRESULT SetMasterStream(LONG iStream) override;
    HRESULT GetMasterStream(LONG* pStream) override;
    HRESULT SetOutputCompatibilityIndex(BOOL fOldIndex) override;
    HRESULT GetOutputCompatibilityIndex(BOOL* pfOldIndex) override;

    HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) override;
    HRESULT AcceptInput(StreamPin& pin, const AM_MEDIA_TYPE& mt) override;
    void PinConnectionChanged(StreamPin& pin) override;
    HRESULT AddElements(GstBin* bin) override;
    GstPad* PadOf(StreamPin* pin) override;
    int BeginDrain() override;
    void RemoveElements() override;

private:
    AviMux();
    ~AviMux() override;
    void AddFreeInput();

    LONG m_masterStream = -1;
    BOOL m_oldIndex = FALSE;
    int m_inputsMade = 0;
    // Of the running graph.
    GstElement* m_mux = nullptr;
    std::vector<std::pair<StreamPin*, GstElement*>> m_inputs; // pin, its first element
    std::vector<std::thread> m_drainers;                      // joined once the pipeline is down
};
