// The downstream half of CCaptureGraph: the preview and capture shapes of the graph, running
// and stopping them, the capture time limit and the capture report. The upstream half is in
// CaptureGraph.cpp.

#include "tuner/engine/CaptureGraph.h"

#include "platform/base/TimeGetTime.h"
#include "tuner/engine/CaptureReport.h"
#include "tuner/engine/EngineLog.h"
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

// The window asks LimitReached on each tick of this timer; StartCapture sets it to 33 ms only for
// a time-limited capture.
constexpr UINT kTimerId = 1;
constexpr UINT kTimerPeriodMs = 33;
constexpr DWORD kMsPerSecond = 1000;
// REFERENCE_TIME counts 100 ns units, so a 30 s limit of 30,000 ms is 300,000,000 units.
constexpr REFERENCE_TIME kUnitsPerMs = 10000;
// A capture pin that has delivered nothing for this long has stopped delivering.
constexpr DWORD kStalledMs = 2000;
// Posted by the graph to m_hVideoWnd for its queued events; the window answers it with
// ReadGraphEvents.
constexpr UINT kGraphNotifyMessage = WM_USER + 1;
// Where AttachRenderer first places the picture, sized to the host's client rectangle, until
// SetVideoPosition gives its place.
constexpr LONG kProvisionalLeft = 10;
constexpr LONG kProvisionalTop = 10;
constexpr LONG kRendererStyle = WS_CHILD;
// The full rate of a card that does not tell its own: NTSC's 29.97 frames a second.
constexpr REFERENCE_TIME kNtscFrameTime = 333667;
// Events read in one go; a graph never queues this many between two notifications.
constexpr int kMaxEventsPerRead = 1000;

// The path as UTF-16 for the file writer. The stored path is the user's text as the
// platform encodes it (UTF-8).
std::u16string WidePath(const char* path) {
    // QString decodes the UTF-8, and its size() counts UTF-16 units, so a character outside the
    // basic plane takes two.
    std::u16string wide;
    const QString text = QString::fromUtf8(path);
    wide.assign(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    return wide;
}

// Any stat failure counts as absent, a path that cannot be reached included.
bool FileExists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0;
}

} // namespace

// Returns true at once when a preview is already built, even if it is not running. It refuses
// while either shape runs, without a video capture filter, or when audio is asked for but no audio
// capture filter exists. A built capture graph is torn down first, since only one downstream shape
// is held at a time.
bool CCaptureGraph::BuildPreviewGraph() {
    if (m_preview)
        return true;
    const UpstreamGraph& up = m_upstream;
    if (Capturing() || Previewing() || !up.m_videoCap || (!up.m_audioCap && m_captureAudio))
        return false;
    if (m_recording)
        TearDownGraph();

    auto preview = std::make_unique<PreviewSession>();
    // A null sink lets the builder pick the renderer. VFW_S_NOPREVIEWPIN means the picture was
    // rendered from the capture pin, so FindVideoWindow must search there; any other failure only
    // shows a box and the build goes on.
    const HRESULT hr =
        up.m_builder->RenderStream(&PIN_CATEGORY_PREVIEW, up.m_videoCap.Get(), nullptr, nullptr);
    if (hr == VFW_S_NOPREVIEWPIN)
        preview->m_rendererPin = DownstreamShape::RendererPin::Capture;
    else if (hr != S_OK)
        ShowError("%s", kPreviewNotRendered);

    if (FindVideoWindow(*preview)) {
        AttachRenderer(*preview, true);
        // m_videoRect holds width and height in its right and bottom fields (see
        // SetVideoPosition), so they are handed back as a size.
        if (m_videoRect)
            preview->m_videoWindow->SetWindowPosition(m_videoRect->left, m_videoRect->top,
                                                      m_videoRect->right, m_videoRect->bottom);
    } else {
        ShowError("%s", kPreviewNoRenderer);
    }
    // A stream that stops tells the window, which has the preview rebuilt (ReadGraphEvents).
    ListenToGraph(*preview);
    // The preview counts as built from here on: the frame-rate step below only reports its failure
    // and leaves the preview in place.
    m_preview = std::move(preview);

    AM_MEDIA_TYPE* format = nullptr;
    // Only a VIDEOINFOHEADER format is given the stored preview rate; the format block is freed
    // whether or not it was changed.
    if (up.m_videoConfig && up.m_videoConfig->GetFormat(&format) == S_OK && format != nullptr) {
        if (format->formattype == FORMAT_VideoInfo) {
            const HRESULT set = ForceFrameRate(format, recording::ReadStored().previewRate);
            if (set != S_OK)
                ShowError(kPreviewFrameRate, set);
        }
        DeleteMediaType(format);
    }
    return true;
}

