// The fake's pins and filters (FakeDeviceSet.h).

#include "tests/support/media/FakeDeviceSet.h"

#include "tests/support/media/FakeNames.h"
#include "platform/media/api/Enumerator.h"
#include "platform/media/api/InterfaceSearch.h"

#include <cstring>

using fake::GuidName;
using fake::Hex;
using fake::ObjectName;

// ---------------------------------------------------------------- FakeObject

FakeObject::FakeObject(FakeDeviceSet* owner, std::string name)
    : m_owner(owner), m_name(std::move(name)) {}

// Offered interfaces are kept by their record name, not by GUID. Offering a derived interface also
// offers its base: IAMTVTuner adds IAMTuner, IGraphBuilder adds IFilterGraph, and IMediaEventEx
// adds IMediaEvent.
void FakeObject::Offer(REFIID iid) {
    m_offered.insert(GuidName(iid));
    if (iid == IID_IAMTVTuner)
        m_offered.insert(GuidName(IID_IAMTuner));
    if (iid == IID_IGraphBuilder)
        m_offered.insert(GuidName(IID_IFilterGraph));
    if (iid == IID_IMediaEventEx)
        m_offered.insert(GuidName(IID_IMediaEvent));
}

// Removes only the named entry; a base interface added alongside it by Offer stays offered.
void FakeObject::Withhold(REFIID iid) {
    m_offered.erase(GuidName(iid));
}

bool FakeObject::Offers(REFIID iid) const {
    // IUnknown is always reported as offered, even after Withhold(IID_IUnknown).
    return iid == IID_IUnknown || m_offered.count(GuidName(iid)) != 0;
}

bool FakeObject::Record(const std::string& call, HRESULT* scripted) const {
    // Prefixes the object's full name, so a pin named "Capture" on filter "Cam" records
    // "Cam.Capture.Connect(...)". When this returns true, the callers below return the scripted
    // status instead of doing their work.
    return m_owner->Record(m_name + "." + call, scripted);
}

bool FakeObject::ExposesRecorded(REFIID riid) const {
    // IUnknown bypasses the record entirely. Other queries are recorded: a scripted failure hides
    // the interface, while a scripted success still falls through to Offers.
    if (riid == IID_IUnknown)
        return true;
    HRESULT status = S_OK;
    if (Record("QueryInterface(" + GuidName(riid) + ")", &status) && FAILED(status))
        return false;
    return Offers(riid);
}

namespace {

// Enumerates a snapshot of pins; each Next is recorded and may be scripted to fail.
class FakePinEnum : public Enumerator<IEnumPins, IPin> {
public:
    // The pin list is copied at construction, so pins added to the filter afterwards never appear
    // in this enumerator.
    FakePinEnum(FakeDeviceSet* owner, std::string name, std::vector<FakePin*> pins)
        : Enumerator(std::vector<ComPtr<IPin>>(pins.begin(), pins.end())), m_owner(owner),
          m_name(std::move(name)) {}
    HRESULT Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) override {
        HRESULT status;
        // A scripted Next reports zero fetched and skips the base enumerator, so its position does
        // not move.
        if (m_owner->Record(m_name + ".Next(" + std::to_string(cPins) + ")", &status)) {
            if (pcFetched)
                *pcFetched = 0;
            return status;
        }
        return Enumerator::Next(cPins, ppPins, pcFetched);
    }

private:
    FakeDeviceSet* m_owner;
    std::string m_name;
};

} // namespace

// ---------------------------------------------------------------- FakePin

FakePin::FakePin(FakeDeviceSet* owner, FakeFilter* filter, std::string name, PIN_DIRECTION dir,
                 const GUID* category)
    : FakeObject(owner, filter->Name() + "." + name), m_filter(filter), m_dir(dir),
      m_hasCategory(category != nullptr), m_category(category ? *category : GUID_NULL) {
    // Only pins created with a category offer IKsPropertySet.
    Offer(IID_IPin);
    if (m_hasCategory)
        Offer(IID_IKsPropertySet);
    // Default video format that GetFormat returns and that a complete VideoInfo block passed to
    // SetFormat overwrites.
    videoInfo.AvgTimePerFrame = 333667;
    videoInfo.bmiHeader.biWidth = 640;
    videoInfo.bmiHeader.biHeight = 480;
    videoInfo.bmiHeader.biBitCount = 12;
    videoInfo.rcSource = {0, 0, 640, 480};
}

