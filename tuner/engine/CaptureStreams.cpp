// The downstream half of CCaptureGraph: the preview and capture shapes of the graph, running
// and stopping them, the capture time limit and the capture report. The upstream half is in
// CaptureGraph.cpp.

#include "tuner/engine/CaptureGraph.h"

#include "platform/base/TimeGetTime.h"
#include "tuner/engine/CaptureReport.h"
#include "tuner/engine/EngineTexts.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace enginetext;

namespace {

constexpr UINT kTimerId = 1;
constexpr UINT kTimerPeriodMs = 33;
constexpr DWORD kMsPerSecond = 1000;
constexpr REFERENCE_TIME kUnitsPerMs = 10000;
// A capture pin that has delivered nothing for this long has stopped delivering.
constexpr DWORD kStalledMs = 2000;
constexpr UINT kGraphNotifyMessage = WM_USER + 1;
constexpr LONG kProvisionalLeft = 10;
constexpr LONG kProvisionalTop = 10;
constexpr LONG kRendererStyle = WS_CHILD;
constexpr std::size_t kMaxPathChars = 259;
// The full rate of a card that does not tell its own: NTSC's 29.97 frames a second.
constexpr REFERENCE_TIME kNtscFrameTime = 333667;
// Events read in one go; a graph never queues this many between two notifications.
constexpr int kMaxEventsPerRead = 1000;

template <typename T> void ReleaseAndClear(T*& p) {
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

// The path as UTF-16 for the file writer. The stored path is the user's text as the
// platform encodes it (UTF-8).
std::u16string WidePath(const char* path) {
    std::u16string wide;
    const QString text = QString::fromUtf8(path);
    wide.assign(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    return wide;
}

bool FileExists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0;
}

} // namespace

bool CCaptureGraph::BuildPreviewGraph() {
    if (m_previewGraphBuilt)
        return true;
    if (m_capturing || m_previewing || m_pVideoCap == nullptr ||
        (m_pAudioCap == nullptr && m_captureAudio))
        return false;
    if (m_captureGraphBuilt)
        TearDownGraph();

    const HRESULT hr =
        m_pBuilder->RenderStream(&PIN_CATEGORY_PREVIEW, m_pVideoCap, nullptr, nullptr);
    if (hr == VFW_S_NOPREVIEWPIN)
        m_previewFaked = TRUE;
    else if (hr != S_OK)
        ShowError("%s", kPreviewNotRendered);

    if (FindVideoWindow()) {
        AttachRenderer(true);
        if (m_hasVideoRect)
            m_pVideoWindow->SetWindowPosition(m_videoRect.left, m_videoRect.top, m_videoRect.right,
                                              m_videoRect.bottom);
    } else {
        ShowError("%s", kPreviewNoRenderer);
    }
    // A stream that stops tells the window, which has the preview rebuilt (ReadGraphEvents).
    ListenToGraph();

    AM_MEDIA_TYPE* format = nullptr;
    if (m_pVideoConfig != nullptr && m_pVideoConfig->GetFormat(&format) == S_OK &&
        format != nullptr) {
        if (format->formattype == FORMAT_VideoInfo) {
            const HRESULT set = ForceFrameRate(format, recording::ReadStored().previewRate);
            if (set != S_OK)
                ShowError(kPreviewFrameRate, set);
        }
        DeleteMediaType(format);
    }
    m_previewGraphBuilt = TRUE;
    return true;
}

bool CCaptureGraph::FindVideoWindow() {
    const GUID* category = m_previewFaked ? &PIN_CATEGORY_CAPTURE : &PIN_CATEGORY_PREVIEW;
    return m_pBuilder->FindInterface(category, m_pVideoCap, IID_IVideoWindow,
                                     reinterpret_cast<void**>(&m_pVideoWindow)) == S_OK &&
           m_pVideoWindow != nullptr;
}

void CCaptureGraph::AttachRenderer(bool drainMessages) {
    m_pVideoWindow->put_Owner(static_cast<OAHWND>(m_hVideoWnd));
    if (drainMessages)
        m_pVideoWindow->put_MessageDrain(static_cast<OAHWND>(m_hVideoWnd));
    m_pVideoWindow->put_WindowStyle(kRendererStyle);
    const RECT client = m_host ? m_host->ClientRect() : RECT{};
    m_pVideoWindow->SetWindowPosition(kProvisionalLeft, kProvisionalTop, client.right,
                                      client.bottom);
    m_pVideoWindow->put_Visible(OATRUE);
}

HRESULT CCaptureGraph::ForceFrameRate(AM_MEDIA_TYPE* format, recording::Rate rate) {
    if (format->pbFormat == nullptr || format->cbFormat < sizeof(VIDEOINFOHEADER))
        return E_FAIL;
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(format->pbFormat);
    info->AvgTimePerFrame = FrameTimeOf(rate);
    return m_pVideoConfig->SetFormat(format);
}

REFERENCE_TIME CCaptureGraph::FrameTimeOf(recording::Rate rate) {
    const auto reduced = static_cast<REFERENCE_TIME>(10000000 / m_frameRate);
    if (rate != recording::Rate::Full || m_pVideoConfig == nullptr)
        return reduced;
    int count = 0, size = 0;
    if (m_pVideoConfig->GetNumberOfCapabilities(&count, &size) != S_OK || count < 1 ||
        size != static_cast<int>(sizeof(VIDEO_STREAM_CONFIG_CAPS)))
        return kNtscFrameTime;
    VIDEO_STREAM_CONFIG_CAPS caps{};
    AM_MEDIA_TYPE* type = nullptr;
    const HRESULT hr = m_pVideoConfig->GetStreamCaps(0, &type, reinterpret_cast<BYTE*>(&caps));
    if (type != nullptr)
        DeleteMediaType(type);
    return hr == S_OK && caps.MinFrameInterval > 0 ? caps.MinFrameInterval : kNtscFrameTime;
}

bool CCaptureGraph::StartPreview() {
    if (m_previewing)
        return true;
    if (!m_previewGraphBuilt)
        return false;
    IMediaControl* control = nullptr;
    HRESULT hr = m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    if (SUCCEEDED(hr)) {
        hr = control->Run();
        if (FAILED(hr))
            control->Stop();
        control->Release();
    }
    if (FAILED(hr)) {
        ShowError(kPreviewNotRun, hr);
        PreviewLost(hr);
        return false;
    }
    m_previewing = TRUE;
    if (m_pictureFailed && m_host)
        m_host->ShowPictureFailure({});
    m_pictureFailed = FALSE;
    return true;
}

bool CCaptureGraph::StopPreview() {
    if (!m_previewing)
        return false;
    IMediaControl* control = nullptr;
    HRESULT hr = m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    if (SUCCEEDED(hr)) {
        hr = control->Stop();
        control->Release();
    }
    if (FAILED(hr))
        return ShowError(kPreviewNotStopped, hr);
    m_previewing = FALSE;
    if (m_host)
        m_host->Invalidate();
    return true;
}

HRESULT CCaptureGraph::SetVideoPosition(LONG left, LONG top, LONG width, LONG height) {
    m_videoRect = RECT{left, top, width, height};
    m_hasVideoRect = TRUE;
    if (m_pVideoWindow == nullptr)
        return S_OK;
    return m_pVideoWindow->SetWindowPosition(left, top, width, height);
}

void CCaptureGraph::TearDownGraph() {
    ReleaseAndClear(m_pSink);
    ReleaseAndClear(m_pAviMux);
    ReleaseAndClear(m_pMux);
    if (m_pVideoWindow != nullptr) {
        m_pVideoWindow->put_Owner(0);
        m_pVideoWindow->put_Visible(OAFALSE);
        ReleaseAndClear(m_pVideoWindow);
    }
    ReleaseAndClear(m_pMediaEvent);
    ReleaseAndClear(m_pDroppedFrames);
    if (m_pVideoCap != nullptr)
        RemoveDownstream(m_pVideoCap);
    if (m_pAudioCap != nullptr)
        RemoveDownstream(m_pAudioCap);
    m_captureGraphBuilt = FALSE;
    m_previewGraphBuilt = FALSE;
    m_previewFaked = FALSE;
}

void CCaptureGraph::RemoveDownstream(IBaseFilter* filter) {
    if (filter == nullptr || m_pGraph == nullptr)
        return;
    IEnumPins* pins = nullptr;
    if (filter->EnumPins(&pins) != S_OK || pins == nullptr)
        return;
    IPin* pin = nullptr;
    ULONG fetched = 0;
    while (pins->Next(1, &pin, &fetched) == S_OK) {
        IPin* other = nullptr;
        bool readable = true;
        if (pin->ConnectedTo(&other) == S_OK && other != nullptr) {
            PIN_INFO info{};
            if (other->QueryPinInfo(&info) == S_OK) {
                if (info.dir == PINDIR_INPUT) {
                    RemoveDownstream(info.pFilter);
                    m_pGraph->Disconnect(other);
                    m_pGraph->Disconnect(pin);
                    m_pGraph->RemoveFilter(info.pFilter);
                }
                if (info.pFilter != nullptr)
                    info.pFilter->Release();
            } else {
                readable = false;
            }
            other->Release();
        }
        pin->Release();
        if (!readable)
            break;
    }
    pins->Release();
}

bool CCaptureGraph::BuildCaptureGraph() {
    if (m_captureGraphBuilt)
        return true;
    if (m_capturing || m_previewing || m_pVideoCap == nullptr ||
        (m_pAudioCap == nullptr && m_captureAudio))
        return false;
    if (m_captureFile[0] == '\0')
        return ShowError("%s", kNoFileName);
    if (m_previewGraphBuilt)
        TearDownGraph();

    const std::u16string wide = WidePath(m_captureFile);
    const GUID* subtype = &MEDIASUBTYPE_Avi;
    if (m_recordingOptions.format == recording::Format::MkvFfv1)
        subtype = &MEDIASUBTYPE_MatroskaFfv1;
    else if (m_recordingOptions.format == recording::Format::Mp4H264)
        subtype = &MEDIASUBTYPE_Mp4H264;
    HRESULT hr = m_pBuilder->SetOutputFileName(subtype, wide.c_str(), &m_pMux, &m_pSink);
    if (hr != S_OK)
        return FailCapture(kNoAviWriter);

    if (m_pMux->QueryInterface(IID_IConfigAviMux, reinterpret_cast<void**>(&m_pAviMux)) == S_OK &&
        m_pAviMux != nullptr) {
        m_pAviMux->SetOutputCompatibilityIndex(TRUE);
        if (m_captureAudio && m_pAviMux->SetMasterStream(m_masterStream) != S_OK)
            ShowError("%s", kMasterStream);
    }
    if (m_pBuilder->RenderStream(&PIN_CATEGORY_CAPTURE, m_pVideoCap, nullptr, m_pMux) != S_OK)
        return FailCapture(kVideoNotRendered);
    hr = m_pBuilder->RenderStream(&PIN_CATEGORY_PREVIEW, m_pVideoCap, nullptr, nullptr);
    if (hr == VFW_S_NOPREVIEWPIN)
        m_previewFaked = TRUE;
    else if (hr != S_OK)
        return FailCapture(kCapturePreviewNotRendered);
    if (m_captureAudio &&
        m_pBuilder->RenderStream(&PIN_CATEGORY_CAPTURE, m_pAudioCap, nullptr, m_pMux) != S_OK)
        return FailCapture(kAudioNotRendered);

    if (FindVideoWindow())
        AttachRenderer(false);
    else
        ShowError("%s", kCaptureNoRenderer);

    hr = E_FAIL;
    AM_MEDIA_TYPE* format = nullptr;
    if (m_pVideoConfig != nullptr) {
        hr = m_pVideoConfig->GetFormat(&format);
        if (hr == S_OK && format != nullptr && format->formattype == FORMAT_VideoInfo)
            hr = ForceFrameRate(format, m_recordingOptions.captureRate);
        if (format != nullptr)
            DeleteMediaType(format);
    }
    if (hr != S_OK)
        ShowError("%s", kCaptureFrameRate);

    ListenToGraph();

    m_captureGraphBuilt = TRUE;
    return true;
}

void CCaptureGraph::ListenToGraph() {
    if (m_pMediaEvent == nullptr &&
        m_pGraph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_pMediaEvent)) ==
            S_OK &&
        m_pMediaEvent != nullptr)
        m_pMediaEvent->SetNotifyWindow(static_cast<OAHWND>(m_hVideoWnd), kGraphNotifyMessage, 0);
}

