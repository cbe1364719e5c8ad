// media_bench: CPU cost of previewing the virtual TV card (640 x 480, 14.99 frames per second)
// through the renderer, window-sized (640 x 480) and maximised (the whole 1024 x 768 screen,
// scaled in software as Xvfb has no XVideo), and of recording on top of the window-sized
// preview, against the bare gst-launch-1.0 pipeline doing the same work (same source, overlay
// and balance, scaled to the same size, into ximagesink; the same plus tee, jpegenc and avimux
// for recording), all in one run on one private Xvfb.
//
// Then the same, window-sized and maximised, on the emulated V4L2 card (libv4l2emu.so,
// 640 x 480 YUYV interlaced at 29.97 frames per second): the media layer through the V4L2 driver
// (capture, tee, deinterlace, scale into ximagesink; videoconvert, jpegenc and avimux into a file
// for recording) against gst-launch-1.0 running v4l2src on the emulator's path through the same
// elements. The emulator lives inside the process that opens the device, so this part runs in a
// child process of media_bench started with the library preloaded; gst-launch-1.0 inherits it.
//
// CPU is user + system time of the process doing the work, over the same steady window after
// a warm-up. A preview figure is the median of several rounds, bare and ours in turns; each
// round's figure is printed too. Prints one line per figure.
// Usage: media_bench [preview seconds] [record seconds] [rounds]

#include "platform/media/api/Media.h"
#include "platform/media/drivers/v4l2/V4l2Driver.h"
#include "platform/media/drivers/virtual/VirtualCard.h"
#include "platform/media/render/WidgetVideoHost.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/XvfbServer.h"
#include "platform/media/builder/SystemBackend.h"
#include "bench/media/ProcStats.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// CPU seconds per second of our own graph on the first video device of `driver`, preview
// only or with a recording to `file` (with the driver's first audio device, if it has one).
// `frameTime`: the capture pin's frame time, 0 for the device's own.
double OurCost(const std::shared_ptr<CaptureDriver>& driver, REFERENCE_TIME frameTime, int seconds,
               int width, int height, const std::string& file, long* captured, long* dropped) {
    QWidget owner;
    owner.setWindowFlag(Qt::FramelessWindowHint);
    owner.setGeometry(0, 0, width, height);
    owner.show();
    DeviceSet devices = DriverDeviceSet({driver}, std::make_shared<WidgetVideoHost>());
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
        if (devEnum->CreateClassEnumerator(category, monikers.Put(), 0) != S_OK ||
            monikers->Next(1, moniker.Put(), nullptr) != S_OK)
            return filter;
        moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.PutVoid());
        if (filter)
            graph->AddFilter(filter.Get(), nullptr);
        return filter;
    };
    ComPtr<IBaseFilter> video = bind(CLSID_VideoInputDeviceCategory);
    if (!video) {
        std::fprintf(stderr, "media_bench: no video capture device\n");
        std::exit(1);
    }
    ComPtr<IAMStreamConfig> config;
    builder->FindInterface(&PIN_CATEGORY_CAPTURE, video.Get(), IID_IAMStreamConfig,
                           config.PutVoid());
    if (frameTime) {
        AM_MEDIA_TYPE* mt = nullptr;
        config->GetFormat(&mt);
        reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat)->AvgTimePerFrame = frameTime;
        config->SetFormat(mt);
        DeleteMediaType(mt);
    }
    if (!file.empty()) {
        ComPtr<IBaseFilter> audio = bind(CLSID_AudioInputDeviceCategory);
        ComPtr<IBaseFilter> mux;
        const std::u16string name(file.begin(), file.end());
        builder->SetOutputFileName(&MEDIASUBTYPE_Avi, name.c_str(), mux.Put(), nullptr);
        builder->RenderStream(&PIN_CATEGORY_CAPTURE, video.Get(), nullptr, mux.Get());
        if (audio)
            builder->RenderStream(&PIN_CATEGORY_CAPTURE, audio.Get(), nullptr, mux.Get());
    }
    builder->RenderStream(&PIN_CATEGORY_PREVIEW, video.Get(), nullptr, nullptr);
    ComPtr<IVideoWindow> window;
    // A device with a capture pin only previews through the builder's tee: its renderer is
    // found downstream of the capture pin.
    if (builder->FindInterface(&PIN_CATEGORY_PREVIEW, video.Get(), IID_IVideoWindow,
                               window.PutVoid()) != S_OK &&
        builder->FindInterface(&PIN_CATEGORY_CAPTURE, video.Get(), IID_IVideoWindow,
                               window.PutVoid()) != S_OK) {
        std::fprintf(stderr, "media_bench: the preview has no video window\n");
        std::exit(1);
    }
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
    return std::lround(testsupport::MediaProbe(file).Number("video", "nb_frames"));
}

