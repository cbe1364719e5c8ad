/*
 * Finds, once at construction, every chain of crossbars that can feed the capture filter's video
 * input pin, and switches a chosen chain on request. CollectRoutes walks upstream depth first. For
 * each video input that a crossbar can route to the output feeding downstream, it fills a hop
 * linked to its neighbours by stack-held parent and deeper pointers, then recurses on that input's
 * pin. Where nothing further upstream is a crossbar, StoreRoute copies the chain from that hop
 * down to depth 0 into m_routes, keeping each crossbar reference. The queries and SelectRoute read
 * only those stored copies.
 */
#include "tuner/engine/CrossbarRouter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct ConnectorName {
    LONG type;
    const char* name;
};

constexpr ConnectorName kConnectorNames[] = {
    {PhysConn_Video_Tuner, "Video Tuner"},
    {PhysConn_Video_Composite, "Video Composite"},
    {PhysConn_Video_SVideo, "Video SVideo"},
    {PhysConn_Video_RGB, "Video RGB"},
    {PhysConn_Video_YRYBY, "Video YRYBY"},
    {PhysConn_Video_SerialDigital, "Video SerialDigital"},
    {PhysConn_Video_ParallelDigital, "Video ParallelDigital"},
    {PhysConn_Video_SCSI, "Video SCSI"},
    {PhysConn_Video_AUX, "Video AUX"},
    {PhysConn_Video_1394, "Video 1394"},
    {PhysConn_Video_USB, "Video USB"},
    {PhysConn_Video_VideoDecoder, "Video Decoder"},
    {PhysConn_Video_VideoEncoder, "Video Encoder"},
    {PhysConn_Audio_Tuner, "Audio Tuner"},
    {PhysConn_Audio_Line, "Audio Line"},
    {PhysConn_Audio_Mic, "Audio Mic"},
    {PhysConn_Audio_AESDigital, "Audio AESDigital"},
    {PhysConn_Audio_SPDIFDigital, "Audio SPDIFDigital"},
    {PhysConn_Audio_SCSI, "Audio SCSI"},
    {PhysConn_Audio_AUX, "Audio AUX"},
    {PhysConn_Audio_1394, "Audio 1394"},
    {PhysConn_Audio_USB, "Audio USB"},
    {PhysConn_Audio_AudioDecoder, "Audio Decoder"},
};
constexpr const char* kUnknownConnector = "Unknown";

// Types from here up are audio connectors, which never start a route.
constexpr LONG kFirstAudioType = 0x1000;

// A chain of crossbars deeper than this is taken as looping back on itself; it ends there.
constexpr LONG kMaxDepth = 16;

// The chain ends at this pin (nothing further upstream), or goes on (deeper levels stored
// their own routes).
constexpr HRESULT kChainEnds = 1;
constexpr HRESULT kChainGoesOn = 0;

} // namespace

CCrossbarRouter::CCrossbarRouter(IPin* startPin) {
    CrossbarHop root{};
    // root is the depth 0 hop for the whole search, and only its stored copies outlive the
    // constructor; the status CollectRoutes returns is not kept.
    if (startPin != nullptr)
        CollectRoutes(startPin, &root, 0);
}