bool CCaptureGraph::FailCapture(const char* text) {
    ShowError("%s", text);
    TearDownGraph();
    return false;
}

bool CCaptureGraph::RunCaptureGraph() {
    if (m_capturing)
        return true;
    if (m_previewing)
        StopPreview();
    if (!m_captureGraphBuilt)
        return false;
    m_dropped = 0;
    m_notDropped = 0;

    // Start the preview at once and hold the capture back until the graph runs, so the file
    // starts with a settled stream.
    REFERENCE_TIME never = MAX_TIME;
    bool streamControl =
        m_pBuilder->ControlStream(&PIN_CATEGORY_PREVIEW, nullptr, nullptr, &never, 0, 0) == S_OK;
    if (streamControl)
        streamControl = m_pBuilder->ControlStream(&PIN_CATEGORY_CAPTURE, nullptr, &never, nullptr,
                                                  0, 0) == S_OK;

    IMediaControl* control = nullptr;
    HRESULT hr = m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    if (FAILED(hr) || control == nullptr)
        return ShowError(kNoMediaControl, hr);

    hr = streamControl ? control->Run() : control->Pause();
    if (FAILED(hr)) {
        control->Stop();
        control->Release();
        return ShowErrorWithCause(StartFailureCause(), kGraphNotStarted, hr);
    }
    if (!streamControl) {
        hr = control->Run();
        if (FAILED(hr)) {
            control->Stop();
            control->Release();
            return ShowErrorWithCause(StartFailureCause(), kGraphNotRun, hr);
        }
    } else {
        if (m_pDroppedFrames == nullptr)
            m_pBuilder->FindInterface(&PIN_CATEGORY_CAPTURE, m_pVideoCap, IID_IAMDroppedFrames,
                                      reinterpret_cast<void**>(&m_pDroppedFrames));
        // A time-limited capture releases the stream up to the limit: the pins deliver that
        // much stream time, then end their streams and hold back until a tick stops the graph.
        REFERENCE_TIME stop =
            m_timeLimited ? static_cast<REFERENCE_TIME>(m_timeLimitMs) * kUnitsPerMs : MAX_TIME;
        m_pBuilder->ControlStream(&PIN_CATEGORY_CAPTURE, nullptr, nullptr, &stop, 0, 0);
        ReadFrameCounts();
    }
    control->Release();
    m_capturing = TRUE;
    return true;
}

