#include "tuner/engine/CaptureEngine.h"

#include "common/SettingsLayout.h"
#include "common/TunerCommand.h"
#include "platform/store/Registry.h"
#include "tuner/engine/CrossbarRouter.h"
#include "tuner/engine/EngineTexts.h"
#include "tuner/engine/ProcAmpScaling.h"
#include "tuner/engine/ScanWorker.h"

#include <cstdio>
#include <cstring>
#include <utility>

std::atomic<LONG> g_scanStop{0};
std::atomic<LONG> g_scanBand{0};
std::atomic<HWND> g_scanTarget{0};

namespace {

// Fixed options the profile read sets: 14.99 frames per second, the audio stream (1) as the
// AVI master stream, sound captured.
constexpr double kFrameRate = 14.99;
constexpr int kMasterStream = 1;

// Inputs and the crossbar pins and routes that carry them.
constexpr int kSourceAntenna = 0;
constexpr int kSourceCable = 1;
constexpr int kSourceComposite = 2;
constexpr int kSourceSVideo = 3;
constexpr LONG kCrossbarOutput = 0;
constexpr LONG kTunerConnectorType = 1; // "Video Tuner"

constexpr LONG CrossbarPinFor(int source) {
    switch (source) {
    case kSourceAntenna:
    case kSourceCable:
        return 1;
    case kSourceComposite:
        return 2;
    case kSourceSVideo:
        return 0;
    default:
        return source;
    }
}

constexpr LONG RouteFor(int source) {
    return source == kSourceAntenna ? 1 : source;
}

// Cable for the cable input (and band), antenna for everything else.
constexpr TunerInputType TunerInputFor(int sourceOrBand) {
    return sourceOrBand == kSourceCable ? TunerInputCable : TunerInputAntenna;
}

HRESULT FindTunerIn(ICaptureGraphBuilder* builder, IBaseFilter* videoCap, IAMTVTuner** tuner) {
    *tuner = nullptr;
    if (builder == nullptr || videoCap == nullptr)
        return E_FAIL;
    const HRESULT hr = builder->FindInterface(&PIN_CATEGORY_CAPTURE, videoCap, IID_IAMTVTuner,
                                              reinterpret_cast<void**>(tuner));
    if (hr != S_OK && *tuner != nullptr) {
        (*tuner)->Release();
        *tuner = nullptr;
    }
    return hr == S_OK && *tuner == nullptr ? E_FAIL : hr;
}

} // namespace

// What one scan works with, referenced for the worker's whole run so that neither a graph
// rebuild nor the engine's destruction can pull them away.
struct CCaptureEngine::ScanJob {
    ICaptureGraphBuilder* builder = nullptr;
    IBaseFilter* videoCap = nullptr;

    ScanJob(ICaptureGraphBuilder* b, IBaseFilter* v) : builder(b), videoCap(v) {
        builder->AddRef();
        videoCap->AddRef();
    }
    ~ScanJob() {
        videoCap->Release();
        builder->Release();
    }
    ScanJob(const ScanJob&) = delete;
    ScanJob& operator=(const ScanJob&) = delete;
};

CCaptureEngine::CCaptureEngine(std::unique_ptr<EngineHost> host, DeviceSet devices)
    : CCaptureGraph(std::move(host), std::move(devices)) {
    m_source = kSourceComposite;
}

CCaptureEngine::~CCaptureEngine() {
    // The worker must be gone before the graph is released; its reports are still handed
    // to their window while we wait.
    if (m_scan) {
        g_scanStop = 1;
        m_scan->Join();
        m_scan.reset();
    }
}

void CCaptureEngine::ReadProfile() {
    // Read wider than the field: a stored path that does not fit is dropped, never cut into
    // the name of some other file.
    char path[4096] = {};
    GetProfileStringA(settings::kProfileSection, settings::kCaptureFile, "", path, sizeof path);
    m_captureFile[0] = '\0';
    m_captureFileUnread = std::strlen(path) >= sizeof m_captureFile;
    if (!m_captureFileUnread)
        std::snprintf(m_captureFile, sizeof m_captureFile, "%s", path);
    m_videoDevice =
        static_cast<int>(GetProfileIntA(settings::kProfileSection, settings::kVideoDevice, 0));
    m_audioDevice =
        static_cast<int>(GetProfileIntA(settings::kProfileSection, settings::kAudioDevice, 0));
    m_frameRate = kFrameRate;
    m_masterStream = kMasterStream;
    m_captureAudio = TRUE;
}

void CCaptureEngine::WriteProfile() {
    char number[16];
    // A stored path that did not fit stays as the user left it, unless a capture has chosen
    // another file since.
    if (!m_captureFileUnread)
        WriteProfileStringA(settings::kProfileSection, settings::kCaptureFile, m_captureFile);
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
    if (m_previewing)
        StopPreview();
    if (m_previewGraphBuilt || m_captureGraphBuilt)
        TearDownGraph();
    FreeGraph();
    BuildGraph();
    BuildPreviewGraph();
    StartPreview();
    SelectTunerInput();
    return true;
}

