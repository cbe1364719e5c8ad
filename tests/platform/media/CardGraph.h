#pragma once

// A graph on the virtual TV card for the media layer's tests: the upstream half as the engine
// builds it (builder, graph, video and audio capture filters) over a DeviceSet with only the
// card, the card itself for looking at its state, and frame helpers.

#include "platform/media/filters/HeadlessSurface.h"
#include "platform/media/api/Media.h"
#include "platform/media/drivers/virtual/VirtualCard.h"

#include <QImage>

#include <memory>
#include <string>

struct CardGraph {
    CardGraph();

    // Preview into a headless renderer; returns RenderStream's status.
    HRESULT RenderPreview();
    // The preview renderer's surface (after RenderPreview).
    HeadlessSurface* Surface();
    // Waits until the renderer has shown `count` more frames; false on timeout.
    bool WaitFrames(int count);
    // Sets the capture pin's frame time (100 ns units).
    HRESULT SetFrameTime(REFERENCE_TIME frameTime);
    // Capture graph: video and audio into an AVI file, plus the preview.
    HRESULT RenderCapture(const std::string& path);

    std::shared_ptr<VirtualCardDriver> driver;
    DeviceSet devices;
    ComPtr<ICaptureGraphBuilder> builder;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IBaseFilter> video;
    ComPtr<IBaseFilter> audio;
    ComPtr<IBaseFilter> mux;
    ComPtr<IFileSinkFilter> sink;
};

// Bound filter `index` of a category, or null.
ComPtr<IBaseFilter> BindDevice(const DeviceSet& devices, REFCLSID category, int index);
// Mean of the 8-bit grey levels of an image.
double MeanLevel(const QImage& image);
// Mean absolute difference of the grey levels of two images of one size.
double Difference(const QImage& a, const QImage& b);