void CCaptureGraph::ReadFrameCounts() {
    if (m_pDroppedFrames == nullptr)
        return;
    LONG dropped = 0, notDropped = 0;
    if (m_pDroppedFrames->GetNumDropped(&dropped) == S_OK)
        m_dropped = dropped;
    if (m_pDroppedFrames->GetNumNotDropped(&notDropped) == S_OK)
        m_notDropped = notDropped;
}

bool CCaptureGraph::StopCaptureGraph() {
    if (!m_capturing)
        return false;
    IMediaControl* control = nullptr;
    HRESULT hr = m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    if (SUCCEEDED(hr)) {
        hr = control->Stop();
        control->Release();
    }
    if (FAILED(hr))
        return ShowError(kGraphNotStopped, hr);
    ReadGraphEvents(); // a failure reported while the capture ran
    m_capturing = FALSE;
    recording::ClearUnfinished(); // the file is finished
    if (m_host)
        m_host->Invalidate();
    ReadFrameCounts();
    return true;
}

bool CCaptureGraph::StartCapture(const char* path, bool timeLimited, int seconds) {
    // Refused before anything changes: a longer name would have to be cut into another file's.
    const std::size_t length = path != nullptr ? std::strlen(path) : 0;
    if (length > kMaxPathChars)
        return ShowError(kPathTooLong, static_cast<int>(length));

    if (m_previewing)
        StopPreview();
    if (m_previewGraphBuilt)
        TearDownGraph();
    SetCaptureFile(path != nullptr ? path : "");
    m_recordingOptions = recording::ReadStored();
    BuildCaptureGraph();

    m_captureFailure = S_OK;
    m_captureFailureCause.clear();
    m_previewRebuilt = FALSE;
    m_timeLimited = timeLimited ? TRUE : FALSE;
    m_limitFrames = 0;
    REFERENCE_TIME frameTime = 0;
    if (m_timeLimited) {
        m_captureStart = Now();
        m_timeLimitMs = static_cast<DWORD>(seconds) * kMsPerSecond;
        frameTime = CaptureFrameTime();
        if (m_host)
            m_host->SetTimer(kTimerId, kTimerPeriodMs);
    }
    if (m_captureGraphBuilt)
        // Before the file is written: a crash from here on leaves it for the next start.
        recording::MarkUnfinished({m_captureFile, m_recordingOptions.format});
    if (RunCaptureGraph()) {
        if (m_timeLimited) {
            // The clock counts from here until the first frame shows in the counts.
            m_captureStart = Now();
            m_lastFrameAt = m_captureStart;
            // The pin stops after the frames that start before the limit is full.
            const REFERENCE_TIME limit = static_cast<REFERENCE_TIME>(m_timeLimitMs) * kUnitsPerMs;
            if (m_pDroppedFrames != nullptr && frameTime > 0)
                m_limitFrames = (limit + frameTime - 1) / frameTime;
        }
        return true;
    }

    // The capture cannot start: bring the picture back instead of leaving the window dark
    // until some later capture succeeds.
    recording::ClearUnfinished();
    if (m_timeLimited) {
        if (m_host)
            m_host->KillTimer(kTimerId);
        m_timeLimited = FALSE;
    }
    if (BuildPreviewGraph())
        StartPreview();
    return false;
}

