#pragma once

// How the filter graph streams its filters: every filter of the layer (and of any driver)
// offers IStreamFilter, through which the graph builds one GStreamer pipeline from the
// connected filters when it starts, and takes it down when it stops. BaseFilter gives the
// common IBaseFilter part (pins, name, graph).
//
// Threads: AddElements, PadOf, Prepare and RemoveElements run on the thread that calls
// Run/Pause/Stop (the user-interface thread), always with the pipeline not playing. BeginDrain
// runs while it still plays, once per pipeline, on that thread or on a streaming thread. The
// elements' own callbacks run on GStreamer's streaming threads and touch only what their filter
// guards.

#include "platform/media/api/Enumerator.h"
#include "platform/media/api/GraphInterfaces.h"
#include "platform/media/graph/StreamPin.h"

#include <gst/gst.h>

#include <vector>

// Our own identifier; no published interface has it.
inline constexpr IID IID_IStreamFilter{
    0x5C0E6A31, 0x9B2D, 0x4E57, {0x8E, 0x11, 0x4D, 0x56, 0x6F, 0x6E, 0x64, 0x72}};

struct IStreamFilter : IUnknown {
    static constexpr const IID& iid = IID_IStreamFilter;

    // Creates the filter's elements inside `bin` for its connected pins.
    virtual HRESULT AddElements(GstBin* bin) = 0;
    // The pad carrying `pin`'s stream (a source pad for an output pin, a sink pad for an
    // input pin), no reference for the caller; null when the pin streams nothing.
    virtual GstPad* PadOf(StreamPin* pin) = 0;
    // Last check before the pipeline starts (the file writer opens its file here).
    virtual HRESULT Prepare() = 0;
    // The graph is about to stop, or its file writer failed: push end-of-stream where a file
    // must be finalised. Returns how many "drained" element messages (DrainedMessageName) the
    // graph must wait for. Called once per pipeline, on the thread that calls Stop or on the
    // streaming thread of the writer that failed.
    virtual int BeginDrain() = 0;
    // The pipeline is down (NULL state): forget the elements.
    virtual void RemoveElements() = 0;

protected:
    ~IStreamFilter() = default;
};

// Name of the element message a filter posts on the bus when its file is finalised.
constexpr const char* DrainedMessageName = "vondra-drained";
// Name of the element message a file writer posts, from its streaming thread, when the
// recording has to end because its file cannot take more (disk full, a failed write). Field
// "status" (int): the status to report. The stream goes on (the writer takes what still
// fits), so the graph can drain the recording at once and the file is finalised.
constexpr const char* WriteFailedMessageName = "vondra-write-failed";

// For the buffer probe on the source pad `pad` of an output pin (streaming thread): lets the
// buffer go, or holds it back once the pin's stop is reached. The first buffer held back ends
// the stream downstream, in order behind the buffers before it: a multiplexer then goes on
// without this input and writes everything it was given, without waiting for the graph to stop.
inline GstPadProbeReturn DeliverThrough(StreamPin& pin, GstPad* pad, REFERENCE_TIME duration) {
    switch (pin.Deliver(duration)) {
    case StreamPin::Delivery::Pass:
        return GST_PAD_PROBE_OK;
    case StreamPin::Delivery::End:
        if (GstPad* peer = gst_pad_get_peer(pad)) {
            gst_pad_send_event(peer, gst_event_new_eos());
            gst_object_unref(peer);
        }
        return GST_PAD_PROBE_DROP;
    case StreamPin::Delivery::HoldBack:
        break;
    }
    return GST_PAD_PROBE_DROP;
}

namespace media_detail {

struct FrameDelivery {
    StreamPin* pin;
    REFERENCE_TIME frameTime;
};

// Streaming thread: the frame leaves the pin unless the pin's stop holds it back.
inline GstPadProbeReturn DeliverFrame(GstPad* pad, GstPadProbeInfo*, gpointer data) {
    const auto* delivery = static_cast<const FrameDelivery*>(data);
    return DeliverThrough(*delivery->pin, pad, delivery->frameTime);
}

inline void CountOverrun(GstElement*, gpointer pin) {
    static_cast<StreamPin*>(pin)->CountDropped();
}

} // namespace media_detail

