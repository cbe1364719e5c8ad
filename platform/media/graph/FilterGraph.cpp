/*
 * Builds and runs a GStreamer pipeline from the graph's filters and turns its bus messages into
 * graph events. Start resets the error and drain state, puts in the bus sync handler, lets each
 * stream filter add its elements, links the pads of connected pins, calls Prepare, then sets the
 * target state. OnBusMessage records the first stream error, counts drained messages and reacts to
 * write failures, waking GetEvent and Stop through one condition variable under m_eventMutex. Stop
 * begins the drain, waits for it, an error or the timeout, then TakeDown. Filters and connections
 * can change only while no pipeline exists.
 */
#include "platform/media/graph/FilterGraph.h"

#include "platform/media/api/VideoWindowHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

// How long a start may take to reach its state, and a stop to finalise its files (a slow
// machine may still be encoding a few seconds of backlog when the end of stream goes in).
constexpr auto kStartTimeout = 5 * GST_SECOND;
// A std::chrono duration, because condition_variable::wait_for takes one; kStartTimeout is a
// GstClockTime, because gst_element_get_state takes one.
constexpr auto kDrainTimeout = std::chrono::seconds(30);

// Enumerates a copy of the filter list taken when it was made. Next hands out each filter with its
// own reference, by detaching a new ComPtr.
class FilterEnum : public ComObject<IEnumFilters> {
public:
    explicit FilterEnum(std::vector<ComPtr<IBaseFilter>> filters) : m_filters(std::move(filters)) {}
    HRESULT Next(ULONG n, IBaseFilter** out, ULONG* fetched) override {
        if (!out)
            return E_POINTER;
        ULONG k = 0;
        // With 3 filters, Next(5) returns all 3, sets fetched to 3 and answers S_FALSE because
        // fewer than n came back.
        while (k < n && m_next < m_filters.size())
            out[k++] = ComPtr<IBaseFilter>(m_filters[m_next++]).Detach();
        if (fetched)
            *fetched = k;
        return k == n ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG n) override {
        // Clamped to the end. With 3 filters, Skip(5) from 1 stops at 3, and Skip(3) from 0 also
        // answers S_FALSE because it lands on the end.
        m_next = std::min(m_filters.size(), m_next + n);
        return m_next < m_filters.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        m_next = 0;
        return S_OK;
    }

private:
    std::vector<ComPtr<IBaseFilter>> m_filters;
    std::size_t m_next = 0;
};

// The status for an error GStreamer reports.
// The status of an error posted by `source`. A capture source (an element with no sink pad)
// that fails to read or to get a buffer has lost its device: v4l2src posts "no space left"
// when it cannot get a buffer from a vanished card, which is no full disk.
HRESULT StatusOfError(const GError* error, GstObject* source) {
    // Treats a source with no sink pads and at least one source pad as a capture element.
    const bool capture = source && GST_IS_ELEMENT(source) &&
                         GST_ELEMENT(source)->numsinkpads == 0 &&
                         GST_ELEMENT(source)->numsrcpads > 0;
    // Checked before the general mapping, so NO_SPACE_LEFT from a capture element becomes
    // STATUS_DEVICE_GONE and never STATUS_DISK_FULL.
    if (error && error->domain == GST_RESOURCE_ERROR && capture) {
        switch (error->code) {
        case GST_RESOURCE_ERROR_READ:
        case GST_RESOURCE_ERROR_NO_SPACE_LEFT:
        case GST_RESOURCE_ERROR_FAILED:
            return STATUS_DEVICE_GONE;
        default:
            break;
        }
    }
    if (error && error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
        case GST_RESOURCE_ERROR_NO_SPACE_LEFT:
            return STATUS_DISK_FULL;
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return STATUS_PATH_NOT_FOUND;
        case GST_RESOURCE_ERROR_OPEN_WRITE:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
            return E_ACCESSDENIED;
        default:
            break;
        }
    }
    // Anything else stopped the stream itself (a format the elements could not agree on, an
    // element that failed): a failure of the stream, not of its file or device.
    return VFW_E_RUNTIME_ERROR;
}

// What a user and the log are told of an error: the element that posted it, GStreamer's
// message and its debugging detail.
std::string CauseOfError(const GError* error, const gchar* debug, GstObject* source) {
    // Gives "name: message (debug)". The debug part is left out when it is empty, and "unknown
    // error" stands in for a missing message.
    std::string cause;
    if (source)
        cause = std::string(GST_OBJECT_NAME(source)) + ": ";
    cause += error && error->message ? error->message : "unknown error";
    if (debug && *debug)
        cause += std::string(" (") + debug + ")";
    return cause;
}