bool CCaptureGraph::LimitReached() {
    const DWORD now = Now();
    if (m_limitFrames <= 0)
        return LimitPassed(now, m_captureStart, m_timeLimitMs);
    const int before = m_notDropped;
    ReadFrameCounts();
    if (m_notDropped != before) {
        // The first frame is on its way into the file: the limit's clock starts now.
        if (before == 0)
            m_captureStart = now;
        m_lastFrameAt = now;
    }
    if (m_notDropped >= m_limitFrames)
        return true;
    // Frames still to come may be waiting behind a slow encoder; only a stream that has
    // stopped ends the capture short of them.
    return LimitPassed(now, m_captureStart, m_timeLimitMs) &&
           LimitPassed(now, m_lastFrameAt, kStalledMs);
}

DWORD CCaptureGraph::Now() const {
    return m_clock ? m_clock() : timeGetTime();
}

REFERENCE_TIME CCaptureGraph::CaptureFrameTime() {
    REFERENCE_TIME frameTime = 0;
    AM_MEDIA_TYPE* format = nullptr;
    if (m_pVideoConfig != nullptr && m_pVideoConfig->GetFormat(&format) == S_OK &&
        format != nullptr) {
        if (format->formattype == FORMAT_VideoInfo && format->pbFormat != nullptr &&
            format->cbFormat >= sizeof(VIDEOINFOHEADER))
            frameTime = reinterpret_cast<const VIDEOINFOHEADER*>(format->pbFormat)->AvgTimePerFrame;
        DeleteMediaType(format);
    }
    return frameTime;
}

