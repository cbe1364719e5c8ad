#pragma once

// The filter graph half of the capture engine: the upstream graph (builder, filter graph,
// capture filters, their stream configurations and the crossbar router) and the downstream
// shapes (live preview, or AVI capture with preview) with their run and stop control. Each
// part is an object of its own lifetime (UpstreamGraph.h, GraphSessions.h); this class builds,
// runs and tears them down in the order the window sees.
//
// Thread: user-interface thread only.

#include "common/RecordingOptions.h"
#include "platform/media/api/DeviceInterfaces.h"
#include "platform/media/api/DeviceSet.h"
#include "tuner/engine/EngineHost.h"
#include "tuner/engine/GraphSessions.h"
#include "tuner/engine/UpstreamGraph.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CCaptureGraph {
public:
    virtual ~CCaptureGraph();

    CCaptureGraph(const CCaptureGraph&) = delete;
    CCaptureGraph& operator=(const CCaptureGraph&) = delete;

    bool MakeBuilder();
    bool MakeGraph();
    // The upstream half; shows its own errors. The result tells whether it is usable.
    bool BuildGraph();
    void FreeGraph();

    bool BuildPreviewGraph();
    bool StartPreview();
    bool StopPreview();
    // Client pixels of the video window; the renderer's status, 0 when there is none.
    HRESULT SetVideoPosition(LONG left, LONG top, LONG width, LONG height);
    void TearDownGraph();
    void RemoveDownstream(IBaseFilter* filter);

    bool BuildCaptureGraph();
    bool RunCaptureGraph();
    bool StopCaptureGraph();
    // The longest capture file name the engine takes, in bytes: the field of 260 characters
    // with its terminating zero.
    static constexpr std::size_t kMaxCaptureFileChars = 259;

    // The recording's format and frame rate come from the stored options (read here, each
    // time); while it runs the store marks it unfinished, until StopCaptureGraph has ended it.
    // `path` is refused (with a message, false) when longer than 259 characters. With a time
    // limit the capture pins are told to stop after that much stream, so the file holds the
    // limit (to less than a frame) however late the timer tick that ends the capture comes.
    bool StartCapture(const char* path, bool timeLimited, int seconds);
    // Asked on each tick of timer 1. When the video capture pin counts its frames: true once
    // it has delivered the limit's frames, or once the limit has passed on the clock since
    // its first frame and no frame has come for two seconds (a stream that stopped). Without
    // frame counts: true once the limit has passed on the clock since the graph ran.
    bool LimitReached();
    // The time-limit test on the wrapping millisecond counter: unsigned 32-bit differences.
    static constexpr bool LimitPassed(DWORD now, DWORD start, DWORD limitMs) {
        return static_cast<DWORD>(now - start) >= limitMs;
    }
    bool StopCapture();
    // False when no file of that name exists yet (or the path is refused as too long).
    bool SetCaptureFile(const char* path);
    // The capture report: string 154 of the language in use (when it is a safe format, else the
    // program's own) with the captured and dropped frames, under caption string 155.
    void ShowCaptureReport();

    // Reads and discards the graph's queued events; the video window calls it for each
    // WM_USER + 1, the message the graph notifies it with. True when they say that the running
    // capture has failed (its file takes no more: a full disk, a failed write; or its stream
    // stopped), so the capture has to end now; CaptureFailure() gives the status.
    // StopCaptureGraph reads them too, so a failure that came just before the stop is not lost.
    // A preview whose stream stopped is rebuilt here, once; when the rebuilt one stops too (or
    // does not run), the picture's place says so through the host, with the cause, until a
    // preview runs again.
    bool ReadGraphEvents();
    // The failure of the current or last capture, S_OK when there was none; cleared by
    // StartCapture.
    HRESULT CaptureFailure() const { return m_captureFailure; }
    // The cause the graph gave with that failure (GStreamer's message); may be empty.
    const std::string& CaptureFailureCause() const { return m_captureFailureCause; }
    // The one box of a failed capture, in place of the report: what happened (a full disk; a
    // stream that stopped, VFW_E_RUNTIME_ERROR, as the graph that could not run; otherwise the
    // failed write with its status), where the file is, and the frames it holds. An error box
    // whose details carry the cause the graph gave.
    void ShowCaptureFailure();

    // The engine's millisecond clock (a wrapping 32-bit count): timeGetTime unless set; an
    // empty function sets it back.
    using Clock = std::function<DWORD()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // The engine's one error box: printf-style, %x in lower-case hex, the text as long as it
    // comes out. Always 0.
    int ShowError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A printf-style text, as long as it comes out.
    static std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The same box with `cause` in its details (and in the log, EngineLog.h) when it is not
    // empty.
    int ShowErrorWithCause(const std::string& cause, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // State, for the video window and tests.
    bool Previewing() const { return m_preview && m_preview->Running(); }
    bool Capturing() const { return m_recording && m_recording->Running(); }
    bool PreviewGraphBuilt() const { return m_preview != nullptr; }
    bool CaptureGraphBuilt() const { return m_recording != nullptr; }
    const char* CaptureFile() const { return m_captureFile ? m_captureFile->c_str() : ""; }
    // The options of the current or last capture.
    const recording::Options& RecordingOptions() const { return m_recordingOptions; }
    int Dropped() const { return m_dropped; }
    int NotDropped() const { return m_notDropped; }
    // The running or last capture's time limit in milliseconds; 0 without one.
    DWORD TimeLimitMs() const { return m_timeLimitMs.value_or(0); }
    bool TimeLimited() const { return m_timeLimitMs.has_value(); }

    // The parts of the graph: the upstream graph always; the preview and the recording
    // session each only while built (null otherwise).
    const UpstreamGraph& Upstream() const { return m_upstream; }
    const PreviewSession* Preview() const { return m_preview.get(); }
    const RecordingSession* Recording() const { return m_recording.get(); }

    // Options the profile read sets. The devices are positions in their category's list; the
    // audio option is cleared by BuildGraph when the card or the machine has no sound to take.
    int VideoDevice() const { return m_videoDevice; }
    int AudioDevice() const { return m_audioDevice; }
    void SetVideoDevice(int position) { m_videoDevice = position; }
    void SetAudioDevice(int position) { m_audioDevice = position; }
    bool CaptureAudio() const { return m_captureAudio; }
    void SetCaptureAudio(bool on) { m_captureAudio = on; }

protected:
    // `host` stands for the video window; null for an engine without one.
    CCaptureGraph(std::unique_ptr<EngineHost> host, DeviceSet devices);

    // A preview that stops may be rebuilt once again.
    void ResetPreviewRebuild() { m_previewRebuilt = false; }
    // The stored region and input standard (common/TvOptions.h) onto the card: the region's
    // country code on the tuner, the input standard on the capture filter's video decoder,
    // where the card has them. BuildGraph does this before anything is tuned or routed.
    void PutRegion();
    // The line count (525, 625) of the region the graph was built with; 0 before a build.
    int RegionLines() const { return m_regionLines; }
    // Told after the preview has stopped for good (its picture's place says why) or could not
    // run (its box has said why), with the status that stopped it; nothing by default.
    virtual void PreviewLost(HRESULT status) { (void)status; }
    // The system device enumerator of this engine's device set.
    HRESULT CreateDeviceEnumerator(ICreateDevEnum** devEnum);
    // The media objects' factory and the thread's media initialisation.
    DeviceSet& Devices() { return m_devices; }
    // The video window's host; null without one.
    EngineHost* Host() const { return m_host.get(); }
    // How window messages of a scan reach their window; empty without a host.
    MessageSender ReportSender() const { return m_host ? m_host->Sender() : MessageSender(); }

    UpstreamGraph m_upstream;
    int m_regionLines = 0;
    HWND m_hVideoWnd = 0;
    int m_videoDevice = 0;
    int m_audioDevice = 0;
    double m_frameRate = 14.99;
    // The capture file; empty until one is set. No value: the stored name did not fit the
    // field and none has been set since, so the profile keeps the stored one.
    std::optional<std::string> m_captureFile = std::string();
    int m_masterStream = 1;
    bool m_captureAudio = false;

private:
    bool ListDevices(REFCLSID category, IEnumMoniker** monikers);
    void FindCrossbar();
    bool BuildAudio();
    bool Fail(const char* format, HRESULT hr);
    bool FailCapture(const char* text);
    // Has the graph's events reach the video window (WM_USER + 1).
    void ListenToGraph(DownstreamShape& shape);
    // Hides the picture of `shape` and gives back its renderer.
    static void DetachRenderer(DownstreamShape& shape);
    void PreviewStopped(HRESULT status, const std::string& cause);
    // Why the capture graph did not start: the graph's error, else the system's reason the
    // capture file cannot be opened for writing; empty when neither says.
    std::string StartFailureCause();
    // The cause of the first error the graph has queued (GStreamer's message, with the element
    // and its device), reading the queue empty; empty when it holds none.
    std::string GraphErrorCause();
    bool FindVideoWindow(DownstreamShape& shape);
    void AttachRenderer(DownstreamShape& shape, bool drainMessages);
    HRESULT ForceFrameRate(AM_MEDIA_TYPE* format, recording::Rate rate);
    // The frame time a rate asks of the card: 10,000,000 / m_frameRate (667111) for the
    // reduced rate; the card's own (its stream caps' shortest frame time) for the full one.
    REFERENCE_TIME FrameTimeOf(recording::Rate rate);
    void ReadFrameCounts();
    DWORD Now() const;
    // The video capture pin's frame time (100 ns units), 0 when its format does not say.
    REFERENCE_TIME CaptureFrameTime();
    // Runs, or stops, the whole filter graph; the status of the call that failed.
    HRESULT ControlGraph(bool run);

    std::unique_ptr<PreviewSession> m_preview;     // while the preview is built
    std::unique_ptr<RecordingSession> m_recording; // while the capture graph is built
    DeviceSet m_devices;                           // where the engine's media objects come from
    Clock m_clock;                                 // empty: timeGetTime
    // Of the current or last capture: its frame counts, and its time limit with the clock
    // time the limit counts from (the first frame, or the run), the frames the limit holds
    // (0 when the engine cannot count them) and the clock time the count last moved.
    int m_dropped = 0;
    int m_notDropped = 0;
    std::optional<DWORD> m_timeLimitMs;
    DWORD m_captureStart = 0;
    long long m_limitFrames = 0;
    DWORD m_lastFrameAt = 0;
    recording::Options m_recordingOptions; // of the current or last capture
    HRESULT m_captureFailure = S_OK;       // of the current or last capture
    std::string m_captureFailureCause;     // what the graph said of it
    std::optional<RECT> m_videoRect;       // the picture's last position, once given
    // Across previews: a preview that stopped has been rebuilt once since the last start, and
    // the picture's place says the preview stopped.
    bool m_previewRebuilt = false;
    bool m_pictureFailed = false;
    std::unique_ptr<EngineHost> m_host; // the window behind m_hVideoWnd; may be null
};