// Null when the filter is null or does not stream.
ComPtr<IStreamFilter> StreamOf(IBaseFilter* filter) {
    ComPtr<IStreamFilter> stream;
    if (filter)
        filter->QueryInterface(IID_IStreamFilter, stream.PutVoid());
    return stream;
}

} // namespace

FilterGraph::FilterGraph(std::shared_ptr<VideoWindowHost> host) : m_host(std::move(host)) {}

FilterGraph::~FilterGraph() {
    Stop();
    std::lock_guard lock(TopologyMutex());
    // Detaches each filter from the graph before the list drops its references.
    for (auto& f : m_filters)
        f->JoinFilterGraph(nullptr, nullptr);
    m_filters.clear();
}

std::vector<ComPtr<IBaseFilter>> FilterGraph::Filters() const {
    std::lock_guard lock(TopologyMutex());
    return m_filters;
}

HRESULT FilterGraph::AddFilter(IBaseFilter* pFilter, LPCWSTR pName) {
    if (!pFilter)
        return E_POINTER;
    // A pipeline exists while the graph is running or paused, and the topology stays fixed until
    // Stop takes it down.
    if (m_pipeline)
        return VFW_E_NOT_STOPPED;
    std::lock_guard lock(TopologyMutex());
    // The same filter added twice is refused with E_INVALIDARG.
    if (std::find(m_filters.begin(), m_filters.end(), ComPtr<IBaseFilter>(pFilter)) !=
        m_filters.end())
        return E_INVALIDARG;
    m_filters.emplace_back(pFilter);
    pFilter->JoinFilterGraph(static_cast<IGraphBuilder*>(this), pName);
    return S_OK;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* pFilter) {
    if (!pFilter)
        return E_POINTER;
    if (m_pipeline)
        return VFW_E_NOT_STOPPED;
    std::lock_guard lock(TopologyMutex());
    auto it = std::find(m_filters.begin(), m_filters.end(), ComPtr<IBaseFilter>(pFilter));
    if (it == m_filters.end())
        return VFW_E_NOT_FOUND;
    // Breaks every connection of the filter before it leaves the graph.
    ComPtr<IEnumPins> pins;
    if (pFilter->EnumPins(pins.Put()) == S_OK) {
        ComPtr<IPin> pin;
        while (pins->Next(1, pin.Put(), nullptr) == S_OK)
            pin->Disconnect();
    }
    pFilter->JoinFilterGraph(nullptr, nullptr);
    ComPtr<IBaseFilter> keep = *it; // released after the lock
    m_filters.erase(it);
    return S_OK;
}

HRESULT FilterGraph::EnumFilters(IEnumFilters** ppEnum) {
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = new FilterEnum(Filters());
    return S_OK;
}

HRESULT FilterGraph::ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) {
    if (!ppinOut || !ppinIn)
        return E_POINTER;
    if (m_pipeline)
        return VFW_E_NOT_STOPPED;
    // The output pin drives the connection. Connect passes a null type, which leaves the choice of
    // type to the pins.
    return ppinOut->Connect(ppinIn, pmt);
}

HRESULT FilterGraph::Connect(IPin* ppinOut, IPin* ppinIn) {
    return ConnectDirect(ppinOut, ppinIn, nullptr);
}

HRESULT FilterGraph::Disconnect(IPin* ppin) {
    if (!ppin)
        return E_POINTER;
    if (m_pipeline)
        return VFW_E_NOT_STOPPED;
    return ppin->Disconnect();
}

HRESULT FilterGraph::Run() {
    if (m_state == State_Running)
        return S_OK;
    if (!m_pipeline)
        return Start(GST_STATE_PLAYING);
    // On failure, the error the bus posted is reported if there is one, else E_FAIL.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        std::lock_guard lock(m_eventMutex);
        return FAILED(m_streamError) ? m_streamError : E_FAIL;
    }
    m_state = State_Running;
    return S_OK;
}

HRESULT FilterGraph::Pause() {
    if (m_state == State_Paused)
        return S_OK;
    if (!m_pipeline)
        return Start(GST_STATE_PAUSED);
    // The result of the state change is not checked, so the state becomes Paused even if the
    // change fails.
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    m_state = State_Paused;
    return S_OK;
}