ULONG FakePin::RefCount() const {
    // AddRef then Release leaves the count unchanged, and Release's return value is the count the
    // pin had before the call.
    auto* self = const_cast<FakePin*>(this);
    self->AddRef();
    return self->Release();
}

void FakePin::ConnectTo(FakePin& input) {
    // Links both pins to each other. Connect is the only caller shown that links both sides.
    m_partner = &input;
    input.m_partner = this;
}

HRESULT FakePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE*) {
    HRESULT status;
    // Checks run in order: scripted result, then a receiver that is not a fake (E_POINTER), then
    // either side already connected. The media type argument is ignored.
    if (Record("Connect(" + ObjectName(receivePin) + ")", &status))
        return status;
    auto* other = dynamic_cast<FakePin*>(receivePin);
    if (!other)
        return E_POINTER;
    if (m_partner || other->m_partner)
        return VFW_E_ALREADY_CONNECTED;
    ConnectTo(*other);
    return S_OK;
}

HRESULT FakePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE*) {
    HRESULT status;
    if (Record("ReceiveConnection(" + ObjectName(connector) + ")", &status))
        return status;
    auto* other = dynamic_cast<FakePin*>(connector);
    if (!other)
        return E_POINTER;
    // Only this pin records the partner; the connector's m_partner is left as it was, and no
    // already-connected check is made.
    m_partner = other;
    return S_OK;
}

HRESULT FakePin::Disconnect() {
    HRESULT status;
    if (Record("Disconnect()", &status))
        return status;
    // An unconnected pin returns S_FALSE. Otherwise only this side is cleared; the partner's
    // m_partner still points back here.
    if (!m_partner)
        return S_FALSE;
    m_partner = nullptr;
    return S_OK;
}

HRESULT FakePin::ConnectedTo(IPin** ppPin) {
    HRESULT status;
    // The scripted path also nulls *ppPin, so callers see a null output on any failure.
    if (Record("ConnectedTo()", &status)) {
        if (ppPin)
            *ppPin = nullptr;
        return status;
    }
    if (!ppPin)
        return E_POINTER;
    *ppPin = nullptr;
    if (!m_partner)
        return VFW_E_NOT_CONNECTED;
    // The returned pin carries a reference the caller must release.
    m_partner->AddRef();
    *ppPin = m_partner;
    return S_OK;
}

HRESULT FakePin::ConnectionMediaType(AM_MEDIA_TYPE* pmt) {
    HRESULT status;
    if (Record("ConnectionMediaType()", &status))
        return status;
    if (!pmt)
        return E_POINTER;
    if (!m_partner)
        return VFW_E_NOT_CONNECTED;
    *pmt = AM_MEDIA_TYPE();
    // Only majortype is filled in; every other field keeps its default-constructed value, and no
    // format block is attached.
    pmt->majortype = majorType;
    return S_OK;
}

HRESULT FakePin::QueryPinInfo(PIN_INFO* pInfo) {
    HRESULT status;
    if (Record("QueryPinInfo()", &status)) {
        if (pInfo)
            pInfo->pFilter = nullptr;
        return status;
    }
    if (!pInfo)
        return E_POINTER;
    // The filter pointer is returned with a reference added. On the scripted path only pFilter is
    // nulled.
    pInfo->pFilter = m_filter;
    m_filter->AddRef();
    pInfo->dir = m_dir;
    // Recovers the short pin name by stripping the filter name and the dot, e.g. "Cam.Capture"
    // becomes "Capture".
    CopyName(pInfo->achName, MAX_PIN_NAME, Utf16(Name().substr(m_filter->Name().size() + 1)));
    return S_OK;
}

HRESULT FakePin::QueryDirection(PIN_DIRECTION* pPinDir) {
    HRESULT status;
    if (Record("QueryDirection()", &status))
        return status;
    if (!pPinDir)
        return E_POINTER;
    *pPinDir = m_dir;
    return S_OK;
}

