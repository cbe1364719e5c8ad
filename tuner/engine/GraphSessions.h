#pragma once

// The two shapes the engine builds downstream of its upstream graph, one at a time: the live
// preview, and the recording session (an AVI file with the picture beside it). Each object
// exists exactly while its part of the graph is built; the engine deletes it when it tears that
// part down, which gives back every interface it holds.
//
// Thread: user-interface thread only.

#include "platform/media/api/DeviceInterfaces.h"

// What both shapes hold: the picture's renderer and the graph's event queue.
class DownstreamShape {
public:
    // Built: connected downstream of the capture filters, stopped. Running: the graph runs.
    enum class State { Built, Running };
    // Where the picture's renderer hangs: the preview pin, or (a card without one) the
    // capture pin, split for the picture.
    enum class RendererPin { Preview, Capture };

    State GetState() const { return m_state; }
    bool Running() const { return m_state == State::Running; }
    RendererPin PictureFrom() const { return m_rendererPin; }
    // The picture's window; null when the builder found no renderer.
    IVideoWindow* VideoWindow() const { return m_videoWindow.Get(); }

protected:
    DownstreamShape() = default;
    ~DownstreamShape() = default;
    DownstreamShape(const DownstreamShape&) = delete;
    DownstreamShape& operator=(const DownstreamShape&) = delete;

private:
    friend class CCaptureGraph;

    State m_state = State::Built;
    RendererPin m_rendererPin = RendererPin::Preview;
    ComPtr<IVideoWindow> m_videoWindow;
    ComPtr<IMediaEventEx> m_events; // notifies the video window (WM_USER + 1)
};

class PreviewSession : public DownstreamShape {};

class RecordingSession : public DownstreamShape {
public:
    IBaseFilter* Mux() const { return m_mux.Get(); }
    IFileSinkFilter* Sink() const { return m_sink.Get(); }

private:
    friend class CCaptureGraph;

    ComPtr<IBaseFilter> m_mux;
    ComPtr<IFileSinkFilter> m_sink;
    ComPtr<IConfigAviMux> m_aviMux;
    // The video capture pin's frame counts; found when the graph runs with stream control.
    ComPtr<IAMDroppedFrames> m_droppedFrames;
};