bool CCaptureGraph::FindVideoWindow(DownstreamShape& shape) {
    // The renderer is looked for downstream of whichever pin the picture was rendered from.
    const GUID* category = shape.m_rendererPin == DownstreamShape::RendererPin::Capture
                               ? &PIN_CATEGORY_CAPTURE
                               : &PIN_CATEGORY_PREVIEW;
    return m_upstream.m_builder->FindInterface(category, m_upstream.m_videoCap.Get(),
                                               IID_IVideoWindow,
                                               shape.m_videoWindow.PutVoid()) == S_OK &&
           shape.m_videoWindow;
}

// Needs a found renderer. The window becomes its owner, and with drainMessages it also receives
// the renderer's mouse and keyboard messages; the capture shape passes false.
void CCaptureGraph::AttachRenderer(DownstreamShape& shape, bool drainMessages) {
    IVideoWindow* window = shape.m_videoWindow.Get();
    window->put_Owner(static_cast<OAHWND>(m_hVideoWnd));
    if (drainMessages)
        window->put_MessageDrain(static_cast<OAHWND>(m_hVideoWnd));
    window->put_WindowStyle(kRendererStyle);
    const RECT client = m_host ? m_host->ClientRect() : RECT{};
    window->SetWindowPosition(kProvisionalLeft, kProvisionalTop, client.right, client.bottom);
    window->put_Visible(OATRUE);
}

// Unparented and hidden before its release, so the window keeps no picture of a shape that is
// gone.
void CCaptureGraph::DetachRenderer(DownstreamShape& shape) {
    if (!shape.m_videoWindow)
        return;
    shape.m_videoWindow->put_Owner(0);
    shape.m_videoWindow->put_Visible(OAFALSE);
    shape.m_videoWindow.Reset();
}

// Writes the frame time into the format block in place and hands the whole format back; a block
// too small for a VIDEOINFOHEADER is refused with E_FAIL. The caller still owns and frees
// `format`.
HRESULT CCaptureGraph::ForceFrameRate(AM_MEDIA_TYPE* format, recording::Rate rate) {
    if (format->pbFormat == nullptr || format->cbFormat < sizeof(VIDEOINFOHEADER))
        return E_FAIL;
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(format->pbFormat);
    info->AvgTimePerFrame = FrameTimeOf(rate);
    return m_upstream.m_videoConfig->SetFormat(format);
}

// A failed Run is followed by Stop so the graph is not left half-started; the status returned is
// still Run's.
HRESULT CCaptureGraph::ControlGraph(bool run) {
    ComPtr<IMediaControl> control;
    HRESULT hr = m_upstream.m_graph.As(control);
    if (SUCCEEDED(hr)) {
        hr = run ? control->Run() : control->Stop();
        if (run && FAILED(hr))
            control->Stop();
    }
    return hr;
}