HRESULT FakePin::Set(REFGUID, DWORD dwPropID, void*, DWORD, void*, DWORD) {
    HRESULT status;
    if (Record("Set(" + std::to_string(dwPropID) + ")", &status))
        return status;
    // Writing a pin property is never supported unless the call is scripted.
    return E_PROP_ID_UNSUPPORTED;
}

HRESULT FakePin::Get(REFGUID guidPropSet, DWORD dwPropID, void*, DWORD, void* pPropData,
                     DWORD cbPropData, DWORD* pcbReturned) {
    HRESULT status;
    // The category property is recorded by name; any other property id is recorded as its number.
    if (Record("Get(" +
                   std::string(dwPropID == AMPROPERTY_PIN_CATEGORY ? "PIN_CATEGORY"
                                                                   : std::to_string(dwPropID)) +
                   ")",
               &status))
        return status;
    // Checks run in order: property set, property id, data pointer, buffer size. A pin created
    // without a category reports GUID_NULL.
    if (!(guidPropSet == AMPROPSETID_Pin))
        return E_PROP_SET_UNSUPPORTED;
    if (dwPropID != AMPROPERTY_PIN_CATEGORY)
        return E_PROP_ID_UNSUPPORTED;
    if (!pPropData)
        return E_POINTER;
    if (cbPropData < sizeof(GUID))
        return E_INVALIDARG;
    std::memcpy(pPropData, &m_category, sizeof(GUID));
    if (pcbReturned)
        *pcbReturned = sizeof(GUID);
    return S_OK;
}

HRESULT FakePin::QuerySupported(REFGUID, DWORD dwPropID, DWORD* pTypeSupport) {
    HRESULT status;
    if (Record("QuerySupported(" + std::to_string(dwPropID) + ")", &status))
        return status;
    // Only the pin category property is reported, and only as readable.
    if (pTypeSupport)
        *pTypeSupport = dwPropID == AMPROPERTY_PIN_CATEGORY ? KSPROPERTY_SUPPORT_GET : 0;
    return dwPropID == AMPROPERTY_PIN_CATEGORY ? S_OK : E_PROP_ID_UNSUPPORTED;
}

HRESULT FakePin::SetFormat(AM_MEDIA_TYPE* pmt) {
    // The record argument is built before Record so that even a scripted call shows what was
    // passed. A complete VideoInfo block shows its AvgTimePerFrame, any other type shows its
    // format type name, and a null pointer shows "null".
    std::string args = "null";
    if (pmt && pmt->formattype == FORMAT_VideoInfo && pmt->pbFormat &&
        pmt->cbFormat >= sizeof(VIDEOINFOHEADER)) {
        const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(pmt->pbFormat);
        args = "AvgTimePerFrame=" + std::to_string(vih->AvgTimePerFrame);
    } else if (pmt) {
        args = GuidName(pmt->formattype);
    }
    HRESULT status;
    if (Record("SetFormat(" + args + ")", &status))
        return status;
    if (!pmt)
        return E_POINTER;
    // Only a VideoInfo block at least one VIDEOINFOHEADER long replaces videoInfo. Any other
    // format is accepted with S_OK and ignored.
    if (pmt->formattype == FORMAT_VideoInfo && pmt->pbFormat &&
        pmt->cbFormat >= sizeof(VIDEOINFOHEADER))
        std::memcpy(&videoInfo, pmt->pbFormat, sizeof(VIDEOINFOHEADER));
    return S_OK;
}

