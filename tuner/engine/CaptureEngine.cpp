#include "tuner/engine/CaptureEngine.h"

#include "common/SettingsLayout.h"
#include "common/TvOptions.h"
#include "common/TunerCommand.h"
#include "platform/store/Registry.h"
#include "tuner/engine/CrossbarRouter.h"
#include "tuner/engine/EngineTexts.h"
#include "tuner/engine/ProcAmpScaling.h"
#include "tuner/engine/ScanWorker.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Fixed options the profile read sets: 14.99 frames per second, the audio stream (1) as the
// AVI master stream, sound captured.
constexpr double kFrameRate = 14.99;
constexpr int kMasterStream = 1;

// The panel's sources.
constexpr int kSourceAntenna = 0;
constexpr int kSourceCable = 1;
constexpr int kSourceComposite = 2;
constexpr int kSourceSVideo = 3;

// The physical connector that carries a source; 0 for a number that is no source.
constexpr LONG ConnectorFor(int source) {
    switch (source) {
    case kSourceAntenna:
    case kSourceCable:
        return PhysConn_Video_Tuner;
    case kSourceComposite:
        return PhysConn_Video_Composite;
    case kSourceSVideo:
        return PhysConn_Video_SVideo;
    default:
        return 0;
    }
}

// The source a connector carries (the antenna for the tuner), -1 for a connector no source
// names.
constexpr int SourceFor(LONG connector) {
    switch (connector) {
    case PhysConn_Video_Tuner:
        return kSourceAntenna;
    case PhysConn_Video_Composite:
        return kSourceComposite;
    case PhysConn_Video_SVideo:
        return kSourceSVideo;
    default:
        return -1;
    }
}

// The win.ini key choosing which of several inputs of one type a source uses.
const char* InputKeyFor(LONG connector) {
    switch (connector) {
    case PhysConn_Video_Tuner:
        return settings::kTunerInput;
    case PhysConn_Video_Composite:
        return settings::kCompositeInput;
    default:
        return settings::kSVideoInput;
    }
}

// Cable for the cable input (and band), antenna for everything else.
constexpr TunerInputType TunerInputFor(int sourceOrBand) {
    return sourceOrBand == kSourceCable ? TunerInputCable : TunerInputAntenna;
}

HRESULT FindTunerIn(ICaptureGraphBuilder* builder, IBaseFilter* videoCap,
                    ComPtr<IAMTVTuner>& tuner) {
    tuner.Reset();
    if (builder == nullptr || videoCap == nullptr)
        return E_FAIL;
    const HRESULT hr =
        builder->FindInterface(&PIN_CATEGORY_CAPTURE, videoCap, IID_IAMTVTuner, tuner.PutVoid());
    if (hr != S_OK)
        tuner.Reset();
    return hr == S_OK && !tuner ? E_FAIL : hr;
}

} // namespace

// What one scan works with, referenced for the worker's whole run so that neither a graph
// rebuild nor the engine's destruction can pull them away.
struct CCaptureEngine::ScanJob {
    ComPtr<ICaptureGraphBuilder> builder;
    ComPtr<IBaseFilter> videoCap;
};

CCaptureEngine::CCaptureEngine(std::unique_ptr<EngineHost> host, DeviceSet devices)
    : CCaptureGraph(std::move(host), std::move(devices)) {
    m_source = kSourceComposite;
}

CCaptureEngine::~CCaptureEngine() {
    // The worker must be gone before the graph is released; its reports are still handed
    // to their window while we wait.
    if (m_scan) {
        m_scan->RequestStop();
        m_scan->Join();
        m_scan.reset();
    }
}