// Example: the reduced rate is 10,000,000 / 14.99, truncated to 667111. A request for the full
// rate with no stream configuration also gets this reduced time.
REFERENCE_TIME CCaptureGraph::FrameTimeOf(recording::Rate rate) {
    const auto reduced = static_cast<REFERENCE_TIME>(10000000 / m_frameRate);
    IAMStreamConfig* config = m_upstream.m_videoConfig.Get();
    if (rate != recording::Rate::Full || config == nullptr)
        return reduced;
    // Only the first capability (index 0) is read. A failed count, no capabilities, a caps block
    // of another size, a failed read or a non-positive MinFrameInterval all give NTSC's 333667.
    int count = 0, size = 0;
    if (config->GetNumberOfCapabilities(&count, &size) != S_OK || count < 1 ||
        size != static_cast<int>(sizeof(VIDEO_STREAM_CONFIG_CAPS)))
        return kNtscFrameTime;
    VIDEO_STREAM_CONFIG_CAPS caps{};
    AM_MEDIA_TYPE* type = nullptr;
    const HRESULT hr = config->GetStreamCaps(0, &type, reinterpret_cast<BYTE*>(&caps));
    if (type != nullptr)
        DeleteMediaType(type);
    return hr == S_OK && caps.MinFrameInterval > 0 ? caps.MinFrameInterval : kNtscFrameTime;
}

// False when nothing is built. A failed run shows a box with the first error the graph queued and
// tells PreviewLost. A successful run clears a picture-failure message that PreviewStopped left.
bool CCaptureGraph::StartPreview() {
    if (Previewing())
        return true;
    if (!m_preview)
        return false;
    const HRESULT hr = ControlGraph(true);
    if (FAILED(hr)) {
        ShowErrorWithCause(GraphErrorCause(), kPreviewNotRun, hr);
        PreviewLost(hr);
        return false;
    }
    m_preview->m_state = DownstreamShape::State::Running;
    if (m_pictureFailed && m_host)
        m_host->ShowPictureFailure({});
    m_pictureFailed = false;
    return true;
}

// False when not previewing; a failed stop returns ShowError's 0, leaving the state Running.
bool CCaptureGraph::StopPreview() {
    if (!Previewing())
        return false;
    const HRESULT hr = ControlGraph(false);
    if (FAILED(hr))
        return ShowError(kPreviewNotStopped, hr);
    m_preview->m_state = DownstreamShape::State::Built;
    if (m_host)
        m_host->Invalidate();
    return true;
}

// The position is kept even with no renderer, so a shape built later takes it (BuildPreviewGraph);
// the capture shape is preferred when one is built.
HRESULT CCaptureGraph::SetVideoPosition(LONG left, LONG top, LONG width, LONG height) {
    m_videoRect = RECT{left, top, width, height};
    const DownstreamShape* shape =
        m_recording ? static_cast<const DownstreamShape*>(m_recording.get()) : m_preview.get();
    if (shape == nullptr || shape->VideoWindow() == nullptr)
        return S_OK;
    return shape->VideoWindow()->SetWindowPosition(left, top, width, height);
}

// Releases the session's interfaces, then unhooks every filter below the two capture filters. The
// upstream graph stays, ready for the next shape.
void CCaptureGraph::TearDownGraph() {
    if (m_recording) {
        // The file's writer first, then the picture, the events and the frame counts.
        m_recording->m_sink.Reset();
        m_recording->m_aviMux.Reset();
        m_recording->m_mux.Reset();
        DetachRenderer(*m_recording);
        m_recording->m_events.Reset();
        m_recording->m_droppedFrames.Reset();
        m_recording.reset();
    }
    if (m_preview) {
        DetachRenderer(*m_preview);
        m_preview->m_events.Reset();
        m_preview.reset();
    }
    if (m_upstream.m_videoCap)
        RemoveDownstream(m_upstream.m_videoCap.Get());
    if (m_upstream.m_audioCap)
        RemoveDownstream(m_upstream.m_audioCap.Get());
}

