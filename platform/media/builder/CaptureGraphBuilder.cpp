/*
 * Implements the capture graph builder on one shared filter graph. SetFiltergraph fixes the graph,
 * and every later call reads it through Graph() under m_mutex; without a graph those calls fail
 * with E_UNEXPECTED. RenderStream picks a source pin, puts a smart tee in place when a preview
 * must come from a capture pin, and chains an optional compressor into a renderer it may make from
 * the window host. SetOutputFileName adds a connected multiplexer and file writer pair, and
 * ControlStream opens or closes the stream-control pins of a category, reaching past smart tees to
 * their outputs.
 */
#include "platform/media/builder/CaptureGraphBuilder.h"

#include "platform/media/filters/AviMux.h"
#include "platform/media/filters/FileWriter.h"
#include "platform/media/filters/HeadlessSurface.h"
#include "platform/media/api/InterfaceSearch.h"
#include "platform/media/graph/StreamPin.h"
#include "platform/media/filters/VideoRenderer.h"
#include "platform/media/api/VideoWindowHost.h"
#include "platform/media/builder/BuilderDebug.h"
#include "platform/media/builder/SmartTee.h"

namespace {

// The first unconnected pin of `dir` on the filter, referenced.
ComPtr<IPin> FreePin(IBaseFilter* filter, PIN_DIRECTION dir) {
    ComPtr<IEnumPins> pins;
    if (!filter || filter->EnumPins(pins.Put()) != S_OK)
        return nullptr;
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.Put(), nullptr) == S_OK) {
        PIN_DIRECTION d;
        ComPtr<IPin> other;
        // A pin counts as free only when ConnectedTo reports exactly VFW_E_NOT_CONNECTED; a pin
        // whose query fails in any other way is skipped like a connected one.
        if (pin->QueryDirection(&d) == S_OK && d == dir &&
            pin->ConnectedTo(other.Put()) == VFW_E_NOT_CONNECTED)
            return pin;
    }
    return nullptr;
}

// Every output pin of the filter, in enumeration order, connected or not; empty for a null filter
// or a failed enumeration.
std::vector<ComPtr<IPin>> OutputPins(IBaseFilter* filter) {
    std::vector<ComPtr<IPin>> out;
    ComPtr<IEnumPins> pins;
    if (!filter || filter->EnumPins(pins.Put()) != S_OK)
        return out;
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.Put(), nullptr) == S_OK) {
        PIN_DIRECTION d;
        if (pin->QueryDirection(&d) == S_OK && d == PINDIR_OUTPUT)
            out.push_back(pin);
    }
    return out;
}

// Whether `pin` feeds a smart tee of the builder.
bool FeedsSmartTee(StreamPin& pin) {
    std::lock_guard lock(TopologyMutex());
    // The partner is read under TopologyMutex so the connection cannot change while its filter is
    // looked up.
    StreamPin* partner = pin.Partner();
    PIN_INFO info;
    if (!partner || partner->QueryPinInfo(&info) != S_OK)
        return false;
    // QueryPinInfo hands over a reference to the owning filter; Attach takes it so it is released
    // on return.
    auto filter = ComPtr<IBaseFilter>::Attach(info.pFilter);
    return dynamic_cast<SmartTee*>(filter.Get()) != nullptr;
}

} // namespace