bool CCaptureGraph::StopCapture() {
    if (m_timeLimited && m_host)
        m_host->KillTimer(kTimerId);
    if (!StopCaptureGraph())
        return false;
    BuildPreviewGraph();
    StartPreview();
    return true;
}

bool CCaptureGraph::SetCaptureFile(const char* path) {
    // Copied through a string: the caller may pass the engine's own m_captureFile.
    const std::string copy = path != nullptr ? path : "";
    if (copy.size() > kMaxPathChars)
        return false;
    std::snprintf(m_captureFile, sizeof m_captureFile, "%s", copy.c_str());
    m_captureFileUnread = FALSE;
    if (!FileExists(m_captureFile))
        return false;
    if (m_pSink != nullptr) {
        const std::u16string wide = WidePath(m_captureFile);
        m_pSink->SetFileName(wide.c_str(), nullptr);
    }
    return true;
}

void CCaptureGraph::ShowCaptureReport() {
    if (m_host)
        m_host->ShowReport(capturereport::Text(m_notDropped, m_dropped), capturereport::Caption());
}

bool CCaptureGraph::ReadGraphEvents() {
    IMediaEvent* events = nullptr;
    if (m_pGraph == nullptr ||
        m_pGraph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)) != S_OK ||
        events == nullptr)
        return false;
    bool failed = false;
    HRESULT previewFailure = S_OK;
    std::string previewCause;
    LONG code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    for (int i = 0; i < kMaxEventsPerRead && events->GetEvent(&code, &param1, &param2, 0) == S_OK;
         ++i) {
        if (code == EC_ERRORABORT) {
            const auto status = static_cast<HRESULT>(param1);
            const char* cause = param2 != 0 ? reinterpret_cast<const char*>(param2) : "";
            if (m_capturing && m_captureFailure == S_OK) {
                m_captureFailure = FAILED(status) ? status : E_FAIL;
                m_captureFailureCause = cause;
                failed = true;
            } else if (!m_capturing && m_previewing && previewFailure == S_OK) {
                previewFailure = FAILED(status) ? status : E_FAIL;
                previewCause = cause;
            }
        }
        events->FreeEventParams(code, param1, param2);
    }
    events->Release();
    if (FAILED(previewFailure))
        PreviewStopped(previewFailure, previewCause);
    return failed;
}