void CCaptureEngine::ReadProfile() {
    // Read wider than the field: a stored path that does not fit is dropped, never cut into
    // the name of some other file.
    char path[4096] = {};
    GetProfileStringA(settings::kProfileSection, settings::kCaptureFile, "", path, sizeof path);
    m_captureFile.reset();
    if (std::strlen(path) <= kMaxCaptureFileChars)
        m_captureFile = std::string(path);
    m_videoDevice =
        static_cast<int>(GetProfileIntA(settings::kProfileSection, settings::kVideoDevice, 0));
    m_audioDevice =
        static_cast<int>(GetProfileIntA(settings::kProfileSection, settings::kAudioDevice, 0));
    int k = 0;
    for (const LONG connector :
         {PhysConn_Video_Tuner, PhysConn_Video_Composite, PhysConn_Video_SVideo})
        m_inputChoice[k++] = GetProfileIntA(settings::kProfileSection, InputKeyFor(connector), 0);
    m_frameRate = kFrameRate;
    m_masterStream = kMasterStream;
    m_captureAudio = true;
}

void CCaptureEngine::WriteProfile() {
    char number[16];
    // A stored path that did not fit stays as the user left it, unless a capture has chosen
    // another file since.
    if (m_captureFile)
        WriteProfileStringA(settings::kProfileSection, settings::kCaptureFile,
                            m_captureFile->c_str());
    std::snprintf(number, sizeof number, "%d", m_videoDevice);
    WriteProfileStringA(settings::kProfileSection, settings::kVideoDevice, number);
    std::snprintf(number, sizeof number, "%d", m_audioDevice);
    WriteProfileStringA(settings::kProfileSection, settings::kAudioDevice, number);
}

bool CCaptureEngine::Start() {
    Restart();
    return true;
}

bool CCaptureEngine::Restart() {
    ResetPreviewRebuild();
    if (Previewing())
        StopPreview();
    if (PreviewGraphBuilt() || CaptureGraphBuilt())
        TearDownGraph();
    FreeGraph();
    BuildGraph();
    BuildPreviewGraph();
    StartPreview();
    SelectTunerInput();
    return true;
}

void CCaptureEngine::SelectTunerInput() {
    CCrossbarRouter* router = m_upstream.Crossbar();
    const LONG inputs = m_upstream.InputCount();
    if (router == nullptr || inputs == 0)
        return;
    const LONG tuner = RouteFor(kSourceAntenna);
    router->SelectRoute(tuner >= 0 ? tuner : 0);
}

LONG CCaptureEngine::RouteFor(int source) const {
    const LONG connector = ConnectorFor(source);
    CCrossbarRouter* router = m_upstream.Crossbar();
    if (router == nullptr || connector == 0)
        return -1;
    // The stored choice among several inputs of the type; one the card does not have reads as
    // the first.
    const UINT wanted = m_inputChoice[connector == PhysConn_Video_Tuner       ? 0
                                      : connector == PhysConn_Video_Composite ? 1
                                                                              : 2];
    LONG first = -1;
    UINT seen = 0;
    for (LONG route = 0; route < m_upstream.InputCount(); ++route) {
        LONG type = 0;
        if (router->RouteInputType(route, &type) != S_OK || type != connector)
            continue;
        if (seen++ == wanted)
            return route;
        if (first < 0)
            first = route;
    }
    return first;
}

int CCaptureEngine::SourceState(int source) const {
    if (m_upstream.Crossbar() == nullptr || m_upstream.InputCount() == 0)
        return kSourceUnknown;
    return RouteFor(source) >= 0 ? kSourcePresent : kSourceMissing;
}

int CCaptureEngine::FirstSource() const {
    CCrossbarRouter* router = m_upstream.Crossbar();
    for (LONG route = 0; router != nullptr && route < m_upstream.InputCount(); ++route) {
        LONG type = 0;
        if (router->RouteInputType(route, &type) == S_OK && SourceFor(type) >= 0)
            return SourceFor(type);
    }
    return -1;
}