HRESULT FakePin::GetFormat(AM_MEDIA_TYPE** ppmt) {
    HRESULT status;
    if (Record("GetFormat()", &status)) {
        if (ppmt)
            *ppmt = nullptr;
        return status;
    }
    if (!ppmt)
        return E_POINTER;
    AM_MEDIA_TYPE mt;
    mt.majortype = majorType;
    mt.formattype = formatType;
    AM_MEDIA_TYPE* out = CreateMediaType(&mt);
    // A null result from CreateMediaType becomes E_OUTOFMEMORY before anything is written to
    // *ppmt.
    if (!out)
        return E_OUTOFMEMORY;
    std::size_t size = 0;
    const void* block = nullptr;
    WAVEFORMATEX wave;
    // Fixed stereo, 16-bit, 44100 Hz audio format: block alignment is 2 channels times 2 bytes,
    // giving 4, and the byte rate is 44100 times 4, giving 176400.
    wave.nChannels = 2;
    wave.nSamplesPerSec = 44100;
    wave.wBitsPerSample = 16;
    wave.nBlockAlign = 4;
    wave.nAvgBytesPerSec = 44100 * 4;
    // Only VideoInfo and WaveFormatEx get a format block copied in; any other formatType returns
    // the type with no block from here.
    if (formatType == FORMAT_VideoInfo) {
        size = sizeof(VIDEOINFOHEADER);
        block = &videoInfo;
    } else if (formatType == FORMAT_WaveFormatEx) {
        size = sizeof(WAVEFORMATEX);
        block = &wave;
    }
    if (size) {
        // The block is allocated with CoTaskMemAlloc, so the caller frees it along with the media
        // type.
        out->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(size));
        std::memcpy(out->pbFormat, block, size);
        out->cbFormat = static_cast<ULONG>(size);
    }
    *ppmt = out;
    return S_OK;
}

HRESULT FakePin::GetNumDropped(LONG* plDropped) {
    HRESULT status;
    if (Record("GetNumDropped()", &status))
        return status;
    if (!plDropped)
        return E_POINTER;
    *plDropped = dropped;
    return S_OK;
}

HRESULT FakePin::GetNumNotDropped(LONG* plNotDropped) {
    HRESULT status;
    if (Record("GetNumNotDropped()", &status))
        return status;
    if (!plNotDropped)
        return E_POINTER;
    *plNotDropped = notDropped;
    return S_OK;
}

// ---------------------------------------------------------------- FakeFilter

FakeFilter::FakeFilter(FakeDeviceSet* owner, std::string name)
    : FakeObject(owner, std::move(name)) {
    // Every filter offers IBaseFilter; any other interface must be offered explicitly.
    Offer(IID_IBaseFilter);
}

ULONG FakeFilter::RefCount() const {
    auto* self = const_cast<FakeFilter*>(this);
    self->AddRef();
    return self->Release();
}

FakePin& FakeFilter::AddPin(const std::string& name, PIN_DIRECTION dir, const GUID* category) {
    auto* pin = new FakePin(m_owner, this, name, dir, category);
    // The device set takes over the pin. After the creation reference is released, m_pins holds
    // raw pointers whose lifetime rests on the set. Pins keep creation order, and EnumPins reports
    // them in that order.
    m_owner->Keep(pin->Name(), static_cast<IPin*>(pin), pin);
    pin->Release(); // the set holds the one reference now
    m_pins.push_back(pin);
    return *pin;
}

FakePin& FakeFilter::Pin(const std::string& name) {
    // Matches on the full name. A name not found is created as an input pin without a category, so
    // repeated calls return the same pin.
    for (FakePin* p : m_pins)
        if (p->Name() == Name() + "." + name)
            return *p;
    return AddPin(name, PINDIR_INPUT);
}

HRESULT FakeFilter::EnumPins(IEnumPins** ppEnum) {
    HRESULT status;
    if (Record("EnumPins()", &status)) {
        if (ppEnum)
            *ppEnum = nullptr;
        return status;
    }
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = new FakePinEnum(m_owner, Name() + ".pins", m_pins);
    return S_OK;
}

HRESULT FakeFilter::FindPin(LPCWSTR id, IPin** ppPin) {
    HRESULT status;
    if (Record("FindPin(\"" + Utf8(id) + "\")", &status))
        return status;
    if (!ppPin)
        return E_POINTER;
    *ppPin = nullptr;
    // The id is compared as a short name by prefixing the filter name. A found pin is returned
    // with a reference added; a miss returns VFW_E_NOT_FOUND with *ppPin left null.
    for (FakePin* p : m_pins)
        if (p->Name() == Name() + "." + Utf8(id)) {
            p->AddRef();
            *ppPin = p;
            return S_OK;
        }
    return VFW_E_NOT_FOUND;
}