void CCaptureEngine::SelectTunerInput() {
    if (m_pCrossbar == nullptr || m_inputCount == 0)
        return;
    LONG chosen = 0;
    for (LONG route = 0; route < m_inputCount; ++route) {
        LONG type = 0;
        if (m_pCrossbar->RouteInputType(route, &type) == S_OK && type == kTunerConnectorType) {
            chosen = route;
            break;
        }
    }
    m_pCrossbar->SelectRoute(chosen);
}

bool CCaptureEngine::SetSource(int source) {
    if (m_pBuilder == nullptr)
        return false;
    m_source = source;
    if (m_pVideoCap == nullptr)
        return false;
    IAMCrossbar* crossbar = nullptr;
    const HRESULT hr = m_pBuilder->FindInterface(
        &PIN_CATEGORY_CAPTURE, m_pVideoCap, IID_IAMCrossbar, reinterpret_cast<void**>(&crossbar));
    if (FAILED(hr) || crossbar == nullptr) {
        if (crossbar != nullptr)
            crossbar->Release();
        return false;
    }
    crossbar->Route(kCrossbarOutput, CrossbarPinFor(source));
    crossbar->Release();
    if (m_pCrossbar != nullptr)
        m_pCrossbar->SelectRoute(RouteFor(source));
    return true;
}

HRESULT CCaptureEngine::FindTuner(IAMTVTuner** tuner) {
    return FindTunerIn(m_pBuilder, m_pVideoCap, tuner);
}

bool CCaptureEngine::Tune(int channel) {
    m_channel = channel;
    m_tuned = true;
    const TunerInputType type = TunerInputFor(m_source);
    IAMTVTuner* tuner = nullptr;
    if (FindTuner(&tuner) != S_OK)
        return false;
    // The channel first, then the band: the tuner takes the band from the input type.
    tuner->put_Channel(channel, AMTUNER_SUBCHAN_NO_TUNE, AMTUNER_SUBCHAN_DEFAULT);
    tuner->put_InputType(0, type);
    tuner->Release();
    return true;
}

bool CCaptureEngine::StartScan(HWND target, int band) {
    if (m_scan && !m_scan->Finished())
        return false; // one scan at a time; the running one keeps its band and target
    if (m_scan) {
        m_scan->Join();
        m_scan.reset();
    }
    g_scanTarget = target;
    g_scanBand = band;
    g_scanStop = 0;
    // Without a builder or capture filter the worker ends at once, as it would not find the
    // tuner; it then holds nothing.
    std::shared_ptr<ScanJob> job;
    if (m_pBuilder != nullptr && m_pVideoCap != nullptr)
        job = std::make_shared<ScanJob>(m_pBuilder, m_pVideoCap);
    m_scan = std::make_unique<ScanWorker>(ReportSender(), [job](ScanWorker& worker) {
        worker.EndWith(g_scanTarget, WM_SCAN_ENDED);
        ScanThreadProc(job.get(), worker);
    });
    return true;
}

void CCaptureEngine::StopScan() {
    g_scanStop = 1;
}

bool CCaptureEngine::Scanning() const {
    return m_scan && !m_scan->Finished();
}

UINT CCaptureEngine::ScanThreadProc(ScanJob* job, ScanWorker& worker) {
    IAMTVTuner* tuner = nullptr;
    if (job == nullptr || FindTunerIn(job->builder, job->videoCap, &tuner) != S_OK)
        return 0;
    if (tuner->put_InputType(0, TunerInputFor(g_scanBand)) != S_OK) {
        tuner->Release();
        return 0;
    }
    LONG lowest = 0, highest = -1; // a band that cannot be read is empty
    tuner->ChannelMinMax(&lowest, &highest);
    for (long long channel = lowest; channel <= highest; ++channel) {
        if (g_scanStop == 1)
            break;
        worker.Report(g_scanTarget, WM_SCAN_PROGRESS, static_cast<WPARAM>(channel),
                      ScanRange(lowest, highest));
        LONG found = 0;
        tuner->AutoTune(static_cast<LONG>(channel), &found);
        if (found > 0)
            worker.Report(g_scanTarget, WM_TUNER_COMMAND, TC_CHANNEL_FOUND,
                          static_cast<LPARAM>(channel));
    }
    tuner->Release();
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
    if (m_pVideoCap == nullptr)
        return false;
    IAMVideoProcAmp* amp = nullptr;
    HRESULT hr = m_pVideoCap->QueryInterface(IID_IAMVideoProcAmp, reinterpret_cast<void**>(&amp));
    if (FAILED(hr) || amp == nullptr)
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
    amp->Release();
    return accepted;
}

int CCaptureEngine::GetProcAmp(LONG property) {
    if (m_pVideoCap == nullptr)
        return 0;
    IAMVideoProcAmp* amp = nullptr;
    HRESULT hr = m_pVideoCap->QueryInterface(IID_IAMVideoProcAmp, reinterpret_cast<void**>(&amp));
    if (FAILED(hr) || amp == nullptr)
        return ShowError(enginetext::kNoProcAmp, hr);
    LONG min = 0, max = 0, step = 0, def = 0, caps = 0, value = 0, flags = 0;
    int result = 0;
    if (amp->GetRange(property, &min, &max, &step, &def, &caps) == S_OK &&
        procamp::RangeUsable(min, max) && amp->Get(property, &value, &flags) == S_OK)
        result = procamp::AdjustmentValue(value, min, max);
    amp->Release();
    return result;
}
