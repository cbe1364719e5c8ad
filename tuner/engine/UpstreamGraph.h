#pragma once

// The upstream graph of the capture engine: the capture graph builder, the filter graph, the
// video and audio capture filters with their stream configurations, and the crossbar router on
// the video filter's analogue input. It lives from the engine's BuildGraph to its FreeGraph;
// the preview and the recording are built downstream of it and torn down before it goes.
//
// Thread: user-interface thread only. Every interface is held with a reference of its own.

#include "platform/media/api/DeviceInterfaces.h"
#include "tuner/engine/CrossbarRouter.h"

#include <memory>

class UpstreamGraph {
public:
    // Empty: at most the builder exists. Built: the video capture filter is in the filter
    // graph, with the audio capture filter when the card and the machine have one.
    enum class State { Empty, Built };

    State GetState() const { return m_state; }
    ICaptureGraphBuilder* Builder() const { return m_builder.Get(); }
    IGraphBuilder* Graph() const { return m_graph.Get(); }
    IBaseFilter* VideoCapture() const { return m_videoCap.Get(); }
    IBaseFilter* AudioCapture() const { return m_audioCap.Get(); }
    IAMStreamConfig* VideoConfig() const { return m_videoConfig.Get(); }
    IAMStreamConfig* AudioConfig() const { return m_audioConfig.Get(); }
    // The router of the video filter's analogue input; null when it has none.
    CCrossbarRouter* Crossbar() const { return m_crossbar.get(); }
    // The routes the router found (0 without a router).
    int InputCount() const { return m_inputCount; }

private:
    friend class CCaptureGraph;

    // Gives back everything but the builder's place: graph, builder, filters, configurations
    // and router, in that order.
    void Free() {
        m_graph.Reset();
        m_builder.Reset();
        m_videoCap.Reset();
        m_audioCap.Reset();
        m_audioConfig.Reset();
        m_videoConfig.Reset();
        m_crossbar.reset();
        m_state = State::Empty;
    }

    State m_state = State::Empty;
    ComPtr<ICaptureGraphBuilder> m_builder;
    ComPtr<IGraphBuilder> m_graph;
    ComPtr<IBaseFilter> m_videoCap;
    ComPtr<IBaseFilter> m_audioCap;
    ComPtr<IAMStreamConfig> m_audioConfig;
    ComPtr<IAMStreamConfig> m_videoConfig;
    std::unique_ptr<CCrossbarRouter> m_crossbar;
    int m_inputCount = 0;
};