// Depth first: for each pin of `filter` whose peer is an input pin, the peer's own downstream
// filters go first, then both ends are disconnected and the peer's filter is removed. Peers that
// are output pins lie upstream and are left alone. Attach takes over the reference QueryPinInfo
// added to pFilter.
void CCaptureGraph::RemoveDownstream(IBaseFilter* filter) {
    IGraphBuilder* graph = m_upstream.m_graph.Get();
    if (filter == nullptr || graph == nullptr)
        return;
    ComPtr<IEnumPins> pins;
    if (filter->EnumPins(pins.Put()) != S_OK || !pins)
        return;
    ComPtr<IPin> pin;
    ULONG fetched = 0;
    while (pins->Next(1, pin.Put(), &fetched) == S_OK) {
        ComPtr<IPin> other;
        if (pin->ConnectedTo(other.Put()) != S_OK || !other)
            continue;
        PIN_INFO info{};
        if (other->QueryPinInfo(&info) != S_OK)
            break; // a pin that cannot say where it belongs ends the walk
        const auto downstream = ComPtr<IBaseFilter>::Attach(info.pFilter);
        if (info.dir == PINDIR_INPUT) {
            RemoveDownstream(downstream.Get());
            graph->Disconnect(other.Get());
            graph->Disconnect(pin.Get());
            graph->RemoveFilter(downstream.Get());
        }
    }
}

// Same refusals as BuildPreviewGraph, plus an empty capture file name; ShowError's 0 makes that
// false. The container comes from m_recordingOptions, which StartCapture reads just before; a
// direct call uses the last capture's options. AVI is the default.
bool CCaptureGraph::BuildCaptureGraph() {
    if (m_recording)
        return true;
    const UpstreamGraph& up = m_upstream;
    if (Capturing() || Previewing() || !up.m_videoCap || (!up.m_audioCap && m_captureAudio))
        return false;
    if (CaptureFile()[0] == '\0')
        return ShowError("%s", kNoFileName);
    if (m_preview)
        TearDownGraph();

    // Built in place: a failure below tears down what was made so far.
    m_recording = std::make_unique<RecordingSession>();
    RecordingSession& rec = *m_recording;
    const std::u16string wide = WidePath(CaptureFile());
    const GUID* subtype = &MEDIASUBTYPE_Avi;
    if (m_recordingOptions.format == recording::Format::MkvFfv1)
        subtype = &MEDIASUBTYPE_MatroskaFfv1;
    else if (m_recordingOptions.format == recording::Format::Mp4H264)
        subtype = &MEDIASUBTYPE_Mp4H264;
    HRESULT hr =
        up.m_builder->SetOutputFileName(subtype, wide.c_str(), rec.m_mux.Put(), rec.m_sink.Put());
    if (hr != S_OK)
        return FailCapture(kNoAviWriter);

    // Only a mux that offers IConfigAviMux gets the compatibility index and, with audio, master
    // stream m_masterStream; a refused master stream shows a box and the build goes on.
    if (rec.m_mux.As(rec.m_aviMux) == S_OK && rec.m_aviMux) {
        rec.m_aviMux->SetOutputCompatibilityIndex(TRUE);
        if (m_captureAudio && rec.m_aviMux->SetMasterStream(m_masterStream) != S_OK)
            ShowError("%s", kMasterStream);
    }
    // Each rendering failure goes through FailCapture, which tears down the session made so far
    // and returns false.
    if (up.m_builder->RenderStream(&PIN_CATEGORY_CAPTURE, up.m_videoCap.Get(), nullptr,
                                   rec.m_mux.Get()) != S_OK)
        return FailCapture(kVideoNotRendered);
    hr = up.m_builder->RenderStream(&PIN_CATEGORY_PREVIEW, up.m_videoCap.Get(), nullptr, nullptr);
    if (hr == VFW_S_NOPREVIEWPIN)
        rec.m_rendererPin = DownstreamShape::RendererPin::Capture;
    else if (hr != S_OK)
        return FailCapture(kCapturePreviewNotRendered);
    if (m_captureAudio && up.m_builder->RenderStream(&PIN_CATEGORY_CAPTURE, up.m_audioCap.Get(),
                                                     nullptr, rec.m_mux.Get()) != S_OK)
        return FailCapture(kAudioNotRendered);

    // The capture renderer has no message drain (false); a missing renderer only shows a box.
    if (FindVideoWindow(rec))
        AttachRenderer(rec, false);
    else
        ShowError("%s", kCaptureNoRenderer);

    // Starts as E_FAIL, so a missing stream configuration shows the frame-rate box. A format that
    // is not VideoInfo keeps GetFormat's S_OK and stays at the card's rate without a box.
    hr = E_FAIL;
    AM_MEDIA_TYPE* format = nullptr;
    if (up.m_videoConfig) {
        hr = up.m_videoConfig->GetFormat(&format);
        if (hr == S_OK && format != nullptr && format->formattype == FORMAT_VideoInfo)
            hr = ForceFrameRate(format, m_recordingOptions.captureRate);
        if (format != nullptr)
            DeleteMediaType(format);
    }
    if (hr != S_OK)
        ShowError("%s", kCaptureFrameRate);

    ListenToGraph(rec);
    return true;
}

