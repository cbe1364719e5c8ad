/*
 * Carries the pins' side of the graph: connecting, disconnecting, the pin category property,
 * stream configuration, dropped-frame counts and per-pin stream control. A pin decides little
 * itself and asks its PinHost, which accepts inputs, supplies formats and hears of connection and
 * stream-control changes. Every topology change runs under the one process-wide TopologyMutex.
 * Connect on the output pin calls ReceiveConnection on the input pin, and each side records its
 * partner and major type. Deliver runs on streaming threads and uses only the pin's own counters,
 * never the lock.
 */
#include "platform/media/graph/StreamPin.h"

#include "platform/media/api/InterfaceSearch.h"

#include <cstring>
#include <new>

// Recursive because Connect holds it while calling the partner's ReceiveConnection, and
// GetStreamCaps calls GetFormat, which locks again on the same thread.
std::recursive_mutex& TopologyMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

StreamPin::StreamPin(IBaseFilter* filter, PinHost* host, std::u16string name, PIN_DIRECTION dir,
                     const GUID* category, unsigned features)
    : m_filter(filter), m_host(host), m_name(std::move(name)), m_dir(dir),
      m_hasCategory(category != nullptr), m_category(category ? *category : GUID_NULL),
      m_features(features) {}

StreamPin::~StreamPin() {
    std::lock_guard lock(TopologyMutex());
    BreakConnection();
}

// After this, any call that needs the host or filter fails with E_UNEXPECTED or
// VFW_E_CANNOT_CONNECT instead of reaching a destroyed filter.
void StreamPin::Detach() {
    std::lock_guard lock(TopologyMutex());
    BreakConnection();
    m_filter = nullptr;
    m_host = nullptr;
}

// IKsPropertySet answers only for a pin made with a category, and the other two interfaces only
// for pins created with the matching feature bit; every other interface is always exposed.
bool StreamPin::Exposes(REFIID riid) const {
    if (riid == IID_IKsPropertySet)
        return m_hasCategory;
    if (riid == IID_IAMStreamConfig)
        return Has(kStreamConfig);
    if (riid == IID_IAMDroppedFrames)
        return Has(kDroppedFrames);
    return true;
}

bool StreamPin::Connected() const {
    std::lock_guard lock(TopologyMutex());
    return m_partner != nullptr;
}

GUID StreamPin::ConnectionMajorType() const {
    std::lock_guard lock(TopologyMutex());
    return m_partner ? m_majorType : GUID_NULL;
}

// Opening restarts the stream time and the ended flag so the stop counts from this opening;
// closing keeps both, and the host is told in either case.
void StreamPin::SetStreamOpen(bool open, REFERENCE_TIME stop) {
    if (open) {
        // Before the host lets frames through: the first of them sees the new stop.
        m_stop = stop;
        m_streamTime = 0;
        m_ended = false;
    }
    m_open = open;
    std::lock_guard lock(TopologyMutex());
    if (m_host)
        m_host->PinStreamControl(*this, open);
}

// With stop 10,000,000 and 333,333 per frame, 30 frames reach 9,999,990, so the 31st still passes
// (10,333,323), the 32nd gets End and all later ones HoldBack; MAX_TIME means no stop.
StreamPin::Delivery StreamPin::Deliver(REFERENCE_TIME duration) {
    const REFERENCE_TIME stop = m_stop.load();
    if (stop != MAX_TIME && m_streamTime.load() >= stop)
        return m_ended.exchange(true) ? Delivery::HoldBack : Delivery::End;
    m_streamTime += duration;
    ++m_notDropped;
    return Delivery::Pass;
}

// The caller holds TopologyMutex. The partner is cleared only if it still points back here, and
// both hosts hear of the change.
void StreamPin::BreakConnection() {
    StreamPin* other = m_partner;
    if (!other)
        return;
    m_partner = nullptr;
    if (other->m_partner == this) {
        other->m_partner = nullptr;
        if (other->m_host)
            other->m_host->PinConnectionChanged(*other);
    }
    if (m_host)
        m_host->PinConnectionChanged(*this);
}

