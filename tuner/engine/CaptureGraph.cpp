#include "tuner/engine/CaptureGraph.h"

#include "tuner/engine/CrossbarRouter.h"
#include "tuner/engine/EngineTexts.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

using namespace enginetext;

namespace {

template <typename T> void ReleaseAndClear(T*& p) {
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

// Binds the device at `position` of the enumeration into *filter. The status is that of the
// binding, or that of the last Next (S_FALSE) when the list ran out first.
HRESULT BindDeviceAt(IEnumMoniker* monikers, int position, IBaseFilter** filter) {
    *filter = nullptr;
    monikers->Reset();
    HRESULT hr = S_FALSE;
    IMoniker* moniker = nullptr;
    ULONG fetched = 0;
    for (int index = 0; (hr = monikers->Next(1, &moniker, &fetched)) == S_OK; ++index) {
        if (index != position) {
            moniker->Release();
            continue;
        }
        hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                   reinterpret_cast<void**>(filter));
        moniker->Release();
        break;
    }
    return hr;
}

// The first input pin of `filter` whose category is analogue video in, referenced; null when
// there is none or the pins cannot be enumerated.
IPin* FindAnalogVideoInput(IBaseFilter* filter) {
    IEnumPins* pins = nullptr;
    if (filter->EnumPins(&pins) != S_OK || pins == nullptr)
        return nullptr;
    IPin* found = nullptr;
    IPin* pin = nullptr;
    ULONG fetched = 0;
    while (found == nullptr && pins->Next(1, &pin, &fetched) == S_OK) {
        PIN_INFO info{};
        if (pin->QueryPinInfo(&info) == S_OK) {
            if (info.dir == PINDIR_INPUT) {
                IKsPropertySet* props = nullptr;
                if (pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&props)) ==
                    S_OK) {
                    GUID category{};
                    DWORD returned = 0;
                    if (props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category,
                                   sizeof category, &returned) == S_OK &&
                        category == PIN_CATEGORY_ANALOGVIDEOIN) {
                        found = pin;
                        found->AddRef();
                    }
                    props->Release();
                }
            }
            if (info.pFilter != nullptr)
                info.pFilter->Release();
        }
        pin->Release();
    }
    pins->Release();
    return found;
}

} // namespace

CCaptureGraph::CCaptureGraph(std::unique_ptr<EngineHost> host, DeviceSet devices)
    : m_devices(std::move(devices)), m_host(std::move(host)) {
    m_devices.CoInitialize(nullptr);
    m_hVideoWnd = m_host ? m_host->Handle() : 0;
}

CCaptureGraph::~CCaptureGraph() {
    TearDownGraph();
    FreeGraph();
    m_devices.CoUninitialize();
}

bool CCaptureGraph::MakeBuilder() {
    if (m_pBuilder != nullptr)
        return true;
    return m_devices.CoCreateInstance(CLSID_CaptureGraphBuilder, nullptr, CLSCTX_INPROC,
                                      IID_ICaptureGraphBuilder,
                                      reinterpret_cast<void**>(&m_pBuilder)) == S_OK &&
           m_pBuilder != nullptr;
}

bool CCaptureGraph::MakeGraph() {
    if (m_pGraph != nullptr)
        return true;
    return m_devices.CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder,
                                      reinterpret_cast<void**>(&m_pGraph)) == S_OK &&
           m_pGraph != nullptr;
}

HRESULT CCaptureGraph::CreateDeviceEnumerator(ICreateDevEnum** devEnum) {
    return m_devices.CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_ICreateDevEnum, reinterpret_cast<void**>(devEnum));
}

// The device list of one category. *monikers is set only when the answer is exactly S_OK
// (S_FALSE: no device of the category). False when no device enumerator could be created.
bool CCaptureGraph::ListDevices(REFCLSID category, IEnumMoniker** monikers) {
    *monikers = nullptr;
    ICreateDevEnum* devEnum = nullptr;
    if (CreateDeviceEnumerator(&devEnum) != S_OK || devEnum == nullptr)
        return false;
    if (devEnum->CreateClassEnumerator(category, monikers, 0) != S_OK)
        ReleaseAndClear(*monikers);
    devEnum->Release();
    return true;
}