void CCaptureGraph::ListenToGraph(DownstreamShape& shape) {
    // Only once per shape: a shape that already holds its event interface is left as it is.
    if (!shape.m_events && m_upstream.m_graph.As(shape.m_events) == S_OK && shape.m_events)
        shape.m_events->SetNotifyWindow(static_cast<OAHWND>(m_hVideoWnd), kGraphNotifyMessage, 0);
}

// Returns false in every case, so builders can `return FailCapture(...)`.
bool CCaptureGraph::FailCapture(const char* text) {
    ShowError("%s", text);
    TearDownGraph();
    return false;
}

// Resets the frame counts. When the builder takes stream control, the preview starts with no stop
// time, and the capture starts at MAX_TIME, which holds it back. Otherwise the graph is paused,
// then run, with no such hold.
bool CCaptureGraph::RunCaptureGraph() {
    if (Capturing())
        return true;
    if (Previewing())
        StopPreview();
    if (!m_recording)
        return false;
    m_dropped = 0;
    m_notDropped = 0;
    const UpstreamGraph& up = m_upstream;

    // Start the preview at once and hold the capture back until the graph runs, so the file
    // starts with a settled stream.
    REFERENCE_TIME never = MAX_TIME;
    bool streamControl =
        up.m_builder->ControlStream(&PIN_CATEGORY_PREVIEW, nullptr, nullptr, &never, 0, 0) == S_OK;
    if (streamControl)
        streamControl = up.m_builder->ControlStream(&PIN_CATEGORY_CAPTURE, nullptr, &never, nullptr,
                                                    0, 0) == S_OK;

    ComPtr<IMediaControl> control;
    HRESULT hr = up.m_graph.As(control);
    // ShowError returns 0, so this returns false.
    if (FAILED(hr) || !control)
        return ShowError(kNoMediaControl, hr);

    // Without stream control the graph is cued by Pause before Run; a failure at either step stops
    // the graph and shows the graph's error, else the file's system reason.
    hr = streamControl ? control->Run() : control->Pause();
    if (FAILED(hr)) {
        control->Stop();
        return ShowErrorWithCause(StartFailureCause(), kGraphNotStarted, hr);
    }
    if (!streamControl) {
        hr = control->Run();
        if (FAILED(hr)) {
            control->Stop();
            return ShowErrorWithCause(StartFailureCause(), kGraphNotRun, hr);
        }
    } else {
        // The frame counter is looked up only in the stream-controlled case. Without it,
        // m_limitFrames stays 0 and LimitReached goes by the clock alone.
        RecordingSession& rec = *m_recording;
        if (!rec.m_droppedFrames)
            up.m_builder->FindInterface(&PIN_CATEGORY_CAPTURE, up.m_videoCap.Get(),
                                        IID_IAMDroppedFrames, rec.m_droppedFrames.PutVoid());
        // A time-limited capture releases the stream up to the limit: the pins deliver that
        // much stream time, then end their streams and hold back until a tick stops the graph.
        REFERENCE_TIME stop =
            m_timeLimitMs ? static_cast<REFERENCE_TIME>(*m_timeLimitMs) * kUnitsPerMs : MAX_TIME;
        // A null start releases the capture now, with the limit as its stop: 30 s gives
        // 300,000,000 units, while no limit gives MAX_TIME.
        up.m_builder->ControlStream(&PIN_CATEGORY_CAPTURE, nullptr, nullptr, &stop, 0, 0);
        ReadFrameCounts();
    }
    m_recording->m_state = DownstreamShape::State::Running;
    return true;
}

