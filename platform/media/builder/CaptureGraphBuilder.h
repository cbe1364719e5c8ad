#pragma once

// The capture graph builder over FilterGraph: finds interfaces around a capture filter,
// renders a pin category into a renderer (making the video renderer when none is given),
// makes the AVI multiplexer and file writer, and switches stream control per pin category.
// A preview asked of a filter without a preview pin comes from its capture pin
// (VFW_S_NOPREVIEWPIN) through a smart tee (SmartTee.h): the tee deinterlaces the preview, and
// when the pin already feeds a recording it goes in between and splits the stream.
// User-interface thread; FindInterface also from the channel scan worker.

#include "platform/media/core/ComObject.h"
#include "platform/media/api/GraphInterfaces.h"

#include <memory>
#include <mutex>

class VideoWindowHost;

class CaptureGraphBuilder : public ComObject<ICaptureGraphBuilder> {
public:
    explicit CaptureGraphBuilder(std::shared_ptr<VideoWindowHost> host);

    HRESULT SetFiltergraph(IGraphBuilder* pfg) override;
    HRESULT GetFiltergraph(IGraphBuilder** ppfg) override;
    HRESULT SetOutputFileName(const GUID* pType, LPCOLESTR lpwstrFile, IBaseFilter** ppf,
                              IFileSinkFilter** ppSink) override;
    HRESULT FindInterface(const GUID* pCategory, IBaseFilter* pf, REFIID riid,
                          void** ppint) override;
    HRESULT RenderStream(const GUID* pCategory, IUnknown* pSource, IBaseFilter* pfCompressor,
                         IBaseFilter* pfRenderer) override;
    HRESULT ControlStream(const GUID* pCategory, IBaseFilter* pFilter, REFERENCE_TIME* pstart,
                          REFERENCE_TIME* pstop, WORD wStartCookie, WORD wStopCookie) override;

private:
    ComPtr<IGraphBuilder> Graph() const;
    // Puts a smart tee behind `capture` (between it and the filter it feeds, if any); the tee's
    // preview pin.
    static ComPtr<IPin> InsertSmartTee(IGraphBuilder* graph, IPin* capture);

    std::shared_ptr<VideoWindowHost> m_host;
    mutable std::mutex m_mutex; // guards m_graph
    ComPtr<IGraphBuilder> m_graph;
};