ComPtr<IPin> CaptureGraphBuilder::InsertSmartTee(IGraphBuilder* graph, IPin* capture) {
    ComPtr<IPin> old;
    // The capture pin's current partner, if any, is remembered first so the old connection can be
    // rebuilt through the tee or restored on failure.
    capture->ConnectedTo(old.Put());
    auto tee = ComPtr<SmartTee>::Attach(SmartTee::Create());
    IBaseFilter* teeFilter = static_cast<IBaseFilter*>(tee.Get());
    if (FAILED(graph->AddFilter(teeFilter, u"Smart Tee")))
        return nullptr;
    if (old) {
        // Both ends are disconnected before the capture pin can take the tee's input.
        graph->Disconnect(capture);
        graph->Disconnect(old.Get());
    }
    // The old downstream filter is reconnected to the tee's Capture output, which carries stream
    // control and dropped-frame counts; without an old partner only the input is connected and the
    // tee feeds the preview alone.
    if (FAILED(graph->ConnectDirect(capture, tee->InputPin(), nullptr)) ||
        (old && FAILED(graph->ConnectDirect(tee->CapturePin(), old.Get(), nullptr)))) {
        // Back as it was.
        graph->RemoveFilter(teeFilter);
        if (old)
            graph->ConnectDirect(capture, old.Get(), nullptr);
        return nullptr;
    }
    return ComPtr<IPin>(tee->PreviewPin());
}

CaptureGraphBuilder::CaptureGraphBuilder(std::shared_ptr<VideoWindowHost> host)
    : m_host(std::move(host)) {}

ComPtr<IGraphBuilder> CaptureGraphBuilder::Graph() const {
    std::lock_guard lock(m_mutex);
    return m_graph;
}

HRESULT CaptureGraphBuilder::SetFiltergraph(IGraphBuilder* pfg) {
    if (!pfg)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    // Setting the same graph again succeeds; a different one is refused.
    if (m_graph && m_graph.Get() != pfg)
        return E_UNEXPECTED; // one graph for the builder's life
    m_graph = pfg;
    return S_OK;
}

HRESULT CaptureGraphBuilder::GetFiltergraph(IGraphBuilder** ppfg) {
    if (!ppfg)
        return E_POINTER;
    *ppfg = Graph().Detach();
    // Graph() returns a referenced copy, so detaching it gives the caller its own reference.
    return *ppfg ? S_OK : E_UNEXPECTED;
}

HRESULT CaptureGraphBuilder::SetOutputFileName(const GUID* pType, LPCOLESTR lpwstrFile,
                                               IBaseFilter** ppf, IFileSinkFilter** ppSink) {
    if (ppf)
        *ppf = nullptr;
    if (ppSink)
        *ppSink = nullptr;
    if (!pType || !lpwstrFile)
        return E_POINTER;
    // AVI is the default, but the type must still name one of the three subtypes; any other GUID
    // gives E_INVALIDARG.
    RecordingContainer container = RecordingContainer::Avi;
    if (*pType == MEDIASUBTYPE_MatroskaFfv1)
        container = RecordingContainer::MatroskaFfv1;
    else if (*pType == MEDIASUBTYPE_Mp4H264)
        container = RecordingContainer::Mp4H264;
    else if (!(*pType == MEDIASUBTYPE_Avi))
        return E_INVALIDARG;
    // The name is checked after the type, so a bad type is reported before an empty name.
    if (!*lpwstrFile)
        return E_INVALIDARG;
    ComPtr<IGraphBuilder> graph = Graph();
    if (!graph)
        return E_UNEXPECTED;
    auto mux = ComPtr<AviMux>::Attach(AviMux::Create(container));
    auto writer = ComPtr<FileWriter>::Attach(FileWriter::Create(lpwstrFile));
    IBaseFilter* muxFilter = static_cast<IBaseFilter*>(mux.Get());
    IBaseFilter* writerFilter = static_cast<IBaseFilter*>(writer.Get());
    const char16_t* name = container == RecordingContainer::Avi            ? u"AVI Mux"
                           : container == RecordingContainer::MatroskaFfv1 ? u"Matroska Mux"
                                                                           : u"MP4 Mux";
    HRESULT hr = graph->AddFilter(muxFilter, name);
    if (FAILED(hr))
        return hr;
    // If the writer cannot be added or the pair will not connect, both filters are removed again
    // so the graph is left as it was; a failed mux addition returns before anything was added.
    hr = graph->AddFilter(writerFilter, u"File Writer");
    if (SUCCEEDED(hr))
        hr = graph->ConnectDirect(mux->OutputPin(), writer->InputPin(), nullptr);
    if (FAILED(hr)) {
        graph->RemoveFilter(writerFilter);
        graph->RemoveFilter(muxFilter);
        return hr;
    }
    // Each returned pointer is a new reference to a filter the graph now holds.
    if (ppf)
        *ppf = ComPtr<IBaseFilter>(muxFilter).Detach();
    if (ppSink)
        *ppSink = ComPtr<IFileSinkFilter>(writer.Get()).Detach();
    return S_OK;
}

