#pragma once

// The filter graph, the capture graph builder, running and stopping, graph events, the
// renderer's window, and the AVI multiplexer's and file writer's settings.
//
// Threads: every call returns on the calling thread (the user-interface thread for the
// engine); streaming runs on the layer's own threads, which never call back into the caller
// except by posting the event notification message (SetNotifyWindow).

#include "platform/media/api/FilterInterfaces.h"

struct IFileSinkFilter;

using OAHWND = LONG_PTR; // a window handle (X window id) as the renderer's calls pass it
using OAEVENT = LONG_PTR;

constexpr LONG OATRUE = -1;
constexpr LONG OAFALSE = 0;

// Window styles given to the renderer's window.
constexpr LONG WS_CHILD = 0x40000000;
constexpr LONG WS_VISIBLE = 0x10000000;
constexpr LONG WS_CLIPSIBLINGS = 0x04000000;
constexpr LONG WS_CLIPCHILDREN = 0x02000000;

inline constexpr IID IID_IFilterGraph{
    0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IGraphBuilder{
    0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_ICaptureGraphBuilder{
    0xBF87B6E0, 0x8C27, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr IID IID_IMediaControl{
    0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaEvent{
    0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaEventEx{
    0x56A868C0, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IVideoWindow{
    0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IConfigAviMux{
    0x5ACD6AA0, 0xF482, 0x11CE, {0x8B, 0x67, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6}};
inline constexpr IID IID_IFileSinkFilter{
    0xA2104830, 0x7C70, 0x11CF, {0x8B, 0xCE, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6}};

struct IFilterGraph : IUnknown {
    static constexpr const IID& iid = IID_IFilterGraph;

    // Adds the filter (the graph takes a reference); pName may be null. VFW_E_NOT_STOPPED
    // while the graph runs.
    virtual HRESULT AddFilter(IBaseFilter* pFilter, LPCWSTR pName) = 0;
    // Removes the filter, breaking its connections first, and releases the graph's reference.
    virtual HRESULT RemoveFilter(IBaseFilter* pFilter) = 0;
    virtual HRESULT EnumFilters(IEnumFilters** ppEnum) = 0;
    // Connects output pin ppinOut to input pin ppinIn (both of filters in this graph).
    virtual HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) = 0;
    // Breaks one end of a connection (call it for both pins). S_FALSE when not connected.
    virtual HRESULT Disconnect(IPin* ppin) = 0;

protected:
    ~IFilterGraph() = default;
};

struct IGraphBuilder : IFilterGraph {
    static constexpr const IID& iid = IID_IGraphBuilder;
    using Base = IFilterGraph;

    // Connects the two pins (no intermediate filters are ever inserted by this layer).
    virtual HRESULT Connect(IPin* ppinOut, IPin* ppinIn) = 0;

protected:
    ~IGraphBuilder() = default;
};

// The first-generation capture graph builder. Every search starts from a filter and, when a
// category is given, from that filter's output pin of the category.
struct ICaptureGraphBuilder : IUnknown {
    static constexpr const IID& iid = IID_ICaptureGraphBuilder;

    virtual HRESULT SetFiltergraph(IGraphBuilder* pfg) = 0;
    // The graph given to SetFiltergraph, referenced; E_UNEXPECTED when none.
    virtual HRESULT GetFiltergraph(IGraphBuilder** ppfg) = 0;
    // For *pType == MEDIASUBTYPE_Avi: creates the AVI multiplexer and its file writer for the
    // file, adds both to the graph, connects them, and returns both referenced (either out
    // pointer may be null). The file is opened when the graph runs. MEDIASUBTYPE_MatroskaFfv1
    // and MEDIASUBTYPE_Mp4H264 make the multiplexer of those files instead (it answers
    // IConfigAviMux all the same).
    virtual HRESULT SetOutputFileName(const GUID* pType, LPCOLESTR lpwstrFile, IBaseFilter** ppf,
                                      IFileSinkFilter** ppSink) = 0;
    // Looks for interface riid: on the filter's output pin of category *pCategory (when a
    // category is given), on the filter itself, then downstream of that pin, then upstream of
    // the filter (nearest first). S_OK and a referenced pointer, or E_NOINTERFACE /
    // E_FAIL (no such pin) and null.
    virtual HRESULT FindInterface(const GUID* pCategory, IBaseFilter* pf, REFIID riid,
                                  void** ppint) = 0;
    // Connects the source's output pin of category *pCategory through the compressor (may be
    // null) into the renderer. Without a renderer, a video renderer is created and added.
    // PIN_CATEGORY_PREVIEW on a filter without a preview pin renders from the capture pin and
    // answers VFW_S_NOPREVIEWPIN.
    virtual HRESULT RenderStream(const GUID* pCategory, IUnknown* pSource,
                                 IBaseFilter* pfCompressor, IBaseFilter* pfRenderer) = 0;
    // Starts and stops the output pins of category *pCategory, of pFilter or of every filter
    // in the graph (pFilter null). pstart: null = at once, MAX_TIME = never, a time in between
    // is taken as "at once". pstop: null = at once, MAX_TIME = never; a time in between is
    // stream time counted from the start: the pin delivers that much of its stream (frames
    // by the pin's frame time, sound by its samples), then ends its stream downstream and
    // holds back, so a recording holds exactly that much whenever the graph is stopped
    // afterwards. A pin held back drops its frames. E_FAIL when no pin of the category
    // supports stream control.
    virtual HRESULT ControlStream(const GUID* pCategory, IBaseFilter* pFilter,
                                  REFERENCE_TIME* pstart, REFERENCE_TIME* pstop, WORD wStartCookie,
                                  WORD wStopCookie) = 0;

protected:
    ~ICaptureGraphBuilder() = default;
};

enum OAFilterState { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

struct IMediaControl : IUnknown {
    static constexpr const IID& iid = IID_IMediaControl;

    // Run and Pause build the streams of the connected filters when the graph is stopped. A
    // file writer that cannot open its file fails them with the file's status (for instance
    // E_ACCESSDENIED, STATUS_PATH_NOT_FOUND); the graph is then stopped again.
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    // Stops the graph. A recording is drained first (end of stream through the multiplexer),
    // so the file is complete when Stop returns. S_OK once stopped, also when the writer
    // failed earlier (that failure was reported as EC_ERRORABORT).
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG msTimeout, OAFilterState* pfs) = 0;

protected:
    ~IMediaControl() = default;
};

// Graph event codes.
constexpr LONG EC_COMPLETE = 0x01;
constexpr LONG EC_USERABORT = 0x02;
// EC_ERRORABORT: param1 the status (a writer that failed, for example); param2, when not 0,
// points to the cause as UTF-8 text (the failing element and GStreamer's message, or the
// system's text of a failed write), valid until the next GetEvent on the graph.
constexpr LONG EC_ERRORABORT = 0x03;

struct IMediaEvent : IUnknown {
    static constexpr const IID& iid = IID_IMediaEvent;

    // The next queued event, waiting up to msTimeout ms (0: do not wait); E_ABORT when none
    // arrived in time.
    virtual HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2,
                             LONG msTimeout) = 0;
    virtual HRESULT FreeEventParams(LONG lEventCode, LONG_PTR lParam1, LONG_PTR lParam2) = 0;

protected:
    ~IMediaEvent() = default;
};

struct IMediaEventEx : IMediaEvent {
    static constexpr const IID& iid = IID_IMediaEventEx;
    using Base = IMediaEvent;

    // While hwnd is set, each queued event posts message lMsg (wParam 0, lParam
    // lInstanceData) to that window; 0 turns the notification off.
    virtual HRESULT SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) = 0;

protected:
    ~IMediaEventEx() = default;
};

// The video renderer's window: a child of the owner window showing the latest frame.
// User-interface thread only.
struct IVideoWindow : IUnknown {
    static constexpr const IID& iid = IID_IVideoWindow;

    // Makes the picture a child of `owner` (0: no owner, the picture is hidden).
    virtual HRESULT put_Owner(OAHWND owner) = 0;
    virtual HRESULT get_Owner(OAHWND* owner) = 0;
    // Mouse and key messages on the picture go to `drain` (0: nowhere).
    virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
    virtual HRESULT get_MessageDrain(OAHWND* drain) = 0;
    virtual HRESULT put_WindowStyle(LONG style) = 0;
    virtual HRESULT get_WindowStyle(LONG* style) = 0;
    // In the owner's client pixels.
    virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
    // OATRUE or OAFALSE.
    virtual HRESULT put_Visible(LONG visible) = 0;
    virtual HRESULT get_Visible(LONG* visible) = 0;

protected:
    ~IVideoWindow() = default;
};

struct IConfigAviMux : IUnknown {
    static constexpr const IID& iid = IID_IConfigAviMux;

    // iStream: index of the multiplexer's input (in connection order) whose clock the file
    // follows; -1 for none. E_INVALIDARG beyond the connected inputs once the graph runs.
    virtual HRESULT SetMasterStream(LONG iStream) = 0;
    virtual HRESULT GetMasterStream(LONG* pStream) = 0;
    // TRUE: write the legacy index as well, so older players can seek.
    virtual HRESULT SetOutputCompatibilityIndex(BOOL fOldIndex) = 0;
    virtual HRESULT GetOutputCompatibilityIndex(BOOL* pfOldIndex) = 0;

protected:
    ~IConfigAviMux() = default;
};

struct IFileSinkFilter : IUnknown {
    static constexpr const IID& iid = IID_IFileSinkFilter;

    // The file the writer writes (UTF-16); pmt may be null. VFW_E_NOT_STOPPED while running.
    virtual HRESULT SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) = 0;
    // A task-memory copy of the name (CoTaskMemFree); pmt may be null.
    virtual HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) = 0;

protected:
    ~IFileSinkFilter() = default;
};