HRESULT FilterGraph::Start(GstState target) {
    {
        std::lock_guard drain(m_drainMutex);
        m_drainBegun = false;
    }
    {
        std::lock_guard lock(m_eventMutex);
        m_streamError = S_OK;
        m_errorQueued = false;
        m_drained = 0;
        m_drainExpected = 0;
    }
    m_pipeline = gst_pipeline_new(nullptr);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    // Put in before any element is added, so errors posted while building or changing state reach
    // m_streamError.
    gst_bus_set_sync_handler(bus, &FilterGraph::OnBusMessage, this, nullptr);
    gst_object_unref(bus);

    HRESULT hr = S_OK;
    const auto filters = Filters();
    // Once one filter fails, the later filters are skipped and hr keeps the first failure.
    for (auto& f : filters)
        if (auto s = StreamOf(f.Get()); s && SUCCEEDED(hr))
            hr = s->AddElements(GST_BIN(m_pipeline));
    if (SUCCEEDED(hr))
        hr = LinkStreams();
    for (auto& f : filters)
        if (auto s = StreamOf(f.Get()); s && SUCCEEDED(hr))
            hr = s->Prepare();
    if (SUCCEEDED(hr)) {
        // Only FAILURE counts. A change still pending after kStartTimeout (ASYNC) passes as a
        // start.
        if (gst_element_set_state(m_pipeline, target) == GST_STATE_CHANGE_FAILURE ||
            gst_element_get_state(m_pipeline, nullptr, nullptr, kStartTimeout) ==
                GST_STATE_CHANGE_FAILURE)
            hr = E_FAIL;
        std::lock_guard lock(m_eventMutex);
        // An error the bus posted during the state change overrides hr.
        if (FAILED(m_streamError))
            hr = m_streamError;
    }
    if (FAILED(hr)) {
        // Leaves no pipeline and the state Stopped, so a later Run or Pause builds the pipeline
        // anew.
        TakeDown();
        return hr;
    }
    m_state = target == GST_STATE_PLAYING ? State_Running : State_Paused;
    return S_OK;
}

// Links the pads of every connection whose two ends stream.
HRESULT FilterGraph::LinkStreams() {
    // Only output pins of stream filters are visited, so each connection is linked once, from its
    // output end.
    for (auto& f : Filters()) {
        auto from = StreamOf(f.Get());
        ComPtr<IEnumPins> pins;
        if (!from || f->EnumPins(pins.Put()) != S_OK)
            continue;
        ComPtr<IPin> pin;
        while (pins->Next(1, pin.Put(), nullptr) == S_OK) {
            auto* out = dynamic_cast<StreamPin*>(pin.Get());
            ComPtr<IPin> other;
            if (!out || out->Direction() != PINDIR_OUTPUT || pin->ConnectedTo(other.Put()) != S_OK)
                continue;
            auto* in = dynamic_cast<StreamPin*>(other.Get());
            PIN_INFO info;
            if (!in || other->QueryPinInfo(&info) != S_OK)
                continue;
            // Adopts the reference QueryPinInfo added to pFilter, so it is released here.
            auto filter = ComPtr<IBaseFilter>::Attach(info.pFilter);
            auto to = StreamOf(filter.Get());
            GstPad* src = from->PadOf(out);
            GstPad* sink = to ? to->PadOf(in) : nullptr;
            // A connection where either end yields no pad is skipped without error; only a refused
            // link fails.
            if (src && sink && gst_pad_link(src, sink) != GST_PAD_LINK_OK)
                return VFW_E_CANNOT_CONNECT;
        }
    }
    return S_OK;
}

HRESULT FilterGraph::Stop() {
    if (!m_pipeline) {
        m_state = State_Stopped;
        return S_OK;
    }
    // May already have begun on a streaming thread after a write failure.
    BeginDrainOnce();
    {
        // A stream error may have stopped the elements the end of stream goes through: then
        // the drain cannot finish. A writer that could not write does not count as one.
        std::unique_lock lock(m_eventMutex);
        // With expected 0 the wait ends at once. If two filters each return 1 from BeginDrain, it
        // waits for two drained messages.
        m_eventCv.wait_for(lock, kDrainTimeout,
                           [&] { return m_drained >= m_drainExpected || FAILED(m_streamError); });
    }
    TakeDown();
    m_state = State_Stopped;
    return S_OK;
}

// m_drainMutex makes Stop and a streaming thread's write failure start the drain once. It is
// always taken before m_eventMutex.
void FilterGraph::BeginDrainOnce() {
    std::lock_guard drain(m_drainMutex);
    if (m_drainBegun)
        return;
    m_drainBegun = true;
    int expected = 0;
    for (auto& f : Filters())
        if (auto s = StreamOf(f.Get()))
            expected += s->BeginDrain();
    std::lock_guard lock(m_eventMutex);
    m_drainExpected = expected;
}

void FilterGraph::TakeDown() {
    {
        // No drain may begin on a streaming thread while the elements go.
        std::lock_guard drain(m_drainMutex);
        // Marks the drain as begun, so a write failure arriving during teardown starts none.
        m_drainBegun = true;
    }
    // The elements go to NULL before the filters forget them, and the sync handler is cleared
    // before the pipeline is released.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    for (auto& f : Filters())
        if (auto s = StreamOf(f.Get()))
            s->RemoveElements();
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    m_state = State_Stopped;
}

