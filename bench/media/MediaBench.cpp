// media_bench: CPU cost of previewing the virtual TV card (640 x 480, 14.99 frames per second)
// through the renderer, window-sized (640 x 480) and maximised (the whole 1024 x 768 screen,
// scaled in software as Xvfb has no XVideo), and of recording on top of the window-sized
// preview, against the bare gst-launch-1.0 pipeline doing the same work (same source, overlay
// and balance, scaled to the same size, into ximagesink; the same plus tee, jpegenc and avimux
// for recording), all in one run on one private Xvfb.
//
// CPU is user + system time of the process doing the work, over the same steady window after
// a warm-up. Prints one line per figure. Usage: media_bench [preview seconds] [record seconds]

#include "platform/media/api/Media.h"
#include "platform/media/drivers/virtual/VirtualCard.h"
#include "platform/media/render/WidgetVideoHost.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/XvfbServer.h"
#include "platform/media/builder/SystemBackend.h"
#include "bench/media/ProcStats.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr REFERENCE_TIME kFrameTime = 667111; // 14.99 frames per second
constexpr int kWarmUpMs = 2000;

using bench::CpuSeconds;

// Runs the event loop (painting frames) for `ms` milliseconds without spinning.
void Pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU seconds per second of our own graph, preview only or with a recording to `file`.
double OurCost(int seconds, int width, int height, const std::string& file, long* captured,
               long* dropped) {
    QWidget owner;
    owner.setWindowFlag(Qt::FramelessWindowHint);
    owner.setGeometry(0, 0, width, height);
    owner.show();
    DeviceSet devices = DriverDeviceSet({std::make_shared<VirtualCardDriver>()},
                                        std::make_shared<WidgetVideoHost>());
    devices.CoInitialize();
    ComPtr<ICaptureGraphBuilder> builder;
    ComPtr<IGraphBuilder> graph;
    ComPtr<ICreateDevEnum> devEnum;
    devices.CoCreateInstance(CLSID_CaptureGraphBuilder, nullptr, CLSCTX_INPROC,
                             IID_ICaptureGraphBuilder, builder.PutVoid());
    devices.CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder,
                             graph.PutVoid());
    devices.CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC, IID_ICreateDevEnum,
                             devEnum.PutVoid());
    builder->SetFiltergraph(graph.Get());
    auto bind = [&](REFCLSID category) {
        ComPtr<IEnumMoniker> monikers;
        ComPtr<IMoniker> moniker;
        ComPtr<IBaseFilter> filter;
        devEnum->CreateClassEnumerator(category, monikers.Put(), 0);
        monikers->Next(1, moniker.Put(), nullptr);
        moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.PutVoid());
        graph->AddFilter(filter.Get(), nullptr);
        return filter;
    };
    ComPtr<IBaseFilter> video = bind(CLSID_VideoInputDeviceCategory);
    ComPtr<IAMStreamConfig> config;
    builder->FindInterface(&PIN_CATEGORY_CAPTURE, video.Get(), IID_IAMStreamConfig,
                           config.PutVoid());
    AM_MEDIA_TYPE* mt = nullptr;
    config->GetFormat(&mt);
    reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat)->AvgTimePerFrame = kFrameTime;
    config->SetFormat(mt);
    DeleteMediaType(mt);
    if (!file.empty()) {
        ComPtr<IBaseFilter> audio = bind(CLSID_AudioInputDeviceCategory);
        ComPtr<IBaseFilter> mux;
        const std::u16string name(file.begin(), file.end());
        builder->SetOutputFileName(&MEDIASUBTYPE_Avi, name.c_str(), mux.Put(), nullptr);
        builder->RenderStream(&PIN_CATEGORY_CAPTURE, video.Get(), nullptr, mux.Get());
        builder->RenderStream(&PIN_CATEGORY_CAPTURE, audio.Get(), nullptr, mux.Get());
    }
    builder->RenderStream(&PIN_CATEGORY_PREVIEW, video.Get(), nullptr, nullptr);
    ComPtr<IVideoWindow> window;
    builder->FindInterface(&PIN_CATEGORY_PREVIEW, video.Get(), IID_IVideoWindow, window.PutVoid());
    window->put_Owner(static_cast<OAHWND>(HwndOf(&owner)));
    window->put_WindowStyle(WS_CHILD);
    window->SetWindowPosition(0, 0, width, height);
    window->put_Visible(OATRUE);
    ComPtr<IMediaControl> control;
    graph.As(control);
    control->Run();
    Pump(kWarmUpMs);
    const double before = CpuSeconds(0);
    Pump(seconds * 1000);
    const double cost = (CpuSeconds(0) - before) / seconds;
    control->Stop();
    ComPtr<IAMDroppedFrames> counters;
    if (captured && builder->FindInterface(&PIN_CATEGORY_CAPTURE, video.Get(), IID_IAMDroppedFrames,
                                           counters.PutVoid()) == S_OK) {
        LONG n = 0, d = 0;
        counters->GetNumNotDropped(&n);
        counters->GetNumDropped(&d);
        *captured = n;
        *dropped = d;
    }
    window->put_Owner(0);
    return cost;
}

