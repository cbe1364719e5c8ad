#pragma once

// The filter graph half of the capture engine: the upstream graph (builder, filter graph,
// capture filters, their stream configurations and the crossbar router) and the downstream
// shapes (live preview, or AVI capture with preview) with their run and stop control.
//
// Thread: user-interface thread only. Every interface pointer below holds one reference of
// its own while set and is released by the operation that tears its part of the graph down.

#include "common/RecordingOptions.h"
#include "platform/media/api/DeviceInterfaces.h"
#include "platform/media/api/DeviceSet.h"
#include "tuner/engine/EngineHost.h"

#include <functional>
#include <memory>
#include <string>

class CCrossbarRouter;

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
    // The same box with `cause` in its details (and on stderr) when it is not empty.
    int ShowErrorWithCause(const std::string& cause, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // State, for the video window and tests.
    bool Previewing() const { return m_previewing != 0; }
    bool Capturing() const { return m_capturing != 0; }
    bool PreviewGraphBuilt() const { return m_previewGraphBuilt != 0; }
    bool CaptureGraphBuilt() const { return m_captureGraphBuilt != 0; }
    const char* CaptureFile() const { return m_captureFile; }
    // The options of the current or last capture.
    const recording::Options& RecordingOptions() const { return m_recordingOptions; }
    int Dropped() const { return m_dropped; }
    int NotDropped() const { return m_notDropped; }

protected:
    // `host` stands for the video window; null for an engine without one.
    CCaptureGraph(std::unique_ptr<EngineHost> host, DeviceSet devices);

    // A preview that stops may be rebuilt once again.
    void ResetPreviewRebuild() { m_previewRebuilt = FALSE; }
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

    IFileSinkFilter* m_pSink = nullptr;
    IConfigAviMux* m_pAviMux = nullptr;
    IVideoWindow* m_pVideoWindow = nullptr;
    IMediaEventEx* m_pMediaEvent = nullptr;
    IAMDroppedFrames* m_pDroppedFrames = nullptr;
    IBaseFilter* m_pMux = nullptr;
    ICaptureGraphBuilder* m_pBuilder = nullptr;
    IGraphBuilder* m_pGraph = nullptr;
    IAMStreamConfig* m_pAudioConfig = nullptr;
    IAMStreamConfig* m_pVideoConfig = nullptr;
    IBaseFilter* m_pVideoCap = nullptr;
    IBaseFilter* m_pAudioCap = nullptr;
    CCrossbarRouter* m_pCrossbar = nullptr;
    HWND m_hVideoWnd = 0;
    int m_videoDevice = 0;
    int m_audioDevice = 0;
    BOOL m_captureGraphBuilt = FALSE;
    BOOL m_previewGraphBuilt = FALSE;
    BOOL m_capturing = FALSE;
    BOOL m_previewing = FALSE;
    BOOL m_audioRelevant = FALSE;
    double m_frameRate = 14.99;
    BOOL m_previewFaked = FALSE;
    int m_inputCount = 0;
    char m_captureFile[260] = {};
    BOOL m_captureFileUnread = FALSE; // the stored file name did not fit; none set since
    int m_masterStream = 1;
    BOOL m_captureAudio = FALSE;
    int m_dropped = 0;
    int m_notDropped = 0;
    DWORD m_captureStart = 0; // clock time the limit counts from: the first frame, or the run
    BOOL m_timeLimited = FALSE;
    DWORD m_timeLimitMs = 0;

private:
    bool ListDevices(REFCLSID category, IEnumMoniker** monikers);
    void FindCrossbar();
    bool BuildAudio();
    bool Fail(const char* format, HRESULT hr);
    bool FailCapture(const char* text);
    // Has the graph's events reach the video window (WM_USER + 1).
    void ListenToGraph();
    void PreviewStopped(HRESULT status, const std::string& cause);
    // Why the capture graph did not start: the graph's error, else the system's reason the
    // capture file cannot be opened for writing; empty when neither says.
    std::string StartFailureCause();
    bool FindVideoWindow();
    void AttachRenderer(bool drainMessages);
    HRESULT ForceFrameRate(AM_MEDIA_TYPE* format, recording::Rate rate);
    // The frame time a rate asks of the card: 10,000,000 / m_frameRate (667111) for the
    // reduced rate; the card's own (its stream caps' shortest frame time) for the full one.
    REFERENCE_TIME FrameTimeOf(recording::Rate rate);
    void ReadFrameCounts();
    DWORD Now() const;
    // The video capture pin's frame time (100 ns units), 0 when its format does not say.
    REFERENCE_TIME CaptureFrameTime();

    DeviceSet m_devices; // where the engine's media objects come from
    Clock m_clock;       // empty: timeGetTime
    // Of the running time-limited capture: the frames the limit holds (0 when the engine
    // cannot count them) and the clock time the count last moved.
    long long m_limitFrames = 0;
    DWORD m_lastFrameAt = 0;
    recording::Options m_recordingOptions; // of the current or last capture
    HRESULT m_captureFailure = S_OK;       // of the current or last capture
    std::string m_captureFailureCause;     // what the graph said of it
    RECT m_videoRect{};                    // the picture's last position, once given
    BOOL m_hasVideoRect = FALSE;
    BOOL m_previewRebuilt = FALSE;      // the preview has been rebuilt once since the last start
    BOOL m_pictureFailed = FALSE;       // the picture's place says the preview stopped
    std::unique_ptr<EngineHost> m_host; // the window behind m_hVideoWnd; may be null
};