// The elements that end an output pin's stream: `queue` leaks its oldest buffers when full, so
// a late consumer never stalls the source (at most `frames` buffers; 0 keeps the queue's own
// limits), and `valve` is the pin's stream control, closed while the pin's stream is.
inline void SetUpPinOutput(StreamPin& pin, GstElement* queue, GstElement* valve, guint frames = 0) {
    if (frames)
        g_object_set(queue, "leaky", 2, "max-size-buffers", frames, "max-size-bytes", 0u,
                     "max-size-time", guint64(0), nullptr);
    else
        g_object_set(queue, "leaky", 2, nullptr);
    gst_util_set_object_arg(G_OBJECT(valve), "drop-mode", "forward-sticky-events");
    g_object_set(valve, "drop", pin.StreamOpen() ? FALSE : TRUE, nullptr);
}

// A capture pin's frames: those leaving `valve` go through the pin's stream control
// (DeliverThrough), each lasting `frameTime` whatever the buffer's own timestamps say, so the
// stream time the pin counts is the file's; every frame the leaky `queue` before it drops
// counts as dropped.
inline void DeliverFramesThrough(StreamPin& pin, GstElement* queue, GstElement* valve,
                                 REFERENCE_TIME frameTime) {
    g_signal_connect(queue, "overrun", G_CALLBACK(media_detail::CountOverrun), &pin);
    GstPad* src = gst_element_get_static_pad(valve, "src");
    gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, media_detail::DeliverFrame,
                      new media_detail::FrameDelivery{&pin, frameTime}, [](gpointer data) {
                          delete static_cast<media_detail::FrameDelivery*>(data);
                      });
    gst_object_unref(src);
}

template <class... Extra>
class BaseFilter : public ComObject<IBaseFilter, IStreamFilter, Extra...>, public PinHost {
public:
    explicit BaseFilter(std::u16string name) : m_name(std::move(name)) {}

    HRESULT EnumPins(IEnumPins** ppEnum) override;
    HRESULT FindPin(LPCWSTR id, IPin** ppPin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* pInfo) override;
    HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR) override {
        std::lock_guard lock(TopologyMutex());
        m_graph = pGraph;
        return S_OK;
    }

    HRESULT Prepare() override { return S_OK; }
    int BeginDrain() override { return 0; }

    // A snapshot of the pins, referenced.
    std::vector<ComPtr<StreamPin>> Pins() const {
        std::lock_guard lock(TopologyMutex());
        return m_pins;
    }

protected:
    ~BaseFilter() override {
        for (auto& pin : m_pins)
            pin->Detach();
    }

    StreamPin* AddPin(std::u16string name, PIN_DIRECTION dir, const GUID* category,
                      unsigned features = 0) {
        std::lock_guard lock(TopologyMutex());
        auto pin = ComPtr<StreamPin>::Attach(
            new StreamPin(this, this, std::move(name), dir, category, features));
        m_pins.push_back(pin);
        return pin.Get();
    }

    std::u16string m_name;
    IFilterGraph* m_graph = nullptr;       // not referenced; guarded by TopologyMutex
    std::vector<ComPtr<StreamPin>> m_pins; // inputs first; guarded by TopologyMutex
};

// Enumerates a snapshot of pins.
using PinEnum = Enumerator<IEnumPins, IPin, ComPtr<StreamPin>>;

template <class... Extra> HRESULT BaseFilter<Extra...>::EnumPins(IEnumPins** ppEnum) {
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = new PinEnum(Pins());
    return S_OK;
}

template <class... Extra> HRESULT BaseFilter<Extra...>::FindPin(LPCWSTR id, IPin** ppPin) {
    if (!id || !ppPin)
        return E_POINTER;
    *ppPin = nullptr;
    for (auto& pin : Pins())
        if (pin->Name() == id) {
            *ppPin = ComPtr<IPin>(pin.Get()).Detach();
            return S_OK;
        }
    return VFW_E_NOT_FOUND;
}

template <class... Extra> HRESULT BaseFilter<Extra...>::QueryFilterInfo(FILTER_INFO* pInfo) {
    if (!pInfo)
        return E_POINTER;
    std::lock_guard lock(TopologyMutex());
    const std::size_t n = std::min<std::size_t>(m_name.size(), MAX_FILTER_NAME - 1);
    for (std::size_t i = 0; i < n; ++i)
        pInfo->achName[i] = m_name[i];
    pInfo->achName[n] = 0;
    pInfo->pGraph = m_graph;
    if (m_graph)
        m_graph->AddRef();
    return S_OK;
}