// CPU seconds per second of gst-launch-1.0 running `pipeline`.
double BareCost(int seconds, const std::string& pipeline) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", ("exec gst-launch-1.0 -q -e " + pipeline).c_str(), nullptr);
        _exit(127);
    }
    usleep(kWarmUpMs * 1000);
    const double before = CpuSeconds(pid);
    sleep(static_cast<unsigned>(seconds));
    const double cost = (CpuSeconds(pid) - before) / seconds;
    kill(pid, SIGINT); // -e: end of stream first, so a recording is finalised
    int status = 0;
    waitpid(pid, &status, 0);
    return cost;
}

long FramesInFile(const std::string& file) {
    const std::string command = "ffprobe -v error -select_streams v -show_entries stream=nb_frames "
                                "-of default=nw=1:nk=1 '" +
                                file + "'";
    FILE* p = popen(command.c_str(), "r");
    long frames = -1;
    if (p) {
        if (std::fscanf(p, "%ld", &frames) != 1)
            frames = -1;
        pclose(p);
    }
    return frames;
}

} // namespace

int main(int argc, char** argv) {
    const int previewSeconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int recordSeconds = argc > 2 ? std::atoi(argv[2]) : 60;
    testsupport::XvfbServer xvfb(1024, 768, 24);
    if (!xvfb.Started()) {
        std::fprintf(stderr, "media_bench: Xvfb did not start\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    const std::string folder = "/tmp/media_bench_" + std::to_string(getpid());
    std::system(("mkdir -p " + folder).c_str());

    auto source = [](int width, int height) {
        return "videotestsrc is-live=true pattern=smpte horizontal-speed=2 ! "
               "video/x-raw,format=I420,width=640,height=480,framerate=10000000/667111 ! "
               "timeoverlay text=\"CH 4\" font-desc=\"Sans Bold 36\" shaded-background=true "
               "valignment=top halignment=right ! videobalance ! tee name=t "
               "t. ! queue leaky=downstream max-size-buffers=8 ! videoconvertscale ! "
               "video/x-raw,pixel-aspect-ratio=1/1,width=" +
               std::to_string(width) + ",height=" + std::to_string(height) +
               " ! ximagesink sync=false handle-events=false pixel-aspect-ratio=1/1 ";
    };
    const std::string record =
        "t. ! queue ! jpegenc ! avimux name=m ! filesink sync=false location=" + folder +
        "/bare.avi audiotestsrc is-live=true wave=sine freq=440 volume=0.3 ! "
        "audio/x-raw,format=S16LE,rate=44100,channels=2 ! queue ! m.";

    const double bare = BareCost(previewSeconds, source(640, 480));
    const double ours = OurCost(previewSeconds, 640, 480, "", nullptr, nullptr);
    const double bareMax = BareCost(previewSeconds, source(1024, 768));
    const double oursMax = OurCost(previewSeconds, 1024, 768, "", nullptr, nullptr);
    double bareRecording = 0, oursRecording = 0;
    long captured = 0, dropped = 0, written = 0;
    const std::string file = folder + "/ours.avi";
    if (recordSeconds > 0) {
        bareRecording = BareCost(recordSeconds, source(640, 480) + record);
        oursRecording = OurCost(recordSeconds, 640, 480, file, &captured, &dropped);
        written = FramesInFile(file);
    }

    const double bareAdded = bareRecording - bare;
    const double oursAdded = oursRecording - ours;
    std::printf("preview, bare gst-launch-1.0 : %.3f CPU s/s\n", bare);
    std::printf("preview, media layer         : %.3f CPU s/s (%.2f x bare)\n", ours, ours / bare);
    std::printf("maximised, bare              : %.3f CPU s/s\n", bareMax);
    std::printf("maximised, media layer       : %.3f CPU s/s (%.2f x bare)\n", oursMax,
                oursMax / bareMax);
    if (recordSeconds <= 0) {
        std::system(("rm -rf " + folder).c_str());
        return 0;
    }
    std::printf("recording added, bare        : %.3f CPU s/s\n", bareAdded);
    std::printf("recording added, media layer : %.3f CPU s/s (%.2f x bare)\n", oursAdded,
                bareAdded > 0 ? oursAdded / bareAdded : 0.0);
    std::printf("%d s recording: %ld frames captured, %ld dropped, %ld in the file\n",
                recordSeconds, captured, dropped, written);
    std::system(("rm -rf " + folder).c_str());
    return 0;
}
