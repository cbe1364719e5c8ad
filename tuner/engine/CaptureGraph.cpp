#include "tuner/engine/CaptureGraph.h"

#include "common/TvOptions.h"
#include "tuner/engine/CrossbarRouter.h"
#include "tuner/engine/EngineLog.h"
#include "tuner/engine/EngineTexts.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

using namespace enginetext;

namespace {

// Binds the device at `position` of the enumeration into `filter`. The status is that of the
// binding, or that of the last Next (S_FALSE) when the list ran out first.
HRESULT BindDeviceAt(IEnumMoniker* monikers, int position, ComPtr<IBaseFilter>& filter) {
    filter.Reset();
    monikers->Reset();
    HRESULT hr = S_FALSE;
    ComPtr<IMoniker> moniker;
    ULONG fetched = 0;
    for (int index = 0; (hr = monikers->Next(1, moniker.Put(), &fetched)) == S_OK; ++index) {
        if (index != position)
            continue;
        hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.PutVoid());
        break;
    }
    return hr;
}

// The first input pin of `filter` whose category is analogue video in; null when there is
// none or the pins cannot be enumerated.
ComPtr<IPin> FindAnalogVideoInput(IBaseFilter* filter) {
    ComPtr<IEnumPins> pins;
    if (filter->EnumPins(pins.Put()) != S_OK || !pins)
        return nullptr;
    ComPtr<IPin> pin;
    ULONG fetched = 0;
    while (pins->Next(1, pin.Put(), &fetched) == S_OK) {
        PIN_INFO info{};
        if (pin->QueryPinInfo(&info) != S_OK)
            continue;
        const auto owner = ComPtr<IBaseFilter>::Attach(info.pFilter);
        ComPtr<IKsPropertySet> props;
        if (info.dir != PINDIR_INPUT || pin.As(props) != S_OK)
            continue;
        GUID category{};
        DWORD returned = 0;
        if (props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category,
                       sizeof category, &returned) == S_OK &&
            category == PIN_CATEGORY_ANALOGVIDEOIN)
            return pin;
    }
    return nullptr;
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
    if (m_upstream.m_builder)
        return true;
    return m_devices.CoCreateInstance(CLSID_CaptureGraphBuilder, nullptr, CLSCTX_INPROC,
                                      IID_ICaptureGraphBuilder,
                                      m_upstream.m_builder.PutVoid()) == S_OK &&
           m_upstream.m_builder;
}

bool CCaptureGraph::MakeGraph() {
    if (m_upstream.m_graph)
        return true;
    return m_devices.CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder,
                                      m_upstream.m_graph.PutVoid()) == S_OK &&
           m_upstream.m_graph;
}

HRESULT CCaptureGraph::CreateDeviceEnumerator(ICreateDevEnum** devEnum) {
    return m_devices.CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_ICreateDevEnum, reinterpret_cast<void**>(devEnum));
}

// The device list of one category. *monikers is set only when the answer is exactly S_OK
// (S_FALSE: no device of the category). False when no device enumerator could be created.
bool CCaptureGraph::ListDevices(REFCLSID category, IEnumMoniker** monikers) {
    *monikers = nullptr;
    ComPtr<ICreateDevEnum> devEnum;
    if (CreateDeviceEnumerator(devEnum.Put()) != S_OK || !devEnum)
        return false;
    ComPtr<IEnumMoniker> list;
    if (devEnum->CreateClassEnumerator(category, list.Put(), 0) == S_OK)
        *monikers = list.Detach(); // the caller's reference
    return true;
}

bool CCaptureGraph::BuildGraph() {
    if (!MakeBuilder())
        return ShowError("%s", kNoBuilder);

    // No device enumerator, or no video capture device at all: nothing to show the user.
    ComPtr<IEnumMoniker> monikers;
    if (!ListDevices(CLSID_VideoInputDeviceCategory, monikers.Put()) || !monikers)
        return false;

    UpstreamGraph& up = m_upstream;
    HRESULT hr = BindDeviceAt(monikers.Get(), m_videoDevice, up.m_videoCap);
    monikers.Reset();
    if (!up.m_videoCap)
        return Fail(kNoVideoFilter, hr);
    if (!MakeGraph())
        return Fail(kNoFilterGraph, 0);
    if (up.m_builder->SetFiltergraph(up.m_graph.Get()) != S_OK)
        return Fail(kGraphRefused, 0);
    hr = up.m_graph->AddFilter(up.m_videoCap.Get(), nullptr);
    if (hr != S_OK)
        return Fail(kVideoNotAdded, hr);
    up.m_state = UpstreamGraph::State::Built;
    // The region first: a card's picture size and rate follow its standard.
    PutRegion();

    hr = up.m_builder->FindInterface(&PIN_CATEGORY_CAPTURE, up.m_videoCap.Get(),
                                     IID_IAMStreamConfig, up.m_videoConfig.PutVoid());
    if (hr != S_OK)
        ShowError(kNoVideoConfig, hr);

    // A capture pin that delivers something other than plain video (a stream carrying its own
    // sound) needs no separate audio device.
    bool audioRelevant = true;
    AM_MEDIA_TYPE* format = nullptr;
    if (up.m_videoConfig && up.m_videoConfig->GetFormat(&format) == S_OK && format != nullptr) {
        if (!(format->majortype == MEDIATYPE_Video)) {
            audioRelevant = false;
            m_captureAudio = false;
        }
        DeleteMediaType(format);
    }

    FindCrossbar();
    if (!audioRelevant)
        return true;
    return BuildAudio();
}