HRESULT CCrossbarRouter::CollectRoutes(IPin* pin, CrossbarHop* hop, LONG depth) {
    // At depth 0, finding no crossbar means the search failed; deeper, it means the caller's input
    // is where the chain starts, so the caller stores its route.
    const HRESULT noCrossbar = depth > 0 ? kChainEnds : E_FAIL;
    if (depth > kMaxDepth)
        return noCrossbar;
    ComPtr<IPin> upstream;
    if (pin->ConnectedTo(upstream.Put()) != S_OK || !upstream)
        return noCrossbar;
    PIN_INFO info{};
    if (upstream->QueryPinInfo(&info) != S_OK)
        return kChainGoesOn;
    // Attach takes over the filter reference that QueryPinInfo added, so it is released when
    // filter goes.
    const auto filter = ComPtr<IBaseFilter>::Attach(info.pFilter);
    ComPtr<IAMCrossbar> crossbar;
    if (!filter || filter.As(crossbar) != S_OK || !crossbar)
        return noCrossbar;

    LONG outputs = 0, inputs = 0, outputIndex = 0;
    LONG relatedOutput = -1, outputType = 0;
    // Without a placed output the loop below never runs and kChainGoesOn is returned, so the level
    // below stores no route ending at this crossbar either.
    if (crossbar->get_PinCounts(&outputs, &inputs) != S_OK ||
        CrossbarPinIndex(crossbar.Get(), upstream.Get(), false, &outputIndex) != S_OK)
        inputs = 0; // a crossbar that cannot place its own pin offers no route
    else
        crossbar->get_CrossbarPinInfo(FALSE, outputIndex, &relatedOutput, &outputType);

    // Read before the loop because each iteration resets *hop, parent included.
    CrossbarHop* const parent = hop->parent; // set by the level below, kept for every input
    for (LONG i = 0; i < inputs; ++i) {
        LONG relatedInput = -1, inputType = 0;
        if (crossbar->get_CrossbarPinInfo(TRUE, i, &relatedInput, &inputType) != S_OK)
            continue;
        if (inputType >= kFirstAudioType || crossbar->CanRoute(outputIndex, i) != S_OK)
            continue;
        *hop = CrossbarHop{};
        hop->videoInput = i;
        hop->videoOutput = outputIndex;
        hop->relatedInput = relatedInput;
        hop->inputType = inputType;
        hop->relatedOutput = relatedOutput;
        hop->outputType = outputType;
        hop->crossbar = crossbar;
        hop->depth = depth;
        hop->parent = parent;
        // deeper lives in this frame only; hop->deeper is cleared before the iteration ends, and
        // StoreRoute strips both links from its copies.
        CrossbarHop deeper{};
        deeper.parent = hop;
        hop->deeper = &deeper;

        // An input the crossbar counts and can route but does not enumerate is the end of its
        // chain: its switch works by index all the same.
        ComPtr<IPin> inputPin;
        HRESULT result = kChainEnds;
        if (CrossbarPinAt(crossbar.Get(), i, true, inputPin.Put()) == S_OK)
            result = CollectRoutes(inputPin.Get(), &deeper, depth + 1);
        hop->deeper = nullptr;
        if (result == kChainEnds)
            StoreRoute(hop);
    }
    // The search's own hops let go of the crossbar; stored routes keep theirs.
    hop->crossbar.Reset();
    return kChainGoesOn;
}

HRESULT CCrossbarRouter::StoreRoute(const CrossbarHop* hop) {
    Route route;
    try {
        // A hop at depth 2 gives a route of three elements: the hop itself, then its parent at
        // depth 1, then the hop at depth 0.
        route.resize(static_cast<std::size_t>(hop->depth) + 1);
        // Reserved here so that push_back below needs no allocation and cannot throw once the copy
        // is made.
        m_routes.reserve(m_routes.size() + 1);
    } catch (const std::bad_alloc&) {
        return E_FAIL; // this route is missing; the search goes on
    }
    std::size_t k = 0;
    for (const CrossbarHop* h = hop; h != nullptr && k < route.size(); h = h->parent, ++k) {
        route[k] = *h;
        route[k].deeper = nullptr;
        route[k].parent = nullptr;
    }
    m_routes.push_back(std::move(route));
    return S_OK;
}

bool CCrossbarRouter::ValidIndex(LONG index) const {
    // Negative indices are rejected before the cast, which would otherwise turn them into huge
    // sizes.
    return index >= 0 && static_cast<std::size_t>(index) < m_routes.size();
}

HRESULT CCrossbarRouter::RouteCount(LONG* count) const {
    if (count != nullptr)
        *count = static_cast<LONG>(m_routes.size());
    return S_OK;
}