// One card's figures: preview window-sized and maximised (the median of the rounds, each
// round's figure kept), and recording on top of the window-sized preview, for both sides.
struct Figures {
    double bare = 0, ours = 0, bareMax = 0, oursMax = 0, bareRecording = 0, oursRecording = 0;
    std::vector<double> bareRounds, oursRounds, bareMaxRounds, oursMaxRounds;
    long captured = 0, dropped = 0, written = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty()      ? 0
           : v.size() % 2 ? v[v.size() / 2]
                          : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// `rounds` rounds of the four preview figures, bare and ours in turns at each size, so that a
// passing disturbance of the machine moves one round of both sides rather than one side.
// `bare` and `ours` measure one preview at a size.
void MeasurePreviews(Figures& f, int rounds, const std::function<double(int, int)>& bare,
                     const std::function<double(int, int)>& ours) {
    for (int r = 0; r < rounds; ++r) {
        f.bareRounds.push_back(bare(640, 480));
        f.oursRounds.push_back(ours(640, 480));
        f.bareMaxRounds.push_back(bare(1024, 768));
        f.oursMaxRounds.push_back(ours(1024, 768));
    }
    f.bare = Median(f.bareRounds);
    f.ours = Median(f.oursRounds);
    f.bareMax = Median(f.bareMaxRounds);
    f.oursMax = Median(f.oursMaxRounds);
}

std::string Rounds(const std::vector<double>& v) {
    std::string text;
    char figure[32];
    for (double x : v) {
        std::snprintf(figure, sizeof figure, " %.3f", x);
        text += figure;
    }
    return text;
}

void Report(const char* card, const Figures& f, int recordSeconds) {
    std::printf("%s: preview, bare gst-launch-1.0 : %.3f CPU s/s (rounds%s)\n", card, f.bare,
                Rounds(f.bareRounds).c_str());
    std::printf("%s: preview, media layer         : %.3f CPU s/s (%.2f x bare; rounds%s)\n", card,
                f.ours, f.ours / f.bare, Rounds(f.oursRounds).c_str());
    std::printf("%s: maximised, bare              : %.3f CPU s/s (rounds%s)\n", card, f.bareMax,
                Rounds(f.bareMaxRounds).c_str());
    std::printf("%s: maximised, media layer       : %.3f CPU s/s (%.2f x bare; rounds%s)\n", card,
                f.oursMax, f.oursMax / f.bareMax, Rounds(f.oursMaxRounds).c_str());
    if (recordSeconds <= 0)
        return;
    const double bareAdded = f.bareRecording - f.bare;
    const double oursAdded = f.oursRecording - f.ours;
    std::printf("%s: recording, bare              : %.3f CPU s/s (added %.3f)\n", card,
                f.bareRecording, bareAdded);
    std::printf("%s: recording, media layer       : %.3f CPU s/s (added %.3f, %.2f x bare)\n", card,
                f.oursRecording, oursAdded, bareAdded > 0 ? oursAdded / bareAdded : 0.0);
    std::printf("%s: %d s recording: %ld frames captured, %ld dropped, %ld in the file\n", card,
                recordSeconds, f.captured, f.dropped, f.written);
}

std::string Sink(int width, int height) {
    return "videoconvertscale ! video/x-raw,pixel-aspect-ratio=1/1,width=" + std::to_string(width) +
           ",height=" + std::to_string(height) +
           " ! ximagesink sync=false handle-events=false pixel-aspect-ratio=1/1 ";
}

// The emulated V4L2 card, in the child process that has libv4l2emu.so preloaded.
int Emulated(int previewSeconds, int recordSeconds, int rounds, const std::string& folder) {
    const char* env = std::getenv("V4L2EMU_PATH");
    const std::string path = env && *env ? env : "/dev/video-emu0";
    // The driver's graph: capture (leaky queue of 64), tee, the preview branch (leaky queue of
    // 8, deinterlace) into the renderer (leaky queue of 2, one conversion and scaling pass);
    // the capture branch (leaky queue of 64) into the AVI multiplexer (videoconvert, jpegenc).
    auto preview = [&](int width, int height) {
        return "v4l2src device=" + path +
               " ! video/x-raw,format=YUY2,width=640,height=480,framerate=30000/1001 ! "
               "queue leaky=downstream max-size-buffers=64 ! tee name=t "
               "t. ! queue leaky=downstream max-size-buffers=8 ! deinterlace ! "
               "queue leaky=downstream max-size-buffers=2 ! " +
               Sink(width, height);
    };
    const std::string record = "t. ! queue leaky=downstream max-size-buffers=64 ! videoconvert ! "
                               "jpegenc ! avimux ! filesink sync=false location=" +
                               folder + "/bare-v4l2.avi";
    auto driver = std::make_shared<V4l2Driver>(std::vector<std::string>{path});
    Figures f;
    MeasurePreviews(
        f, rounds, [&](int w, int h) { return BareCost(previewSeconds, preview(w, h)); },
        [&](int w, int h) {
            return OurCost(driver, 0, previewSeconds, w, h, "", nullptr, nullptr);
        });
    if (recordSeconds > 0) {
        const std::string file = folder + "/ours-v4l2.avi";
        f.bareRecording = BareCost(recordSeconds, preview(640, 480) + record);
        f.oursRecording =
            OurCost(driver, 0, recordSeconds, 640, 480, file, &f.captured, &f.dropped);
        f.written = FramesInFile(file);
    }
    Report("emulated V4L2 card", f, recordSeconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool emulated = argc > 1 && std::strcmp(argv[1], "--emulated") == 0;
    const int first = emulated ? 2 : 1;
    const int previewSeconds = argc > first ? std::atoi(argv[first]) : 20;
    const int recordSeconds = argc > first + 1 ? std::atoi(argv[first + 1]) : 60;
    const int rounds = std::max(1, argc > first + 2 ? std::atoi(argv[first + 2]) : 3);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (emulated) {
        // The parent's Xvfb (DISPLAY) and folder.
        QApplication app(argc, argv);
        return Emulated(previewSeconds, recordSeconds, rounds,
                        argc > first + 3 ? argv[first + 3] : "/tmp");
    }
    testsupport::XvfbServer xvfb(1024, 768, 24);
    if (!xvfb.Started()) {
        std::fprintf(stderr, "media_bench: Xvfb did not start\n");
        return 1;
    }
    QApplication app(argc, argv);
    const std::string folder = "/tmp/media_bench_" + std::to_string(getpid());
    std::system(("mkdir -p " + folder).c_str());

    auto source = [](int width, int height) {
        return "videotestsrc is-live=true pattern=smpte horizontal-speed=2 ! "
               "video/x-raw,format=I420,width=640,height=480,framerate=10000000/667111 ! "
               "timeoverlay text=\"CH 4\" font-desc=\"Sans Bold 36\" shaded-background=true "
               "valignment=top halignment=right ! videobalance ! tee name=t "
               "t. ! queue leaky=downstream max-size-buffers=8 ! " +
               Sink(width, height);
    };
    const std::string record =
        "t. ! queue ! jpegenc ! avimux name=m ! filesink sync=false location=" + folder +
        "/bare.avi audiotestsrc is-live=true wave=sine freq=440 volume=0.3 ! "
        "audio/x-raw,format=S16LE,rate=44100,channels=2 ! queue ! m.";

    const auto card = std::make_shared<VirtualCardDriver>();
    Figures f;
    MeasurePreviews(
        f, rounds, [&](int w, int h) { return BareCost(previewSeconds, source(w, h)); },
        [&](int w, int h) {
            return OurCost(card, kFrameTime, previewSeconds, w, h, "", nullptr, nullptr);
        });
    if (recordSeconds > 0) {
        const std::string file = folder + "/ours.avi";
        f.bareRecording = BareCost(recordSeconds, source(640, 480) + record);
        f.oursRecording =
            OurCost(card, kFrameTime, recordSeconds, 640, 480, file, &f.captured, &f.dropped);
        f.written = FramesInFile(file);
    }
    Report("virtual card", f, recordSeconds);
    std::fflush(stdout);

    // The emulated card: this program again, with the emulator preloaded.
    const std::string self = [&] {
        char path[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(argv[0]);
    }();
    const std::string library = self.substr(0, self.rfind('/')) + "/../lib/libv4l2emu.so";
    int status = 1;
    if (access(library.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "media_bench: %s is missing (build target v4l2emu)\n",
                     library.c_str());
    } else {
        const pid_t child = fork();
        if (child == 0) {
            setenv("LD_PRELOAD", library.c_str(), 1);
            unsetenv("GST_V4L2_USE_LIBV4L2"); // libv4l2's raw system calls bypass a preload
            const std::string preview = std::to_string(previewSeconds);
            const std::string record = std::to_string(recordSeconds);
            const std::string times = std::to_string(rounds);
            execl(self.c_str(), self.c_str(), "--emulated", preview.c_str(), record.c_str(),
                  times.c_str(), folder.c_str(), nullptr);
            _exit(127);
        }
        waitpid(child, &status, 0);
    }
    std::system(("rm -rf " + folder).c_str());
    return status == 0 ? 0 : 1;
}