HRESULT FakeFilter::QueryFilterInfo(FILTER_INFO* pInfo) {
    HRESULT status;
    if (Record("QueryFilterInfo()", &status))
        return status;
    if (!pInfo)
        return E_POINTER;
    CopyName(pInfo->achName, MAX_FILTER_NAME, Utf16(Name()));
    // The graph is returned with a reference added only when one has been joined.
    pInfo->pGraph = m_graph;
    if (m_graph)
        m_graph->AddRef();
    return S_OK;
}

HRESULT FakeFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR) {
    HRESULT status;
    if (Record("JoinFilterGraph(" + ObjectName(pGraph) + ")", &status))
        return status;
    // Stores the raw pointer without adding a reference; passing null leaves the filter with no
    // graph.
    m_graph = pGraph;
    return S_OK;
}

HRESULT FakeFilter::GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta,
                             LONG* pDefault, LONG* pCapsFlags) {
    HRESULT status;
    if (Record("GetRange(" + std::to_string(Property) + ")", &status))
        return status;
    // An unknown property fails before any pointer is checked; a known one needs all five output
    // pointers.
    auto it = ranges.find(Property);
    if (it == ranges.end())
        return E_PROP_ID_UNSUPPORTED;
    if (!pMin || !pMax || !pSteppingDelta || !pDefault || !pCapsFlags)
        return E_POINTER;
    *pMin = it->second.min;
    *pMax = it->second.max;
    *pSteppingDelta = it->second.step;
    *pDefault = it->second.def;
    *pCapsFlags = it->second.caps;
    return S_OK;
}

HRESULT FakeFilter::Set(LONG Property, LONG lValue, LONG Flags) {
    HRESULT status;
    if (Record("Set(" + std::to_string(Property) + ", " + std::to_string(lValue) + ", " +
                   std::to_string(Flags) + ")",
               &status))
        return status;
    auto it = ranges.find(Property);
    if (it == ranges.end())
        return E_PROP_ID_UNSUPPORTED;
    // The value must lie within [min, max] inclusive; the step size is not enforced.
    if (lValue < it->second.min || lValue > it->second.max)
        return E_INVALIDARG;
    values[Property] = lValue;
    return S_OK;
}

HRESULT FakeFilter::Get(LONG Property, LONG* lValue, LONG* Flags) {
    HRESULT status;
    if (Record("Get(" + std::to_string(Property) + ")", &status))
        return status;
    auto it = ranges.find(Property);
    if (it == ranges.end())
        return E_PROP_ID_UNSUPPORTED;
    if (!lValue || !Flags)
        return E_POINTER;
    auto v = values.find(Property);
    *lValue = v != values.end() ? v->second : it->second.def;
    *Flags = VideoProcAmp_Flags_Manual;
    return S_OK;
}

HRESULT FakeFilter::get_PinCounts(LONG* OutputPinCount, LONG* InputPinCount) {
    HRESULT status;
    if (Record("get_PinCounts()", &status))
        return status;
    if (!OutputPinCount || !InputPinCount)
        return E_POINTER;
    *OutputPinCount = static_cast<LONG>(crossbarOutputs.size());
    *InputPinCount = static_cast<LONG>(crossbarInputs.size());
    return S_OK;
}

namespace {

HRESULT CrossbarCanRoute(const FakeFilter& f, LONG out, LONG in) {
    if (out < 0 || out >= static_cast<LONG>(f.crossbarOutputs.size()) || in < 0 ||
        in >= static_cast<LONG>(f.crossbarInputs.size()))
        return E_INVALIDARG;
    // An input and an output can route only when their physical types fall on the same side of
    // 0x1000. For example, output type 0x1000 with input type 1 gives S_FALSE. Out-of-range
    // indices give E_INVALIDARG before the types are compared.
    const bool audioIn = f.crossbarInputs[in].type >= 0x1000;
    const bool audioOut = f.crossbarOutputs[out].type >= 0x1000;
    return audioIn == audioOut ? S_OK : S_FALSE;
}

} // namespace