HRESULT CaptureGraphBuilder::FindInterface(const GUID* pCategory, IBaseFilter* pf, REFIID riid,
                                           void** ppint) {
    return SearchInterface(pCategory, pf, riid, ppint);
}

HRESULT CaptureGraphBuilder::RenderStream(const GUID* pCategory, IUnknown* pSource,
                                          IBaseFilter* pfCompressor, IBaseFilter* pfRenderer) {
    if (!pSource)
        return E_POINTER;
    ComPtr<IGraphBuilder> graph = Graph();
    if (!graph)
        return E_UNEXPECTED;
    ComPtr<IPin> pin;
    ComPtr<IBaseFilter> source;
    HRESULT result = S_OK;
    // A pin given as the source is used as it is, with no category lookup; otherwise the source
    // must be a filter.
    if (pSource->QueryInterface(IID_IPin, pin.PutVoid()) != S_OK) {
        if (pSource->QueryInterface(IID_IBaseFilter, source.PutVoid()) != S_OK)
            return E_NOINTERFACE;
        if (pCategory) {
            pin = ComPtr<IPin>::Attach(FindPinOfCategory(source.Get(), *pCategory));
            if (!pin && *pCategory == PIN_CATEGORY_PREVIEW) {
                // No preview pin: preview straight from the capture pin, when it is free.
                pin = ComPtr<IPin>::Attach(FindPinOfCategory(source.Get(), PIN_CATEGORY_CAPTURE));
                // The result is set to VFW_S_NOPREVIEWPIN before a capture pin is known to exist;
                // when none is found, the call still ends in E_FAIL below.
                result = VFW_S_NOPREVIEWPIN;
            }
        } else {
            // Without a category, the first unconnected output pin is the source.
            pin = FreePin(source.Get(), PINDIR_OUTPUT);
        }
    }
    if (!pin)
        return E_FAIL;
    ComPtr<IPin> busy;
    // Only the preview fallback skips the busy check, because the tee takes over any connection
    // the capture pin already has.
    if (result == VFW_S_NOPREVIEWPIN) {
        // A capture pin previews through a smart tee: its preview branch deinterlaces, and it
        // splits the stream when the pin already feeds a recording.
        pin = InsertSmartTee(graph.Get(), pin.Get());
        if (!pin)
            return VFW_E_CANNOT_RENDER;
    } else if (pin->ConnectedTo(busy.Put()) == S_OK) {
        return VFW_E_ALREADY_CONNECTED;
    }

    // A compressor is joined through its first free input, and the stream continues from its first
    // free output.
    if (pfCompressor) {
        ComPtr<IPin> in = FreePin(pfCompressor, PINDIR_INPUT);
        ComPtr<IPin> out = FreePin(pfCompressor, PINDIR_OUTPUT);
        if (!in || !out)
            return VFW_E_CANNOT_CONNECT;
        const HRESULT hr = graph->ConnectDirect(pin.Get(), in.Get(), nullptr);
        if (FAILED(hr))
            return hr;
        pin = out;
    }

    ComPtr<IBaseFilter> renderer(pfRenderer);
    bool made = false;
    // With no renderer given, a video renderer is made on a surface from the host (or a headless
    // one without a host) and added to the graph; made marks it for removal if the connection
    // fails.
    if (!renderer) {
        std::unique_ptr<VideoSurface> surface =
            m_host ? m_host->CreateSurface() : std::make_unique<HeadlessSurface>();
        renderer = ComPtr<IBaseFilter>::Attach(
            static_cast<IBaseFilter*>(VideoRenderer::Create(std::move(surface))));
        const HRESULT hr = graph->AddFilter(renderer.Get(), u"Video Renderer");
        if (FAILED(hr))
            return hr;
        made = true;
    }
    ComPtr<IPin> input = FreePin(renderer.Get(), PINDIR_INPUT);
    HRESULT hr =
        input ? graph->ConnectDirect(pin.Get(), input.Get(), nullptr) : VFW_E_CANNOT_CONNECT;
    if (FAILED(hr)) {
        GST_CAT_INFO(BuilderDebug(), "the stream does not connect to its renderer (%x)",
                     static_cast<unsigned>(hr));
        if (made)
            graph->RemoveFilter(renderer.Get());
        // A media type the renderer refuses is reported as VFW_E_CANNOT_RENDER; other failures
        // pass through unchanged.
        return hr == VFW_E_INVALIDMEDIATYPE ? VFW_E_CANNOT_RENDER : hr;
    }
    GST_CAT_DEBUG(BuilderDebug(), "stream rendered%s",
                  result == VFW_S_NOPREVIEWPIN ? " from the capture pin" : "");
    // Success is S_OK, or VFW_S_NOPREVIEWPIN when the preview comes from the capture pin.
    return result;
}