bool CCaptureEngine::SetSource(int source) {
    ICaptureGraphBuilder* builder = m_upstream.Builder();
    if (builder == nullptr)
        return false;
    CCrossbarRouter* router = m_upstream.Crossbar();
    if (m_upstream.VideoCapture() == nullptr || router == nullptr || m_upstream.InputCount() == 0) {
        m_source = source;
        return false;
    }
    const LONG route = RouteFor(source);
    if (route < 0) {
        // The current input stays; the box names the connectors the card does have.
        std::string inputs;
        for (LONG r = 0; r < m_upstream.InputCount(); ++r) {
            char name[64] = {};
            router->RouteInputName(r, name, sizeof name);
            inputs += (r == 0 ? "" : ", ") + std::string(name);
        }
        const char* text = ConnectorFor(source) == PhysConn_Video_Tuner ? enginetext::kNoTunerInput
                           : ConnectorFor(source) == PhysConn_Video_SVideo
                               ? enginetext::kNoSVideoInput
                               : enginetext::kNoCompositeInput;
        ShowErrorWithCause("source " + std::to_string(source) + " has no input on this card (" +
                               inputs + ")",
                           "%s", text);
        return false;
    }
    m_source = source;
    return router->SelectRoute(route) == S_OK;
}

bool CCaptureEngine::ApplyRegion() {
    if (m_upstream.Builder() == nullptr || m_upstream.VideoCapture() == nullptr)
        return false;
    if (LinesOf(tvoptions::ReadRegion().tunerStandard) != RegionLines()) {
        Restart();
        RestoreState();
        return true;
    }
    PutRegion();
    if (m_tuned)
        Tune(m_channel);
    return true;
}

HRESULT CCaptureEngine::FindTuner(IAMTVTuner** tuner) {
    ComPtr<IAMTVTuner> found;
    const HRESULT hr = FindTunerIn(m_upstream.Builder(), m_upstream.VideoCapture(), found);
    *tuner = found.Detach(); // the caller's reference
    return hr;
}

bool CCaptureEngine::Tune(int channel) {
    m_channel = channel;
    m_tuned = true;
    const TunerInputType type = TunerInputFor(m_source);
    ComPtr<IAMTVTuner> tuner;
    if (FindTunerIn(m_upstream.Builder(), m_upstream.VideoCapture(), tuner) != S_OK)
        return false;
    // The channel first, then the band: the tuner takes the band from the input type.
    tuner->put_Channel(channel, AMTUNER_SUBCHAN_NO_TUNE, AMTUNER_SUBCHAN_DEFAULT);
    tuner->put_InputType(0, type);
    return true;
}

bool CCaptureEngine::StartScan(HWND target, int band) {
    if (m_scan && !m_scan->Finished())
        return false; // one scan at a time; the running one keeps its band and target
    if (m_scan) {
        m_scan->Join();
        m_scan.reset();
    }
    // Without a builder or capture filter the worker ends at once, as it would not find the
    // tuner; it then holds nothing.
    std::shared_ptr<const ScanJob> job;
    if (m_upstream.Builder() != nullptr && m_upstream.VideoCapture() != nullptr)
        job = std::make_shared<const ScanJob>(
            ScanJob{m_upstream.Builder(), m_upstream.VideoCapture()});
    m_scan = std::make_unique<ScanWorker>(ReportSender(), ScanWorker::Order{target, band},
                                          [job](ScanWorker& worker) {
                                              worker.EndWith(worker.Target(), WM_SCAN_ENDED);
                                              ScanThreadProc(job.get(), worker);
                                          });
    return true;
}

void CCaptureEngine::StopScan() {
    if (m_scan)
        m_scan->RequestStop();
}

int CCaptureEngine::ScanBand() const {
    return m_scan ? m_scan->Band() : 0;
}

HWND CCaptureEngine::ScanTarget() const {
    return m_scan ? m_scan->Target() : 0;
}

bool CCaptureEngine::Scanning() const {
    return m_scan && !m_scan->Finished();
}