HRESULT FakeFilter::CanRoute(LONG OutputPinIndex, LONG InputPinIndex) {
    HRESULT status;
    if (Record("CanRoute(" + std::to_string(OutputPinIndex) + ", " + std::to_string(InputPinIndex) +
                   ")",
               &status))
        return status;
    return CrossbarCanRoute(*this, OutputPinIndex, InputPinIndex);
}

HRESULT FakeFilter::Route(LONG OutputPinIndex, LONG InputPinIndex) {
    HRESULT status;
    if (Record("Route(" + std::to_string(OutputPinIndex) + ", " + std::to_string(InputPinIndex) +
                   ")",
               &status))
        return status;
    // An input index of -1 with a valid output clears that route, e.g. Route(0, -1) erases the
    // entry for output 0.
    if (InputPinIndex == -1 && OutputPinIndex >= 0 &&
        OutputPinIndex < static_cast<LONG>(crossbarOutputs.size())) {
        routedTo.erase(OutputPinIndex);
        return S_OK;
    }
    // The S_FALSE result for mismatched types becomes E_INVALIDARG here, so only routes CanRoute
    // accepts are stored.
    if (CrossbarCanRoute(*this, OutputPinIndex, InputPinIndex) != S_OK)
        return E_INVALIDARG;
    routedTo[OutputPinIndex] = InputPinIndex;
    return S_OK;
}

HRESULT FakeFilter::get_IsRoutedTo(LONG OutputPinIndex, LONG* InputPinIndex) {
    HRESULT status;
    if (Record("get_IsRoutedTo(" + std::to_string(OutputPinIndex) + ")", &status))
        return status;
    if (!InputPinIndex)
        return E_POINTER;
    if (OutputPinIndex < 0 || OutputPinIndex >= static_cast<LONG>(crossbarOutputs.size()))
        return E_INVALIDARG;
    auto it = routedTo.find(OutputPinIndex);
    *InputPinIndex = it != routedTo.end() ? it->second : -1;
    return S_OK;
}

HRESULT FakeFilter::get_CrossbarPinInfo(BOOL IsInputPin, LONG PinIndex, LONG* PinIndexRelated,
                                        LONG* PhysicalType) {
    HRESULT status;
    if (Record("get_CrossbarPinInfo(" + std::to_string(IsInputPin) + ", " +
                   std::to_string(PinIndex) + ")",
               &status))
        return status;
    if (!PinIndexRelated || !PhysicalType)
        return E_POINTER;
    // IsInputPin chooses which list PinIndex indexes into; the related index and physical type
    // come straight from that entry.
    const auto& pins = IsInputPin ? crossbarInputs : crossbarOutputs;
    if (PinIndex < 0 || PinIndex >= static_cast<LONG>(pins.size()))
        return E_INVALIDARG;
    *PinIndexRelated = pins[PinIndex].related;
    *PhysicalType = pins[PinIndex].type;
    return S_OK;
}

HRESULT FakeFilter::put_Channel(LONG lChannel, LONG lVideoSubChannel, LONG lAudioSubChannel) {
    HRESULT status;
    if (Record("put_Channel(" + std::to_string(lChannel) + ", " + std::to_string(lVideoSubChannel) +
                   ", " + std::to_string(lAudioSubChannel) + ")",
               &status))
        return status;
    // Only the channel is stored; both subchannel arguments are ignored.
    channel = lChannel;
    return S_OK;
}

HRESULT FakeFilter::get_Channel(LONG* plChannel, LONG* plVideoSubChannel, LONG* plAudioSubChannel) {
    HRESULT status;
    if (Record("get_Channel()", &status))
        return status;
    if (!plChannel || !plVideoSubChannel || !plAudioSubChannel)
        return E_POINTER;
    *plChannel = channel;
    *plVideoSubChannel = AMTUNER_SUBCHAN_DEFAULT;
    *plAudioSubChannel = AMTUNER_SUBCHAN_DEFAULT;
    return S_OK;
}

HRESULT FakeFilter::ChannelMinMax(LONG* lChannelMin, LONG* lChannelMax) {
    HRESULT status;
    if (Record("ChannelMinMax()", &status))
        return status;
    if (!lChannelMin || !lChannelMax)
        return E_POINTER;
    // The reported channel range follows the current input type: the cable limits for
    // TunerInputCable, otherwise the antenna limits.
    const bool cable = inputType == TunerInputCable;
    *lChannelMin = cable ? cableMin : antennaMin;
    *lChannelMax = cable ? cableMax : antennaMax;
    return S_OK;
}