HRESULT CaptureGraphBuilder::ControlStream(const GUID* pCategory, IBaseFilter* pFilter,
                                           REFERENCE_TIME* pstart, REFERENCE_TIME* pstop, WORD,
                                           WORD) {
    if (!pCategory)
        return E_POINTER;
    // Start: null or any time = at once, MAX_TIME = never. Stop: null (or no later than the
    // start, which holds the stream back) = at once, MAX_TIME = never, a time in between =
    // after that much stream, which the pin measures itself.
    const bool started = !pstart || *pstart != MAX_TIME;
    const REFERENCE_TIME stop = pstop ? *pstop : 0;
    // For example, a null pstart with *pstop = 10000000 (one second in 100-nanosecond units) gives
    // started true, stop 10000000 and open true; pstart = MAX_TIME gives open false whatever the
    // stop; a null pstop gives stop 0 and closes the stream.
    const bool open = started && stop > 0;
    std::vector<ComPtr<IBaseFilter>> filters;
    // When a filter is given, only that filter is searched; otherwise every filter in the graph
    // is, including any smart tees.
    if (pFilter) {
        filters.emplace_back(pFilter);
    } else if (ComPtr<IGraphBuilder> graph = Graph()) {
        ComPtr<IEnumFilters> all;
        if (graph->EnumFilters(all.Put()) == S_OK) {
            ComPtr<IBaseFilter> f;
            while (all->Next(1, f.Put(), nullptr) == S_OK)
                filters.push_back(f);
        }
    }
    // The smart tees behind the given filter answer for its pins too.
    if (pFilter)
        for (auto& pin : OutputPins(pFilter))
            if (auto* s = dynamic_cast<StreamPin*>(pin.Get()); s && FeedsSmartTee(*s)) {
                // The partner is looked up again under the lock because FeedsSmartTee has already
                // released it.
                std::lock_guard lock(TopologyMutex());
                PIN_INFO info;
                if (s->Partner() && s->Partner()->QueryPinInfo(&info) == S_OK)
                    filters.push_back(ComPtr<IBaseFilter>::Attach(info.pFilter));
            }
    // Only StreamPin outputs of the category that support stream control are switched; if none is
    // reached, for instance because no filter has that category, the result is E_FAIL.
    int reached = 0;
    for (auto& f : filters)
        for (auto& pin : OutputPins(f.Get()))
            if (auto* s = dynamic_cast<StreamPin*>(pin.Get()); s && s->HasCategory(*pCategory) &&
                                                               s->Has(StreamPin::kStreamControl) &&
                                                               !FeedsSmartTee(*s)) {
                // A pin feeding a smart tee stays open: the tee's outputs carry its control.
                s->SetStreamOpen(open, stop);
                ++reached;
            }
    return reached ? S_OK : E_FAIL;
}