UINT CCaptureEngine::ScanThreadProc(const ScanJob* job, ScanWorker& worker) {
    ComPtr<IAMTVTuner> tuner;
    if (job == nullptr || FindTunerIn(job->builder.Get(), job->videoCap.Get(), tuner) != S_OK)
        return 0;
    if (tuner->put_InputType(0, TunerInputFor(worker.Band())) != S_OK)
        return 0;
    LONG lowest = 0, highest = -1; // a band that cannot be read is empty
    tuner->ChannelMinMax(&lowest, &highest);
    for (long long channel = lowest; channel <= highest; ++channel) {
        if (worker.StopRequested())
            break;
        worker.Report(worker.Target(), WM_SCAN_PROGRESS, static_cast<WPARAM>(channel),
                      ScanRange(lowest, highest));
        LONG found = 0;
        tuner->AutoTune(static_cast<LONG>(channel), &found);
        if (found > 0)
            worker.Report(worker.Target(), WM_TUNER_COMMAND, TC_CHANNEL_FOUND,
                          static_cast<LPARAM>(channel));
    }
    return 0;
}

bool CCaptureEngine::SetBrightness(int value) {
    return SetProcAmp(VideoProcAmp_Brightness, value);
}
bool CCaptureEngine::SetContrast(int value) {
    return SetProcAmp(VideoProcAmp_Contrast, value);
}
bool CCaptureEngine::SetHue(int value) {
    return SetProcAmp(VideoProcAmp_Hue, value);
}
bool CCaptureEngine::SetSaturation(int value) {
    return SetProcAmp(VideoProcAmp_Saturation, value);
}
int CCaptureEngine::GetBrightness() {
    return GetProcAmp(VideoProcAmp_Brightness);
}
int CCaptureEngine::GetContrast() {
    return GetProcAmp(VideoProcAmp_Contrast);
}
int CCaptureEngine::GetHue() {
    return GetProcAmp(VideoProcAmp_Hue);
}
int CCaptureEngine::GetSaturation() {
    return GetProcAmp(VideoProcAmp_Saturation);
}

// The device's range is asked afresh on every call. A property whose range cannot be read
// (or is inverted) is unsupported: the call fails and sets nothing.
bool CCaptureEngine::SetProcAmp(LONG property, int value) {
    const ComPtr<IBaseFilter> videoCap(m_upstream.VideoCapture());
    if (!videoCap)
        return false;
    ComPtr<IAMVideoProcAmp> amp;
    const HRESULT hr = videoCap.As(amp);
    if (FAILED(hr) || !amp)
        return ShowError(enginetext::kNoProcAmp, hr);
    LONG min = 0, max = 0, step = 0, def = 0, caps = 0;
    bool accepted = false;
    if (amp->GetRange(property, &min, &max, &step, &def, &caps) == S_OK &&
        procamp::RangeUsable(min, max)) {
        const LONG device = procamp::DeviceValue(value, min, max, step);
        accepted = amp->Set(property, device, VideoProcAmp_Flags_Manual) == S_OK;
    }
    if (accepted)
        m_pictureValues[property] = value;
    return accepted;
}

int CCaptureEngine::GetProcAmp(LONG property) {
    const ComPtr<IBaseFilter> videoCap(m_upstream.VideoCapture());
    if (!videoCap)
        return 0;
    ComPtr<IAMVideoProcAmp> amp;
    const HRESULT hr = videoCap.As(amp);
    if (FAILED(hr) || !amp)
        return ShowError(enginetext::kNoProcAmp, hr);
    LONG min = 0, max = 0, step = 0, def = 0, caps = 0, value = 0, flags = 0;
    int result = 0;
    if (amp->GetRange(property, &min, &max, &step, &def, &caps) == S_OK &&
        procamp::RangeUsable(min, max) && amp->Get(property, &value, &flags) == S_OK)
        result = procamp::AdjustmentValue(value, min, max);
    return result;
}