HRESULT FakeFilter::put_CountryCode(LONG lCountryCode) {
    HRESULT status;
    if (Record("put_CountryCode(" + std::to_string(lCountryCode) + ")", &status))
        return status;
    // The country code is accepted and discarded; get_CountryCode always reports 1.
    return S_OK;
}

HRESULT FakeFilter::get_CountryCode(LONG* plCountryCode) {
    HRESULT status;
    if (Record("get_CountryCode()", &status))
        return status;
    if (!plCountryCode)
        return E_POINTER;
    *plCountryCode = 1;
    return S_OK;
}

HRESULT FakeFilter::SignalPresent(LONG* plSignalStrength) {
    HRESULT status;
    if (Record("SignalPresent()", &status))
        return status;
    if (!plSignalStrength)
        return E_POINTER;
    *plSignalStrength = stations.count(channel) ? AMTUNER_SIGNALPRESENT : AMTUNER_NOSIGNAL;
    return S_OK;
}

HRESULT FakeFilter::AutoTune(LONG lChannel, LONG* plFoundSignal) {
    HRESULT status;
    if (Record("AutoTune(" + std::to_string(lChannel) + ")", &status))
        return status;
    if (!plFoundSignal)
        return E_POINTER;
    // The channel moves to lChannel even when no station is found there, and found-signal is 1 or
    // 0.
    channel = lChannel;
    *plFoundSignal = stations.count(lChannel) ? 1 : 0;
    return S_OK;
}

HRESULT FakeFilter::StoreAutoTune() {
    HRESULT status;
    if (Record("StoreAutoTune()", &status))
        return status;
    // Nothing is stored; a scripted status is the only way this call can fail.
    return S_OK;
}

HRESULT FakeFilter::get_NumInputConnections(LONG* plNumInputConnections) {
    HRESULT status;
    if (Record("get_NumInputConnections()", &status))
        return status;
    if (!plNumInputConnections)
        return E_POINTER;
    *plNumInputConnections = 1;
    return S_OK;
}

HRESULT FakeFilter::put_InputType(LONG lIndex, TunerInputType InputType) {
    HRESULT status;
    if (Record("put_InputType(" + std::to_string(lIndex) + ", " +
                   std::to_string(static_cast<int>(InputType)) + ")",
               &status))
        return status;
    // The index is checked before the type is stored, so a rejected call leaves inputType
    // unchanged.
    if (lIndex != 0)
        return E_INVALIDARG;
    inputType = InputType;
    return S_OK;
}

HRESULT FakeFilter::get_InputType(LONG lIndex, TunerInputType* pInputType) {
    HRESULT status;
    if (Record("get_InputType(" + std::to_string(lIndex) + ")", &status))
        return status;
    if (!pInputType)
        return E_POINTER;
    if (lIndex != 0)
        return E_INVALIDARG;
    *pInputType = inputType;
    return S_OK;
}

HRESULT FakeFilter::put_ConnectInput(LONG lIndex) {
    HRESULT status;
    if (Record("put_ConnectInput(" + std::to_string(lIndex) + ")", &status))
        return status;
    // Only input 0 can be connected, matching the single input reported above.
    return lIndex == 0 ? S_OK : E_INVALIDARG;
}

HRESULT FakeFilter::get_ConnectInput(LONG* plIndex) {
    HRESULT status;
    if (Record("get_ConnectInput()", &status))
        return status;
    if (!plIndex)
        return E_POINTER;
    *plIndex = 0;
    return S_OK;
}

HRESULT FakeFilter::get_VideoFrequency(LONG* lFreq) {
    HRESULT status;
    if (Record("get_VideoFrequency()", &status))
        return status;
    if (!lFreq)
        return E_POINTER;
    *lFreq = 0;
    return S_OK;
}