std::string CCaptureGraph::StartFailureCause() {
    // What the graph said, when a stream failed as it started.
    std::string cause;
    IMediaEvent* events = nullptr;
    if (m_pGraph != nullptr &&
        m_pGraph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)) == S_OK &&
        events != nullptr) {
        LONG code = 0;
        LONG_PTR param1 = 0, param2 = 0;
        for (int i = 0;
             i < kMaxEventsPerRead && events->GetEvent(&code, &param1, &param2, 0) == S_OK; ++i) {
            if (code == EC_ERRORABORT && param2 != 0 && cause.empty())
                cause = reinterpret_cast<const char*>(param2);
            events->FreeEventParams(code, param1, param2);
        }
        events->Release();
    }
    if (!cause.empty())
        return cause;
    // Else the file, opened as the writer opens it: the system's reason ("Permission denied",
    // "Is a directory", "Read-only file system").
    const int fd = ::open(m_captureFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return std::string(m_captureFile) + ": " + std::strerror(errno);
}

void CCaptureGraph::PreviewStopped(HRESULT status, const std::string& cause) {
    // Rebuilt once: a stream that stops again, or a rebuild that does not run, leaves the
    // picture's place saying why. Not on a device that has gone, which the rebuild cannot open.
    const bool retry = !m_previewRebuilt && status != STATUS_DEVICE_GONE;
    m_previewRebuilt = TRUE;
    StopPreview();
    if (retry) {
        TearDownGraph();
        if (BuildPreviewGraph() && StartPreview())
            return;
    }
    QString shown =
        QString::fromStdString(FormatText(kPreviewNotRun, static_cast<unsigned>(status)));
    if (!cause.empty())
        shown += "\n\n" + QString::fromUtf8(cause.c_str());
    m_pictureFailed = TRUE;
    if (m_host)
        m_host->ShowPictureFailure(shown);
    PreviewLost(status);
}

void CCaptureGraph::ShowCaptureFailure() {
    std::string what;
    if (m_captureFailure == STATUS_DISK_FULL)
        what = kCaptureDiskFull;
    else if (m_captureFailure == VFW_E_RUNTIME_ERROR)
        // The stream itself stopped: neither the file nor the disk is to blame.
        what = FormatText(kGraphNotRun, static_cast<unsigned>(m_captureFailure));
    else
        what = FormatText(kCaptureWriteFailed, static_cast<unsigned>(m_captureFailure));
    const std::string text =
        FormatText(kCaptureKept, what.c_str(), m_captureFile, m_notDropped, m_dropped);
    if (m_host)
        m_host->ShowError(text.c_str(), m_captureFailureCause.c_str());
}