// Only an output pin with a live host connects, and only to a StreamPin input; with no media type
// given, the host's current format is offered.
HRESULT StreamPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) {
    if (!receivePin)
        return E_POINTER;
    auto* other = dynamic_cast<StreamPin*>(receivePin);
    std::lock_guard lock(TopologyMutex());
    if (m_dir != PINDIR_OUTPUT || !m_host)
        return E_UNEXPECTED;
    if (!other || other->m_dir != PINDIR_INPUT)
        return VFW_E_CANNOT_CONNECT;
    if (m_partner || other->m_partner)
        return VFW_E_ALREADY_CONNECTED;
    AM_MEDIA_TYPE mine;
    if (!pmt) {
        const HRESULT hr = m_host->PinFormat(*this, &mine);
        if (FAILED(hr))
            return hr;
        pmt = &mine;
    }
    const HRESULT hr = other->ReceiveConnection(this, pmt);
    // The input has already recorded this pin, so on success both sides point at each other; on
    // failure neither does.
    if (SUCCEEDED(hr)) {
        m_partner = other;
        m_majorType = pmt->majortype;
        m_host->PinConnectionChanged(*this);
    }
    // Only the format this call got from the host is freed; a caller's pmt stays theirs.
    if (pmt == &mine)
        FreeMediaType(mine);
    // Any success code from the input is reported as S_OK.
    return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT StreamPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) {
    if (!connector || !pmt)
        return E_POINTER;
    auto* other = dynamic_cast<StreamPin*>(connector);
    std::lock_guard lock(TopologyMutex());
    if (m_dir != PINDIR_INPUT || !m_host || !other)
        return VFW_E_CANNOT_CONNECT;
    if (m_partner)
        return VFW_E_ALREADY_CONNECTED;
    // The host alone decides whether this format is accepted; nothing is recorded when it refuses.
    const HRESULT hr = m_host->AcceptInput(*this, *pmt);
    if (FAILED(hr))
        return hr;
    m_partner = other;
    m_majorType = pmt->majortype;
    m_host->PinConnectionChanged(*this);
    return S_OK;
}

HRESULT StreamPin::Disconnect() {
    std::lock_guard lock(TopologyMutex());
    if (!m_partner)
        return S_FALSE;
    BreakConnection();
    return S_OK;
}

HRESULT StreamPin::ConnectedTo(IPin** ppPin) {
    if (!ppPin)
        return E_POINTER;
    std::lock_guard lock(TopologyMutex());
    *ppPin = nullptr;
    if (!m_partner)
        return VFW_E_NOT_CONNECTED;
    m_partner->AddRef();
    *ppPin = m_partner;
    return S_OK;
}

HRESULT StreamPin::ConnectionMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt)
        return E_POINTER;
    std::lock_guard lock(TopologyMutex());
    *pmt = AM_MEDIA_TYPE();
    if (!m_partner)
        return VFW_E_NOT_CONNECTED;
    // Only the major type is kept, so the rest of the record stays zeroed.
    pmt->majortype = m_majorType;
    return S_OK;
}

HRESULT StreamPin::QueryPinInfo(PIN_INFO* pInfo) {
    if (!pInfo)
        return E_POINTER;
    std::lock_guard lock(TopologyMutex());
    // Written before the check, so a detached pin hands back null along with E_UNEXPECTED.
    pInfo->pFilter = m_filter;
    if (!m_filter)
        return E_UNEXPECTED;
    m_filter->AddRef();
    pInfo->dir = m_dir;
    CopyName(pInfo->achName, MAX_PIN_NAME, m_name);
    return S_OK;
}

HRESULT StreamPin::QueryDirection(PIN_DIRECTION* pPinDir) {
    if (!pPinDir)
        return E_POINTER;
    *pPinDir = m_dir;
    return S_OK;
}

HRESULT StreamPin::Set(REFGUID, DWORD, void*, DWORD, void*, DWORD) {
    return E_PROP_ID_UNSUPPORTED;
}

HRESULT StreamPin::Get(REFGUID guidPropSet, DWORD dwPropID, void*, DWORD, void* pPropData,
                       DWORD cbPropData, DWORD* pcbReturned) {
    if (!(guidPropSet == AMPROPSETID_Pin))
        return E_PROP_SET_UNSUPPORTED;
    if (dwPropID != AMPROPERTY_PIN_CATEGORY)
        return E_PROP_ID_UNSUPPORTED;
    if (!pPropData)
        return E_POINTER;
    if (cbPropData < sizeof(GUID))
        return E_INVALIDARG;
    // A pin made without a category holds GUID_NULL here.
    std::memcpy(pPropData, &m_category, sizeof(GUID));
    if (pcbReturned)
        *pcbReturned = sizeof(GUID);
    return S_OK;
}