// A count whose call fails keeps its previous value; without a counter nothing changes.
void CCaptureGraph::ReadFrameCounts() {
    IAMDroppedFrames* counts = m_recording ? m_recording->m_droppedFrames.Get() : nullptr;
    if (counts == nullptr)
        return;
    LONG dropped = 0, notDropped = 0;
    if (counts->GetNumDropped(&dropped) == S_OK)
        m_dropped = dropped;
    if (counts->GetNumNotDropped(&notDropped) == S_OK)
        m_notDropped = notDropped;
}

// ReadGraphEvents runs while the state is still Running, so Capturing() holds and a late
// EC_ERRORABORT is recorded as the capture's failure. A failed stop returns ShowError's 0 and
// leaves the capture running and marked unfinished.
bool CCaptureGraph::StopCaptureGraph() {
    if (!Capturing())
        return false;
    const HRESULT hr = ControlGraph(false);
    if (FAILED(hr))
        return ShowError(kGraphNotStopped, hr);
    ReadGraphEvents(); // a failure reported while the capture ran
    m_recording->m_state = DownstreamShape::State::Built;
    recording::ClearUnfinished(); // the file is finished
    if (m_host)
        m_host->Invalidate();
    ReadFrameCounts();
    return true;
}

bool CCaptureGraph::StartCapture(const char* path, bool timeLimited, int seconds) {
    // Refused before anything changes: a longer name would have to be cut into another file's.
    const std::size_t length = path != nullptr ? std::strlen(path) : 0;
    if (length > kMaxCaptureFileChars)
        return ShowError(kPathTooLong, static_cast<int>(length));

    if (Previewing())
        StopPreview();
    if (m_preview)
        TearDownGraph();
    // SetCaptureFile's false for a file that does not exist yet is ignored: the name is stored all
    // the same.
    SetCaptureFile(path != nullptr ? path : "");
    m_recordingOptions = recording::ReadStored();
    // Its result is not checked: without a session RunCaptureGraph returns false and the failure
    // path below restores the preview.
    BuildCaptureGraph();

    // Cleared for every start: the last failure and its cause, and the preview's one rebuild.
    m_captureFailure = S_OK;
    m_captureFailureCause.clear();
    m_previewRebuilt = false;
    m_timeLimitMs.reset();
    m_limitFrames = 0;
    REFERENCE_TIME frameTime = 0;
    if (timeLimited) {
        m_captureStart = Now();
        // Example: 10 seconds give 10,000 ms. The frame time is read after BuildCaptureGraph, so
        // it is the rate ForceFrameRate set.
        m_timeLimitMs = static_cast<DWORD>(seconds) * kMsPerSecond;
        frameTime = CaptureFrameTime();
        if (m_host)
            m_host->SetTimer(kTimerId, kTimerPeriodMs);
    }
    if (m_recording)
        // Before the file is written: a crash from here on leaves it for the next start.
        recording::MarkUnfinished({CaptureFile(), m_recordingOptions.format});
    if (RunCaptureGraph()) {
        if (m_timeLimitMs) {
            // The clock counts from here until the first frame shows in the counts.
            m_captureStart = Now();
            m_lastFrameAt = m_captureStart;
            // The pin stops after the frames that start before the limit is full.
            const REFERENCE_TIME limit = static_cast<REFERENCE_TIME>(*m_timeLimitMs) * kUnitsPerMs;
            // Rounds up, so a frame that starts before the limit counts. Example: 100,000,000
            // units at 333667 gives 299.7, so 300 frames.
            if (m_recording->m_droppedFrames && frameTime > 0)
                m_limitFrames = (limit + frameTime - 1) / frameTime;
        }
        return true;
    }

    // The capture cannot start: bring the picture back instead of leaving the window dark
    // until some later capture succeeds.
    recording::ClearUnfinished();
    // Undoes what the time limit set up, so no tick asks LimitReached about a capture that never
    // ran.
    if (m_timeLimitMs) {
        if (m_host)
            m_host->KillTimer(kTimerId);
        m_timeLimitMs.reset();
    }
    if (BuildPreviewGraph())
        StartPreview();
    return false;
}