HRESULT FakeFilter::get_AudioFrequency(LONG* lFreq) {
    HRESULT status;
    if (Record("get_AudioFrequency()", &status))
        return status;
    if (!lFreq)
        return E_POINTER;
    *lFreq = 0;
    return S_OK;
}

// Defines a setter whose parameter type is taken from the member and whose record argument is the
// text expression over value. For example, put_Owner with value 0x1f records "put_Owner(0x1f)".
#define FAKE_PUT(method, member, text)                                                             \
    HRESULT FakeFilter::method(decltype(member) value) {                                           \
        HRESULT status;                                                                            \
        if (Record(#method "(" + (text) + ")", &status))                                           \
            return status;                                                                         \
        member = value;                                                                            \
        return S_OK;                                                                               \
    }
// Defines the matching getter, which rejects a null output with E_POINTER.
#define FAKE_GET(method, member)                                                                   \
    HRESULT FakeFilter::method(decltype(member)* value) {                                          \
        HRESULT status;                                                                            \
        if (Record(#method "()", &status))                                                         \
            return status;                                                                         \
        if (!value)                                                                                \
            return E_POINTER;                                                                      \
        *value = member;                                                                           \
        return S_OK;                                                                               \
    }

// The style is narrowed to 32 bits before Hex, so a style of -1 prints 0xffffffff rather than
// sixteen f digits.
FAKE_PUT(put_Owner, owner, Hex(static_cast<std::uint64_t>(value)))
FAKE_GET(get_Owner, owner)
FAKE_PUT(put_MessageDrain, drain, Hex(static_cast<std::uint64_t>(value)))
FAKE_GET(get_MessageDrain, drain)
FAKE_PUT(put_WindowStyle, style, Hex(static_cast<std::uint32_t>(value)))
FAKE_GET(get_WindowStyle, style)
FAKE_PUT(put_Visible, visible, std::to_string(value))
FAKE_GET(get_Visible, visible)
FAKE_PUT(SetMasterStream, masterStream, std::to_string(value))
FAKE_GET(GetMasterStream, masterStream)
FAKE_PUT(SetOutputCompatibilityIndex, oldIndex, std::to_string(value))
FAKE_GET(GetOutputCompatibilityIndex, oldIndex)

#undef FAKE_PUT
#undef FAKE_GET

HRESULT FakeFilter::SetWindowPosition(LONG l, LONG t, LONG w, LONG h) {
    HRESULT status;
    if (Record("SetWindowPosition(" + std::to_string(l) + ", " + std::to_string(t) + ", " +
                   std::to_string(w) + ", " + std::to_string(h) + ")",
               &status))
        return status;
    // The position is stored exactly as given; no size or sign is checked.
    left = l;
    top = t;
    width = w;
    height = h;
    return S_OK;
}

HRESULT FakeFilter::GetWindowPosition(LONG* l, LONG* t, LONG* w, LONG* h) {
    HRESULT status;
    if (Record("GetWindowPosition()", &status))
        return status;
    // All four output pointers are required; if any one is null, none are written.
    if (!l || !t || !w || !h)
        return E_POINTER;
    *l = left;
    *t = top;
    *w = width;
    *h = height;
    return S_OK;
}

HRESULT FakeFilter::SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
    HRESULT status;
    if (Record("SetFileName(\"" + Utf8(pszFileName) + "\")", &status))
        return status;
    if (!pszFileName)
        return E_POINTER;
    // Stores a copy of the name; the media type argument is ignored.
    fileName = pszFileName;
    return S_OK;
}

HRESULT FakeFilter::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) {
    HRESULT status;
    if (Record("GetCurFile()", &status))
        return status;
    if (!ppszFileName)
        return E_POINTER;
    // The copy includes the terminator and is allocated with CoTaskMemAlloc for the caller to
    // free. An empty name gives a one-character buffer holding only the terminator.
    auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((fileName.size() + 1) * sizeof(WCHAR)));
    std::memcpy(copy, fileName.c_str(), (fileName.size() + 1) * sizeof(WCHAR));
    *ppszFileName = copy;
    // A supplied media type is reset to a default-constructed AM_MEDIA_TYPE.
    if (pmt)
        *pmt = AM_MEDIA_TYPE();
    return S_OK;
}