bool CCaptureGraph::BuildGraph() {
    if (!MakeBuilder())
        return ShowError("%s", kNoBuilder);

    // No device enumerator, or no video capture device at all: nothing to show the user.
    IEnumMoniker* monikers = nullptr;
    if (!ListDevices(CLSID_VideoInputDeviceCategory, &monikers) || monikers == nullptr)
        return false;

    HRESULT hr = BindDeviceAt(monikers, m_videoDevice, &m_pVideoCap);
    monikers->Release();
    if (m_pVideoCap == nullptr)
        return Fail(kNoVideoFilter, hr);
    if (!MakeGraph())
        return Fail(kNoFilterGraph, 0);
    if (m_pBuilder->SetFiltergraph(m_pGraph) != S_OK)
        return Fail(kGraphRefused, 0);
    hr = m_pGraph->AddFilter(m_pVideoCap, nullptr);
    if (hr != S_OK)
        return Fail(kVideoNotAdded, hr);

    hr = m_pBuilder->FindInterface(&PIN_CATEGORY_CAPTURE, m_pVideoCap, IID_IAMStreamConfig,
                                   reinterpret_cast<void**>(&m_pVideoConfig));
    if (hr != S_OK)
        ShowError(kNoVideoConfig, hr);

    // A capture pin that delivers something other than plain video (a stream carrying its own
    // sound) needs no separate audio device.
    m_audioRelevant = TRUE;
    AM_MEDIA_TYPE* format = nullptr;
    if (m_pVideoConfig != nullptr && m_pVideoConfig->GetFormat(&format) == S_OK &&
        format != nullptr) {
        if (!(format->majortype == MEDIATYPE_Video)) {
            m_audioRelevant = FALSE;
            m_captureAudio = FALSE;
        }
        DeleteMediaType(format);
    }

    FindCrossbar();
    if (!m_audioRelevant)
        return true;
    return BuildAudio();
}

void CCaptureGraph::FindCrossbar() {
    m_pCrossbar = nullptr;
    IPin* pin = FindAnalogVideoInput(m_pVideoCap);
    if (pin == nullptr)
        return;
    m_pCrossbar = new CCrossbarRouter(pin);
    pin->Release(); // the capture filter keeps its pin alive while the router lives
    LONG count = 0;
    m_pCrossbar->RouteCount(&count);
    m_inputCount = count;
}

bool CCaptureGraph::BuildAudio() {
    IEnumMoniker* monikers = nullptr;
    if (!ListDevices(CLSID_AudioInputDeviceCategory, &monikers)) {
        FreeGraph();
        return false;
    }
    if (monikers == nullptr) {
        m_captureAudio = FALSE;
        return true;
    }
    BindDeviceAt(monikers, m_audioDevice, &m_pAudioCap);
    monikers->Release();
    if (m_pAudioCap == nullptr) {
        m_captureAudio = FALSE;
        ShowError("%s", kNoAudioFilter);
        return true;
    }
    HRESULT hr = m_pGraph->AddFilter(m_pAudioCap, nullptr);
    if (hr != S_OK)
        return Fail(kAudioNotAdded, hr);
    hr = m_pBuilder->FindInterface(&PIN_CATEGORY_CAPTURE, m_pAudioCap, IID_IAMStreamConfig,
                                   reinterpret_cast<void**>(&m_pAudioConfig));
    if (hr != S_OK)
        ShowError("%s", kNoAudioConfig);
    return true;
}

bool CCaptureGraph::Fail(const char* format, HRESULT hr) {
    ShowError(format, hr);
    FreeGraph();
    return false;
}

void CCaptureGraph::FreeGraph() {
    ReleaseAndClear(m_pGraph);
    ReleaseAndClear(m_pBuilder);
    ReleaseAndClear(m_pVideoCap);
    ReleaseAndClear(m_pAudioCap);
    ReleaseAndClear(m_pAudioConfig);
    ReleaseAndClear(m_pVideoConfig);
    if (m_pCrossbar != nullptr) {
        delete m_pCrossbar;
        m_pCrossbar = nullptr;
    }
}

namespace {

// `format` with `args`, measured first and then written whole: a long path or a long text of
// the language in use is never cut.
std::string FormatList(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(length));
    }
    return text;
}

} // namespace

std::string CCaptureGraph::FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatList(format, args);
    va_end(args);
    return text;
}

int CCaptureGraph::ShowError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatList(format, args);
    va_end(args);
    if (m_host)
        m_host->ShowError(text.c_str());
    return 0;
}

int CCaptureGraph::ShowErrorWithCause(const std::string& cause, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatList(format, args);
    va_end(args);
    if (!cause.empty())
        std::fprintf(stderr, "vondra: %s (%s)\n", text.c_str(), cause.c_str());
    if (m_host)
        m_host->ShowError(text.c_str(), cause.c_str());
    return 0;
}
