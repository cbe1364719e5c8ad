/*
 * Builds the virtual TV card's capture graph for the media tests and supplies helpers around it.
 * The constructor creates the capture graph builder and the filter graph over a DeviceSet holding
 * only the card, binds the first video and audio input devices and adds both to the graph.
 * RenderPreview or RenderCapture must run before Surface and WaitFrames can find the renderer, and
 * RenderCapture also fills mux and sink. MeanLevel and Difference compare frames by their 8-bit
 * grey levels.
 */
#include "CardGraph.h"

#include "platform/media/filters/VideoRenderer.h"
#include "tests/support/Subprocess.h"
#include "platform/media/builder/SystemBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace std::chrono_literals;

// Walks the category's monikers and binds only the one at position index; null comes back when the
// enumerator cannot be made, the category gives no enumerator, index is negative or past the end,
// or that one binding fails.
ComPtr<IBaseFilter> BindDevice(const DeviceSet& devices, REFCLSID category, int index) {
    ComPtr<ICreateDevEnum> devEnum;
    ComPtr<IEnumMoniker> monikers;
    if (devices.CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC, IID_ICreateDevEnum,
                                 devEnum.PutVoid()) != S_OK ||
        devEnum->CreateClassEnumerator(category, monikers.Put(), 0) != S_OK)
        return nullptr;
    ComPtr<IMoniker> moniker;
    for (int i = 0; monikers->Next(1, moniker.Put(), nullptr) == S_OK; ++i) {
        ComPtr<IBaseFilter> filter;
        if (i == index &&
            moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.PutVoid()) == S_OK)
            return filter;
    }
    return nullptr;
}

CardGraph::CardGraph()
    : driver(std::make_shared<VirtualCardDriver>()), devices(DriverDeviceSet({driver})) {
    EXPECT_EQ(devices.CoInitialize(), S_OK);
    EXPECT_EQ(devices.CoCreateInstance(CLSID_CaptureGraphBuilder, nullptr, CLSCTX_INPROC,
                                       IID_ICaptureGraphBuilder, builder.PutVoid()),
              S_OK);
    EXPECT_EQ(devices.CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder,
                                       graph.PutVoid()),
              S_OK);
    EXPECT_EQ(builder->SetFiltergraph(graph.Get()), S_OK);
    EXPECT_EQ(graph.As(control), S_OK);
    video = BindDevice(devices, CLSID_VideoInputDeviceCategory, 0);
    audio = BindDevice(devices, CLSID_AudioInputDeviceCategory, 0);
    // Failures here are only recorded, and the constructor runs on to the end.
    EXPECT_TRUE(video && audio);
    EXPECT_EQ(graph->AddFilter(video.Get(), nullptr), S_OK);
    EXPECT_EQ(graph->AddFilter(audio.Get(), nullptr), S_OK);
}

HRESULT CardGraph::RenderPreview() {
    return builder->RenderStream(&PIN_CATEGORY_PREVIEW, video.Get(), nullptr, nullptr);
}

// Null unless the preview path's IVideoWindow is a VideoRenderer whose surface is a
// HeadlessSurface.
HeadlessSurface* CardGraph::Surface() {
    ComPtr<IVideoWindow> window;
    if (builder->FindInterface(&PIN_CATEGORY_PREVIEW, video.Get(), IID_IVideoWindow,
                               window.PutVoid()) != S_OK)
        return nullptr;
    auto* renderer = dynamic_cast<VideoRenderer*>(window.Get());
    return renderer ? dynamic_cast<HeadlessSurface*>(renderer->Surface()) : nullptr;
}

bool CardGraph::WaitFrames(int count) {
    HeadlessSurface* surface = Surface();
    if (!surface)
        return false;
    // The target counts from the frames shown so far: with 40 shown and count 5, it waits for 45,
    // for up to 10 seconds.
    const int target = surface->FrameCount() + count;
    return testsupport::WaitUntil([&] { return surface->FrameCount() >= target; }, 10s);
}

HRESULT CardGraph::SetFrameTime(REFERENCE_TIME frameTime) {
    ComPtr<IAMStreamConfig> config;
    HRESULT hr = builder->FindInterface(&PIN_CATEGORY_CAPTURE, video.Get(), IID_IAMStreamConfig,
                                        config.PutVoid());
    if (hr != S_OK)
        return hr;
    AM_MEDIA_TYPE* mt = nullptr;
    hr = config->GetFormat(&mt);
    if (hr != S_OK)
        return hr;
    // Only the frame time of the current format changes, and the format block is read as a
    // VIDEOINFOHEADER; 400000 units of 100 ns make 25 frames a second.
    reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat)->AvgTimePerFrame = frameTime;
    hr = config->SetFormat(mt);
    // The media type from GetFormat is freed whether or not SetFormat succeeded.
    DeleteMediaType(mt);
    return hr;
}

HRESULT CardGraph::RenderCapture(const std::string& path) {
    // Each byte of path becomes one UTF-16 unit.
    const std::u16string file(path.begin(), path.end());
    HRESULT hr = builder->SetOutputFileName(&MEDIASUBTYPE_Avi, file.c_str(), mux.Put(), sink.Put());
    if (hr != S_OK)
        return hr;
    // Video goes into the mux made by SetOutputFileName, then the preview is rendered, then audio
    // goes into the same mux; the first failing step's status is returned.
    hr = builder->RenderStream(&PIN_CATEGORY_CAPTURE, video.Get(), nullptr, mux.Get());
    if (hr != S_OK)
        return hr;
    hr = RenderPreview();
    if (hr != S_OK)
        return hr;
    return builder->RenderStream(&PIN_CATEGORY_CAPTURE, audio.Get(), nullptr, mux.Get());
}

double MeanLevel(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            sum += line[x];
    }
    // An empty image gives 0 rather than dividing by zero; for example, a 2x1 image with levels 0
    // and 255 gives 127.5.
    return grey.isNull() ? 0 : sum / (double(grey.width()) * grey.height());
}

double Difference(const QImage& a, const QImage& b) {
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    // 255, the largest possible mean difference, stands for images that differ in size or are
    // empty; otherwise levels {10, 20} against {20, 10} give 10.
    if (ga.size() != gb.size() || ga.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < ga.height(); ++y) {
        const uchar* la = ga.constScanLine(y);
        const uchar* lb = gb.constScanLine(y);
        for (int x = 0; x < ga.width(); ++x)
            sum += std::abs(int(la[x]) - int(lb[x]));
    }
    return sum / (double(ga.width()) * ga.height());
}