HRESULT FilterGraph::GetState(LONG, OAFilterState* pfs) {
    if (!pfs)
        return E_POINTER;
    *pfs = m_state;
    return S_OK;
}

HRESULT FilterGraph::GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2,
                              LONG msTimeout) {
    if (!lEventCode || !lParam1 || !lParam2)
        return E_POINTER;
    std::unique_lock lock(m_eventMutex);
    if (msTimeout != 0)
        m_eventCv.wait_for(lock, std::chrono::milliseconds(msTimeout < 0 ? 0x7FFFFFFF : msTimeout),
                           [&] { return !m_events.empty(); });
    if (m_events.empty()) {
        *lEventCode = 0;
        *lParam1 = *lParam2 = 0;
        // The queue is still empty after the wait.
        return E_ABORT;
    }
    Event e = std::move(m_events.front());
    m_events.pop_front();
    *lEventCode = e.code;
    *lParam1 = e.param1;
    *lParam2 = e.param2;
    // The graph keeps the cause string, so the pointer placed in lParam2 stays valid until the
    // next GetEvent.
    m_heldCause = std::move(e.cause);
    if (e.code == EC_ERRORABORT && !m_heldCause.empty())
        *lParam2 = reinterpret_cast<LONG_PTR>(m_heldCause.c_str());
    return S_OK;
}

HRESULT FilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR) {
    // Nothing is allocated per event, because the cause string belongs to the graph.
    return S_OK;
}

HRESULT FilterGraph::SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) {
    std::lock_guard lock(m_eventMutex);
    m_notifyWindow = hwnd;
    m_notifyMessage = lMsg;
    m_notifyParam = lInstanceData;
    return S_OK;
}

void FilterGraph::Queue(const Event& event) {
    // Callers hold m_eventMutex. The window message carries wParam 0 and the instance data given
    // to SetNotifyWindow.
    m_events.push_back(event);
    m_eventCv.notify_all();
    if (m_notifyWindow && m_host)
        m_host->PostToWindow(static_cast<HWND>(m_notifyWindow), static_cast<UINT>(m_notifyMessage),
                             0, m_notifyParam);
}

// Streaming threads (and the user-interface thread during state changes).
GstBusSyncReply FilterGraph::OnBusMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* graph = static_cast<FilterGraph*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const HRESULT status = StatusOfError(error, GST_MESSAGE_SRC(message));
        std::string cause = CauseOfError(error, debug, GST_MESSAGE_SRC(message));
        g_clear_error(&error);
        g_free(debug);
        std::lock_guard lock(graph->m_eventMutex);
        // Only the first stream error is logged, stored and queued. Later ones only wake the
        // waiters.
        if (SUCCEEDED(graph->m_streamError)) {
            std::fprintf(stderr, "vondra: the stream stopped (error %x): %s\n",
                         static_cast<unsigned>(status), cause.c_str());
            graph->m_streamError = status;
            if (!graph->m_errorQueued)
                graph->Queue({EC_ERRORABORT, status, 0, std::move(cause)});
            graph->m_errorQueued = true;
        }
        // Wakes Stop's drain wait, which also ends on a failed m_streamError.
        graph->m_eventCv.notify_all();
        break;
    }
    case GST_MESSAGE_ELEMENT:
        if (gst_message_has_name(message, DrainedMessageName)) {
            std::lock_guard lock(graph->m_eventMutex);
            // Each drained message moves Stop's wait toward m_drainExpected.
            ++graph->m_drained;
            graph->m_eventCv.notify_all();
        } else if (gst_message_has_name(message, WriteFailedMessageName)) {
            int status = E_FAIL;
            // The status is E_FAIL when the message carries none.
            gst_structure_get_int(gst_message_get_structure(message), "status", &status);
            {
                std::lock_guard lock(graph->m_eventMutex);
                // Queues EC_ERRORABORT unless an error is already queued. It leaves m_streamError
                // alone, so Stop still waits for the drain.
                if (!graph->m_errorQueued) {
                    std::fprintf(stderr, "vondra: the recording's file takes no more (error %x)\n",
                                 static_cast<unsigned>(status));
                    graph->Queue({EC_ERRORABORT, static_cast<HRESULT>(status), 0, {}});
                }
                graph->m_errorQueued = true;
            }
            // On the writer's own streaming thread: the drain threads it starts wait for it
            // to return from here.
            graph->BeginDrainOnce();
        }
        break;
    default:
        break;
    }
    // A handler that drops a message frees it: each message holds its source, so one left
    // behind keeps the pipeline, its elements and their descriptors alive after the stop.
    gst_message_unref(message);
    // The message is never passed on to the bus queue.
    return GST_BUS_DROP;
}
