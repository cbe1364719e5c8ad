#pragma once

// The filter graph: holds its filters (one reference each), runs them as one GStreamer
// pipeline, and queues graph events.
//
// Run/Pause from stopped build the pipeline from the connected filters (IStreamFilter) and
// start it; Stop drains every recording (end-of-stream through the multiplexer into the file),
// stops the pipeline and takes it down. While the pipeline exists, filters and connections
// cannot change (VFW_E_NOT_STOPPED), so every filter streaming outlives its elements.
//
// A file writer that cannot write on (WriteFailedMessageName) is reported as EC_ERRORABORT
// with its status, and the recording is drained at once, on the writer's streaming thread:
// the file holds what came before the failure, finalised as far as the space allows, and Stop
// then only waits for that drain to finish.
//
// Threads: the IFilterGraph / IMediaControl calls come from the user-interface thread. The
// bus is read synchronously on GStreamer's streaming threads (errors, "drained", write
// failures); what they leave for the caller is guarded by m_eventMutex.

#include "platform/media/api/DeviceSet.h"
#include "platform/media/graph/StreamFilter.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class VideoWindowHost;

class FilterGraph : public ComObject<IGraphBuilder, IMediaControl, IMediaEventEx> {
public:
    explicit FilterGraph(std::shared_ptr<VideoWindowHost> host);

    // The filters, referenced, in the order added.
    std::vector<ComPtr<IBaseFilter>> Filters() const;
    // Whether a pipeline exists (paused or running).
    bool Streaming() const { return m_pipeline != nullptr; }

    // IFilterGraph / IGraphBuilder
    HRESULT AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override;
    HRESULT RemoveFilter(IBaseFilter* pFilter) override;
    HRESULT EnumFilters(IEnumFilters** ppEnum) override;
    HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) override;
    HRESULT Disconnect(IPin* ppin) override;
    HRESULT Connect(IPin* ppinOut, IPin* ppinIn) override;
    // IMediaControl
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG msTimeout, OAFilterState* pfs) override;
    // IMediaEvent / IMediaEventEx
    HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2,
                     LONG msTimeout) override;
    HRESULT FreeEventParams(LONG lEventCode, LONG_PTR lParam1, LONG_PTR lParam2) override;
    HRESULT SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) override;

protected:
    ~FilterGraph() override;

private:
    struct Event {
        LONG code;
        LONG_PTR param1;
        LONG_PTR param2;
        std::string cause; // of an EC_ERRORABORT, handed out as its param2
    };

    HRESULT Start(GstState target);
    HRESULT LinkStreams();
    // Pushes the end of stream into every recording, once per pipeline (Stop, or a streaming
    // thread on a write failure).
    void BeginDrainOnce();
    void TakeDown();
    void Queue(const Event& event); // m_eventMutex held
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    std::shared_ptr<VideoWindowHost> m_host;
    std::vector<ComPtr<IBaseFilter>> m_filters; // guarded by TopologyMutex
    GstElement* m_pipeline = nullptr;           // user-interface thread
    OAFilterState m_state = State_Stopped;

    std::mutex m_drainMutex;   // held while the drain begins; guards m_drainBegun
    bool m_drainBegun = false; // the end of stream has gone in since the pipeline started

    mutable std::mutex m_eventMutex; // guards the members below
    std::condition_variable m_eventCv;
    std::deque<Event> m_events;
    std::string m_heldCause;      // the cause GetEvent handed out last
    HRESULT m_streamError = S_OK; // first error since the pipeline started
    bool m_errorQueued = false;   // EC_ERRORABORT queued since the pipeline started
    int m_drained = 0;            // "drained" messages since the pipeline started
    int m_drainExpected = 0;      // "drained" messages the drain waits for
    OAHWND m_notifyWindow = 0;
    LONG m_notifyMessage = 0;
    LONG_PTR m_notifyParam = 0;
};