HRESULT CCrossbarRouter::RouteInputType(LONG index, LONG* type) const {
    if (!ValidIndex(index) || type == nullptr)
        return E_FAIL;
    *type = m_routes[index].front().inputType;
    return S_OK;
}

HRESULT CCrossbarRouter::RouteInputName(LONG index, char* buffer, LONG size) const {
    if (!ValidIndex(index) || buffer == nullptr)
        return E_FAIL;
    return ConnectorTypeName(buffer, size, m_routes[index].front().inputType);
}

HRESULT CCrossbarRouter::SelectRoute(LONG index) {
    if (!ValidIndex(index))
        return E_FAIL;
    HRESULT status = E_FAIL;
    // Element 0 is furthest upstream, so the switches go from the source connector toward the
    // capture filter; the status of each audio switch is ignored.
    for (const CrossbarHop& hop : m_routes[index]) {
        status = hop.crossbar->Route(hop.videoOutput, hop.videoInput);
        if (hop.relatedOutput != -1 && hop.relatedInput != -1)
            hop.crossbar->Route(hop.relatedOutput, hop.relatedInput);
    }
    return status;
}

HRESULT CCrossbarRouter::ConnectorTypeName(char* buffer, LONG size, LONG type) {
    if (buffer == nullptr || size < 1)
        return E_FAIL;
    const char* name = kUnknownConnector;
    // A type missing from the table keeps the name Unknown.
    for (const ConnectorName& entry : kConnectorNames)
        if (entry.type == type)
            name = entry.name;
    // Example: size 6 with Video Tuner copies Video and a terminating zero.
    const std::size_t length = std::min(std::strlen(name), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, name, length);
    buffer[length] = '\0';
    return S_OK;
}

HRESULT CCrossbarRouter::CrossbarPinAt(IAMCrossbar* crossbar, LONG index, bool input, IPin** pin) {
    *pin = nullptr;
    LONG outputs = 0, inputs = 0;
    if (crossbar->get_PinCounts(&outputs, &inputs) != S_OK || index < 0)
        return E_FAIL;
    // Pins are taken in enumeration order with all inputs before the outputs: with 3 inputs,
    // output 1 is enumerated pin 4.
    const LONG wanted = input ? index : inputs + index;
    ComPtr<IBaseFilter> filter;
    if (ComPtr<IAMCrossbar>(crossbar).As(filter) != S_OK || !filter)
        return E_FAIL;
    ComPtr<IEnumPins> pins;
    if (filter->EnumPins(pins.Put()) == S_OK && pins) {
        ComPtr<IPin> candidate;
        ULONG fetched = 0;
        for (LONG position = 0; *pin == nullptr && pins->Next(1, candidate.Put(), &fetched) == S_OK;
             ++position) {
            if (position == wanted)
                *pin = candidate.Detach(); // the caller's reference
        }
    }
    return *pin != nullptr ? S_OK : E_FAIL;
}

HRESULT CCrossbarRouter::CrossbarPinIndex(IAMCrossbar* crossbar, IPin* pin, bool input,
                                          LONG* index) {
    LONG outputs = 0, inputs = 0;
    if (crossbar->get_PinCounts(&outputs, &inputs) != S_OK)
        return E_FAIL;
    ComPtr<IBaseFilter> filter;
    if (ComPtr<IAMCrossbar>(crossbar).As(filter) != S_OK || !filter)
        return E_FAIL;
    HRESULT hr = E_FAIL;
    ComPtr<IEnumPins> pins;
    if (filter->EnumPins(pins.Put()) == S_OK && pins) {
        ComPtr<IPin> candidate;
        ULONG fetched = 0;
        for (LONG position = 0; hr != S_OK && pins->Next(1, candidate.Put(), &fetched) == S_OK;
             ++position) {
            // The pin is matched by interface pointer identity, and outputs are counted from the
            // first pin after the inputs, so with 3 inputs position 4 gives output 1. When no pin
            // matches, *index is left untouched.
            if (candidate.Get() == pin) {
                *index = input ? position : position - inputs;
                hr = S_OK;
            }
        }
    }
    return hr;
}