bool CCaptureGraph::LimitReached() {
    const DWORD now = Now();
    const DWORD limitMs = m_timeLimitMs.value_or(0);
    // Without a frame limit it goes by the clock from the run; with no limit set at all, limitMs
    // is 0 and the test passes at once.
    if (m_limitFrames <= 0)
        return LimitPassed(now, m_captureStart, limitMs);
    const int before = m_notDropped;
    ReadFrameCounts();
    // Example: the count moves from 0 to 3 at clock 5000, so the limit now counts from 5000, and
    // so does the stall test.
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
    return LimitPassed(now, m_captureStart, limitMs) && LimitPassed(now, m_lastFrameAt, kStalledMs);
}

DWORD CCaptureGraph::Now() const {
    return m_clock ? m_clock() : timeGetTime();
}

// The frame time of the pin's current format; 0 leaves LimitReached on the clock alone.
REFERENCE_TIME CCaptureGraph::CaptureFrameTime() {
    REFERENCE_TIME frameTime = 0;
    AM_MEDIA_TYPE* format = nullptr;
    IAMStreamConfig* config = m_upstream.m_videoConfig.Get();
    if (config != nullptr && config->GetFormat(&format) == S_OK && format != nullptr) {
        if (format->formattype == FORMAT_VideoInfo && format->pbFormat != nullptr &&
            format->cbFormat >= sizeof(VIDEOINFOHEADER))
            frameTime = reinterpret_cast<const VIDEOINFOHEADER*>(format->pbFormat)->AvgTimePerFrame;
        DeleteMediaType(format);
    }
    return frameTime;
}

bool CCaptureGraph::StopCapture() {
    // The timer is killed before the stop, so it is gone even when the stop fails and this returns
    // false. After a stop, BuildPreviewGraph tears the capture session down and puts the preview
    // back.
    if (m_timeLimitMs && m_host)
        m_host->KillTimer(kTimerId);
    if (!StopCaptureGraph())
        return false;
    BuildPreviewGraph();
    StartPreview();
    return true;
}

bool CCaptureGraph::SetCaptureFile(const char* path) {
    // Copied first: the caller may pass the engine's own CaptureFile().
    std::string copy = path != nullptr ? path : "";
    if (copy.size() > kMaxCaptureFileChars)
        return false;
    m_captureFile = std::move(copy);
    if (!FileExists(CaptureFile()))
        return false;
    // A built session's writer is pointed at the new name only when the file exists.
    if (m_recording && m_recording->m_sink) {
        const std::u16string wide = WidePath(CaptureFile());
        m_recording->m_sink->SetFileName(wide.c_str(), nullptr);
    }
    return true;
}

void CCaptureGraph::ShowCaptureReport() {
    if (m_host)
        m_host->ShowReport(capturereport::Text(m_notDropped, m_dropped), capturereport::Caption());
}

bool CCaptureGraph::ReadGraphEvents() {
    ComPtr<IMediaEvent> events;
    if (!m_upstream.m_graph || m_upstream.m_graph.As(events) != S_OK || !events)
        return false;
    bool failed = false;
    HRESULT previewFailure = S_OK;
    std::string previewCause;
    LONG code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    // Drains without waiting (timeout 0). The cause is copied into a std::string before
    // FreeEventParams releases it.
    for (int i = 0; i < kMaxEventsPerRead && events->GetEvent(&code, &param1, &param2, 0) == S_OK;
         ++i) {
        if (code == EC_ERRORABORT) {
            const auto status = static_cast<HRESULT>(param1);
            const char* cause = param2 != 0 ? reinterpret_cast<const char*>(param2) : "";
            // Only the capture's first failure counts, and only it makes this return true; a
            // status that is not a failure becomes E_FAIL, so FAILED holds.
            if (Capturing() && m_captureFailure == S_OK) {
                m_captureFailure = FAILED(status) ? status : E_FAIL;
                m_captureFailureCause = cause;
                failed = true;
            } else if (!Capturing() && Previewing() && previewFailure == S_OK) {
                previewFailure = FAILED(status) ? status : E_FAIL;
                previewCause = cause;
            }
        }
        events->FreeEventParams(code, param1, param2);
    }
    // Handled after the queue is drained, so the rebuild's own events are left for the next read.
    if (FAILED(previewFailure))
        PreviewStopped(previewFailure, previewCause);
    return failed;
}