HRESULT StreamPin::QuerySupported(REFGUID guidPropSet, DWORD dwPropID, DWORD* pTypeSupport) {
    if (!(guidPropSet == AMPROPSETID_Pin))
        return E_PROP_SET_UNSUPPORTED;
    if (dwPropID != AMPROPERTY_PIN_CATEGORY)
        return E_PROP_ID_UNSUPPORTED;
    if (pTypeSupport)
        *pTypeSupport = KSPROPERTY_SUPPORT_GET;
    return S_OK;
}

HRESULT StreamPin::SetFormat(AM_MEDIA_TYPE* pmt) {
    if (!pmt)
        return E_POINTER;
    std::lock_guard lock(TopologyMutex());
    if (!m_host)
        return E_UNEXPECTED;
    return m_host->SetPinFormat(*this, *pmt);
}

HRESULT StreamPin::GetFormat(AM_MEDIA_TYPE** ppmt) {
    if (!ppmt)
        return E_POINTER;
    *ppmt = nullptr;
    std::lock_guard lock(TopologyMutex());
    if (!m_host)
        return E_UNEXPECTED;
    AM_MEDIA_TYPE mt;
    const HRESULT hr = m_host->PinFormat(*this, &mt);
    if (FAILED(hr))
        return hr;
    auto* out = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!out) {
        FreeMediaType(mt);
        return E_OUTOFMEMORY;
    }
    new (out) AM_MEDIA_TYPE(mt); // the format block moves into the caller's record
    *ppmt = out;
    return S_OK;
}

HRESULT StreamPin::GetNumberOfCapabilities(int* piCount, int* piSize) {
    if (!piCount || !piSize)
        return E_POINTER;
    std::lock_guard lock(TopologyMutex());
    // A single capability exists only when the host reports a positive native frame time for this
    // pin.
    if (!m_host || m_host->NativeFrameTime(*this) <= 0)
        return E_NOTIMPL;
    *piCount = 1;
    *piSize = static_cast<int>(sizeof(VIDEO_STREAM_CONFIG_CAPS));
    return S_OK;
}

HRESULT StreamPin::GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) {
    if (!ppmt || !pSCC)
        return E_POINTER;
    *ppmt = nullptr;
    REFERENCE_TIME native = 0;
    {
        std::lock_guard lock(TopologyMutex());
        native = m_host ? m_host->NativeFrameTime(*this) : 0;
    }
    if (native <= 0)
        return E_NOTIMPL;
    if (iIndex != 0)
        return S_FALSE;
    const HRESULT hr = GetFormat(ppmt);
    if (FAILED(hr))
        return hr;
    // The sizes come from the current format; the height is made positive because a negative
    // biHeight only marks a top-down image.
    VIDEO_STREAM_CONFIG_CAPS caps{};
    caps.guid = FORMAT_VideoInfo;
    if ((*ppmt)->formattype == FORMAT_VideoInfo && (*ppmt)->pbFormat &&
        (*ppmt)->cbFormat >= sizeof(VIDEOINFOHEADER)) {
        const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>((*ppmt)->pbFormat);
        const LONG height =
            vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
        caps.InputSize = caps.MinOutputSize = caps.MaxOutputSize = {vih->bmiHeader.biWidth, height};
    }
    // Frame intervals run from the native one up to UNITS, one second in 100-nanosecond units.
    caps.MinFrameInterval = native;
    caps.MaxFrameInterval = UNITS;
    std::memcpy(pSCC, &caps, sizeof caps);
    return S_OK;
}

// Raised through CountDropped by the leaky queue's overruns; the not-dropped count grows with each
// frame Deliver lets pass.
HRESULT StreamPin::GetNumDropped(LONG* plDropped) {
    if (!plDropped)
        return E_POINTER;
    *plDropped = m_dropped;
    return S_OK;
}

HRESULT StreamPin::GetNumNotDropped(LONG* plNotDropped) {
    if (!plNotDropped)
        return E_POINTER;
    *plNotDropped = m_notDropped;
    return S_OK;
}
