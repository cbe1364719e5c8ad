// sync_bench: whether picture and sound stay together in a recording, in each format. The
// virtual card's sync pattern (VONDRA_SYNC_PATTERN: a white frame and a 50 ms beep at the first
// frame of each second) is recorded through the engine as the program records (stored format
// and rate, a time-limited capture), then read back: ffprobe's signalstats finds each white
// frame, astats (windows of 32 samples) each beep's onset, and each flash is paired with the
// nearest onset. Prints, per format, the offset (onset minus flash, milliseconds) at the start
// (mean of the first five seconds) and at the end (mean of the last five), the largest offset
// anywhere, and one frame period for scale.
// Usage: sync_bench [seconds per recording, default 600] [folder to keep the recordings in]

#include "common/RecordingOptions.h"
#include "platform/media/builder/SystemBackend.h"
#include "platform/media/drivers/virtual/VirtualCard.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/video/EngineWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Times (seconds) of the lines of `command`'s output "time,value" whose value passes `hit`
// after one that did not.
std::vector<double> Onsets(const std::string& command, bool (*hit)(double)) {
    std::vector<double> out;
    std::istringstream lines(testsupport::CommandOutput(command));
    bool was = false;
    for (std::string line; std::getline(lines, line);) {
        double t = 0, v = 0;
        if (std::sscanf(line.c_str(), "%lf,%lf", &t, &v) != 2) {
            // astats writes "-inf" for silence.
            if (std::sscanf(line.c_str(), "%lf,", &t) != 1)
                continue;
            v = -1000;
        }
        const bool now = hit(v);
        if (now && !was)
            out.push_back(t);
        was = now;
    }
    return out;
}

struct Figures {
    int pairs = 0;
    double start = 0, end = 0, largest = 0;
};

Figures Measure(const std::string& file) {
    const std::vector<double> flashes =
        Onsets("ffprobe -v error -f lavfi -i \"movie='" + file +
                   "',signalstats\" -show_entries frame=pts_time:frame_tags=lavfi.signalstats.YAVG "
                   "-of csv=p=0",
               [](double y) { return y > 128; });
    const std::vector<double> beeps =
        Onsets("ffprobe -v error -f lavfi -i \"amovie='" + file +
                   "',asetnsamples=n=32:p=0,astats=metadata=1:reset=1\" -show_entries "
                   "frame=pts_time:frame_tags=lavfi.astats.Overall.Peak_level -of csv=p=0",
               [](double db) { return db > -30; });
    std::vector<double> offsets;
    for (double f : flashes) {
        double best = 1e9;
        for (double b : beeps)
            if (std::fabs(b - f) < std::fabs(best))
                best = b - f;
        if (std::fabs(best) < 0.5)
            offsets.push_back(best * 1000);
    }
    Figures r;
    r.pairs = static_cast<int>(offsets.size());
    if (offsets.empty())
        return r;
    const std::size_t n = std::min<std::size_t>(5, offsets.size());
    for (std::size_t i = 0; i < n; ++i) {
        r.start += offsets[i] / n;
        r.end += offsets[offsets.size() - n + i] / n;
    }
    for (double o : offsets)
        r.largest = std::max(r.largest, std::fabs(o));
    return r;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("VONDRA_SYNC_PATTERN", "1", 1);
    QApplication app(argc, argv);
    testsupport::TempConfig config;
    SetMessageBoxHandler([](const MessageBoxCall& call) {
        std::fprintf(stderr, "box: %s\n", call.text.toUtf8().constData());
        return IDOK;
    });
    struct Run {
        recording::Format format;
        recording::Rate rate;
    };
    const Run runs[] = {{recording::Format::AviMjpeg, recording::Rate::Reduced},
                        {recording::Format::AviMjpeg, recording::Rate::Full},
                        {recording::Format::MkvFfv1, recording::Rate::Full},
                        {recording::Format::Mp4H264, recording::Rate::Full}};
    std::printf("%-10s %-6s %8s %12s %12s %12s %12s\n", "format", "rate", "pairs", "start ms",
                "end ms", "largest ms", "frame ms");
    for (const Run& run : runs) {
        recording::WriteStored({run.format, run.rate, recording::Rate::Reduced});
        const std::string folder = argc > 2 ? argv[2] : config.VideosDir();
        const std::string file = folder + "/sync-" + recording::NameOf(run.rate) + "." +
                                 recording::ExtensionOf(run.format);
        {
            CCaptureEngine engine(std::make_unique<EngineWindow>(nullptr),
                                  DriverDeviceSet({std::make_shared<VirtualCardDriver>()}));
            engine.ReadProfile();
            engine.Start();
            if (!engine.StartCapture(file.c_str(), true, seconds)) {
                std::fprintf(stderr, "%s: the capture does not start\n", file.c_str());
                return 1;
            }
            // Asked every 33 ms, as the video window's timer 1 asks it.
            while (!engine.LimitReached()) {
                QEventLoop loop;
                QTimer::singleShot(33, &loop, &QEventLoop::quit);
                loop.exec();
            }
            engine.StopCapture();
        }
        const Figures f = Measure(file);
        const double frame = run.rate == recording::Rate::Full ? 1001.0 / 30 : 1000 / 14.99;
        std::printf("%-10s %-6s %8d %12.1f %12.1f %12.1f %12.1f\n", recording::NameOf(run.format),
                    recording::NameOf(run.rate), f.pairs, f.start, f.end, f.largest, frame);
        std::fflush(stdout);
    }
    return 0;
}