std::string CCaptureGraph::StartFailureCause() {
    if (std::string cause = GraphErrorCause(); !cause.empty())
        return cause;
    // Else the file, opened as the writer opens it: the system's reason ("Permission denied",
    // "Is a directory", "Read-only file system").
    const int fd = ::open(CaptureFile(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return std::string(CaptureFile()) + ": " + std::strerror(errno);
}

std::string CCaptureGraph::GraphErrorCause() {
    std::string cause;
    ComPtr<IMediaEvent> events;
    if (m_upstream.m_graph && m_upstream.m_graph.As(events) == S_OK && events) {
        LONG code = 0;
        LONG_PTR param1 = 0, param2 = 0;
        // Every queued event is read and freed, so later readers do not see them; only the first
        // EC_ERRORABORT with a cause is kept.
        for (int i = 0;
             i < kMaxEventsPerRead && events->GetEvent(&code, &param1, &param2, 0) == S_OK; ++i) {
            if (code == EC_ERRORABORT && param2 != 0 && cause.empty())
                cause = reinterpret_cast<const char*>(param2);
            events->FreeEventParams(code, param1, param2);
        }
    }
    return cause;
}

void CCaptureGraph::PreviewStopped(HRESULT status, const std::string& cause) {
    // Rebuilt once: a stream that stops again, or a rebuild that does not run, leaves the
    // picture's place saying why. Not on a device that has gone, which the rebuild cannot open.
    const bool retry = !m_previewRebuilt && status != STATUS_DEVICE_GONE;
    m_previewRebuilt = true;
    // Stops the graph before TearDownGraph removes its downstream filters.
    StopPreview();
    if (retry) {
        TearDownGraph();
        if (BuildPreviewGraph() && StartPreview())
            return;
    }
    // The status goes in through kPreviewNotRun's format, with the graph's cause after a blank
    // line; it is logged and shown until StartPreview clears it.
    QString shown =
        QString::fromStdString(FormatText(kPreviewNotRun, static_cast<unsigned>(status)));
    if (!cause.empty())
        shown += "\n\n" + QString::fromUtf8(cause.c_str());
    qCWarning(lcEngine, "%s", qUtf8Printable(shown));
    m_pictureFailed = true;
    if (m_host)
        m_host->ShowPictureFailure(shown);
    PreviewLost(status);
}

void CCaptureGraph::ShowCaptureFailure() {
    std::string what;
    // The disk-full case names only the full disk; a stream that stopped uses the "graph could not
    // run" text, and any other status the failed write.
    if (m_captureFailure == STATUS_DISK_FULL)
        what = kCaptureDiskFull;
    else if (m_captureFailure == VFW_E_RUNTIME_ERROR)
        // The stream itself stopped: neither the file nor the disk is to blame.
        what = FormatText(kGraphNotRun, static_cast<unsigned>(m_captureFailure));
    else
        what = FormatText(kCaptureWriteFailed, static_cast<unsigned>(m_captureFailure));
    // The box carries the file's place and the counts it holds; the cause goes into the box's
    // details and, when there is one, into the log.
    const std::string text =
        FormatText(kCaptureKept, what.c_str(), CaptureFile(), m_notDropped, m_dropped);
    if (!m_captureFailureCause.empty())
        qCWarning(lcEngine, "%s (%s)", text.c_str(), m_captureFailureCause.c_str());
    if (m_host)
        m_host->ShowError(text.c_str(), m_captureFailureCause.c_str());
}