void CCaptureGraph::PutRegion() {
    UpstreamGraph& up = m_upstream;
    if (!up.m_builder || !up.m_videoCap)
        return;
    const TvRegion& region = tvoptions::ReadRegion();
    m_regionLines = LinesOf(region.tunerStandard);
    // A card without a tuner or without standards (a digital grabber) has nothing to take.
    ComPtr<IAMTVTuner> tuner;
    if (up.m_builder->FindInterface(&PIN_CATEGORY_CAPTURE, up.m_videoCap.Get(), IID_IAMTVTuner,
                                    tuner.PutVoid()) == S_OK &&
        tuner) {
        const HRESULT hr = tuner->put_CountryCode(region.countryCode);
        if (FAILED(hr))
            qCWarning(lcEngine, "the tuner refuses region %s (country code %ld): 0x%08x",
                      region.code, static_cast<long>(region.countryCode),
                      static_cast<unsigned>(hr));
    }
    ComPtr<IAMAnalogVideoDecoder> decoder;
    if (up.m_builder->FindInterface(&PIN_CATEGORY_CAPTURE, up.m_videoCap.Get(),
                                    IID_IAMAnalogVideoDecoder, decoder.PutVoid()) == S_OK &&
        decoder) {
        // A grabber without a tuner learns the country (the default of its inputs) only here.
        HRESULT hr = decoder->put_CountryCode(region.countryCode);
        if (FAILED(hr) && hr != E_NOTIMPL)
            qCWarning(lcEngine, "the video decoder refuses region %s (country code %ld): 0x%08x",
                      region.code, static_cast<long>(region.countryCode),
                      static_cast<unsigned>(hr));
        const LONG standard = tvoptions::ReadInputStandard(region);
        hr = decoder->put_TVFormat(standard);
        if (FAILED(hr))
            qCWarning(lcEngine, "the video decoder refuses standard 0x%lx: 0x%08x",
                      static_cast<unsigned long>(standard), static_cast<unsigned>(hr));
    }
}

void CCaptureGraph::FindCrossbar() {
    m_upstream.m_crossbar.reset();
    // The capture filter keeps its pin alive while the router searches.
    const ComPtr<IPin> pin = FindAnalogVideoInput(m_upstream.m_videoCap.Get());
    if (!pin)
        return;
    m_upstream.m_crossbar = std::make_unique<CCrossbarRouter>(pin.Get());
    LONG count = 0;
    m_upstream.m_crossbar->RouteCount(&count);
    m_upstream.m_inputCount = count;
}

bool CCaptureGraph::BuildAudio() {
    UpstreamGraph& up = m_upstream;
    ComPtr<IEnumMoniker> monikers;
    if (!ListDevices(CLSID_AudioInputDeviceCategory, monikers.Put())) {
        FreeGraph();
        return false;
    }
    if (!monikers) {
        m_captureAudio = false;
        return true;
    }
    BindDeviceAt(monikers.Get(), m_audioDevice, up.m_audioCap);
    monikers.Reset();
    if (!up.m_audioCap) {
        m_captureAudio = false;
        ShowError("%s", kNoAudioFilter);
        return true;
    }
    HRESULT hr = up.m_graph->AddFilter(up.m_audioCap.Get(), nullptr);
    if (hr != S_OK)
        return Fail(kAudioNotAdded, hr);
    hr = up.m_builder->FindInterface(&PIN_CATEGORY_CAPTURE, up.m_audioCap.Get(),
                                     IID_IAMStreamConfig, up.m_audioConfig.PutVoid());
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
    m_upstream.Free();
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
        qCWarning(lcEngine, "%s (%s)", text.c_str(), cause.c_str());
    if (m_host)
        m_host->ShowError(text.c_str(), cause.c_str());
    return 0;
}
