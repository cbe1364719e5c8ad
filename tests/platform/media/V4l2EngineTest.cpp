// The engine and the capture graph on the emulated V4L2 card (libv4l2emu.so preloaded by the
// test command): preview, channels, the scan, input switching, picture values and recordings
// that ffprobe judges. Sound for recordings comes from the virtual card's audio device, the
// emulated card having no ALSA device of its own.

#include "platform/media/api/Media.h"
#include "platform/media/builder/SystemBackend.h"
#include "platform/media/drivers/v4l2/V4l2Driver.h"
#include "platform/media/drivers/virtual/VirtualCard.h"
#include "platform/media/filters/HeadlessSurface.h"
#include "platform/media/filters/VideoRenderer.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/video/EngineWindow.h"
#include "common/TunerCommand.h"

#include <V4l2Emu.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

std::string EmuPath() {
    const char* path = std::getenv("V4L2EMU_PATH");
    return path ? path : v4l2emu::kDefaultPath;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// The card's current input, read through a descriptor of the test's own.
int CardInput() {
    const int fd = ::open(EmuPath().c_str(), O_RDWR);
    int input = -1;
    ::ioctl(fd, VIDIOC_G_INPUT, &input);
    ::close(fd);
    return input;
}

// How far the picture is from the emulator's colour bars: the mean distance, over the seven
// bars' middles, of the picture's RGB from the bars' (BT.601 from their Y'CbCr). A few levels
// for the bars; tens for snow or black.
double DistanceFromBars(const QImage& frame) {
    if (frame.isNull())
        return 1e9;
    const QImage rgb =
        frame.convertToFormat(QImage::Format_RGB888).scaled(v4l2emu::kWidth, v4l2emu::kHeight);
    double sum = 0;
    for (unsigned bar = 0; bar < 7; ++bar) {
        const v4l2emu::Yuv& want = v4l2emu::kBars[bar];
        const double y = 1.164 * (want.y - 16), u = want.u - 128.0, v = want.v - 128.0;
        const double r = std::clamp(y + 1.596 * v, 0.0, 255.0);
        const double g = std::clamp(y - 0.392 * u - 0.813 * v, 0.0, 255.0);
        const double b = std::clamp(y + 2.017 * u, 0.0, 255.0);
        const QColor got = rgb.pixelColor(int(bar * v4l2emu::kBarWidth + v4l2emu::kBarWidth / 2),
                                          int(v4l2emu::kBarsHeight / 2));
        sum += (std::abs(got.red() - r) + std::abs(got.green() - g) + std::abs(got.blue() - b)) / 3;
    }
    return sum / 7;
}

double MeanLevel(const QImage& frame) {
    const QImage grey = frame.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            sum += grey.constScanLine(y)[x];
    return grey.isNull() ? 0 : sum / (double(grey.width()) * grey.height());
}

class TestHost : public VideoWindowHost {
public:
    std::unique_ptr<VideoSurface> CreateSurface() override {
        auto surface = std::make_unique<HeadlessSurface>();
        latest = surface.get();
        return surface;
    }
    void PostToWindow(HWND, UINT, WPARAM, LPARAM) override {}
    HeadlessSurface* latest = nullptr;
};

class ReportWindow : public QWidget {
public:
    std::vector<LPARAM> reports;

protected:
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            auto* msg = static_cast<WindowMessageEvent*>(e);
            if (msg->message == WM_TUNER_COMMAND && msg->wParam == TC_CHANNEL_FOUND)
                reports.push_back(msg->lParam);
            return true;
        }
        return QWidget::event(e);
    }
};

// Waits (bounded) until `surface` has shown `frames` more frames; its picture.
QImage NextFrame(HeadlessSurface* surface, int frames = 5) {
    if (surface == nullptr)
        return {};
    const int target = surface->FrameCount() + frames;
    testsupport::WaitUntil([&] { return surface->FrameCount() >= target; }, 20s);
    return surface->LatestFrame();
}

// Records `seconds` and waits until the limit is reached and the capture stopped.
void RecordFor(CCaptureEngine& engine, const std::string& path, int seconds) {
    ASSERT_TRUE(engine.StartCapture(path.c_str(), true, seconds));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!engine.LimitReached() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(engine.LimitReached());
    ASSERT_TRUE(engine.StopCapture());
}

class V4l2Engine : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call.text.toStdString());
            return IDOK;
        });
        host = std::make_shared<TestHost>();
        driver = std::make_shared<V4l2Driver>(std::vector<std::string>{EmuPath()});
        // The emulated tuner locks within V4L2EMU_LOCK_MS (set short by the test command).
        driver->lockTimeout = 300ms;
        driver->lockPoll = 10ms;
        // The video window's own host (without a window): boxes and scan reports as the
        // program has them.
        engine = std::make_unique<CCaptureEngine>(
            std::make_unique<EngineWindow>(nullptr),
            DriverDeviceSet({driver, std::make_shared<VirtualCardDriver>()}, host));
        engine->ReadProfile();
        engine->Start();
    }
    void TearDown() override {
        engine.reset();
        SetMessageBoxHandler(m_previous);
    }
    QImage Frame(int frames = 5) { return NextFrame(host->latest, frames); }

    testsupport::TempConfig config;
    std::shared_ptr<TestHost> host;
    std::shared_ptr<V4l2Driver> driver;
    std::unique_ptr<CCaptureEngine> engine;
    std::vector<std::string> boxes;

private:
    MessageBoxHandler m_previous;
};

TEST_F(V4l2Engine, PreviewFollowsChannelsAndInputs) {
    ASSERT_TRUE(engine->Previewing()) << (boxes.empty() ? "" : boxes.front());
    ASSERT_TRUE(engine->SetSource(0)); // antenna
    EXPECT_EQ(CardInput(), 0);
    ASSERT_TRUE(engine->Tune(8)); // a station
    // Frames already queued may still show the earlier tuning: look well after the lock.
    EXPECT_LT(DistanceFromBars(Frame(15)), 12);
    ASSERT_TRUE(engine->Tune(9)); // nothing there: snow
    EXPECT_GT(DistanceFromBars(Frame(15)), 30);

    ASSERT_TRUE(engine->SetSource(2)); // composite: the camera feed's bars, whatever the channel
    EXPECT_EQ(CardInput(), 1);
    EXPECT_LT(DistanceFromBars(Frame(15)), 12);
    ASSERT_TRUE(engine->SetSource(3)); // S-video: no signal, black
    EXPECT_EQ(CardInput(), 2);
    EXPECT_LT(MeanLevel(Frame(15)), 30);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(V4l2Engine, ScanFindsExactlyTheEmulatedStations) {
    ReportWindow window;
    ASSERT_TRUE(engine->StartScan(HwndOf(&window), 0));
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (engine->Scanning() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    ASSERT_FALSE(engine->Scanning());
    // The default stations: 61.25, 181.25 and 513.25 MHz, antenna channels 3, 8 and 21.
    EXPECT_EQ(window.reports, (std::vector<LPARAM>{3, 8, 21}));
}

// Values 0..255 read back as set on a control of 255 steps or more (bttv's 0..65280 by 256),
// within half a device step on a coarser one; the ends reach the device's own.
TEST_F(V4l2Engine, PictureValuesRoundTripThroughTheDeviceRange) {
    const struct {
        std::uint32_t id;
        bool (CCaptureEngine::*set)(int);
        int (CCaptureEngine::*get)();
    } controls[] = {
        {V4L2_CID_BRIGHTNESS, &CCaptureEngine::SetBrightness, &CCaptureEngine::GetBrightness},
        {V4L2_CID_CONTRAST, &CCaptureEngine::SetContrast, &CCaptureEngine::GetContrast},
        {V4L2_CID_HUE, &CCaptureEngine::SetHue, &CCaptureEngine::GetHue},
        {V4L2_CID_SATURATION, &CCaptureEngine::SetSaturation, &CCaptureEngine::GetSaturation},
    };
    const int fd = ::open(EmuPath().c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    for (const auto& c : controls) {
        v4l2_queryctrl q{};
        q.id = c.id;
        ASSERT_EQ(::ioctl(fd, VIDIOC_QUERYCTRL, &q), 0);
        const double steps = double(q.maximum - q.minimum) / q.step;
        const int tolerance = steps >= 255 ? 0 : int(std::ceil(255 / steps / 2));
        for (int value : {0, 37, 128, 200, 255}) {
            ASSERT_TRUE((engine.get()->*c.set)(value));
            EXPECT_NEAR((engine.get()->*c.get)(), value, tolerance) << q.name << " " << value;
            v4l2_control now{};
            now.id = c.id;
            ASSERT_EQ(::ioctl(fd, VIDIOC_G_CTRL, &now), 0);
            if (value == 0) {
                EXPECT_EQ(now.value, q.minimum) << q.name;
            } else if (value == 255) {
                EXPECT_EQ(now.value, q.maximum) << q.name;
            }
        }
    }
    ::close(fd);
}

// A device with only a capture pin records and previews at once: the builder puts a tee behind
// the capture pin. The file holds MJPEG at the engine's 14.99 frames per second (the card
// delivers 29.97) and PCM, as long as the limit; the preview runs on through the recording.
TEST_F(V4l2Engine, RecordingWhilePreviewingWritesMjpegAndPcm) {
    ASSERT_TRUE(engine->Previewing());
    ASSERT_TRUE(engine->SetSource(0));
    ASSERT_TRUE(engine->Tune(3));
    const std::string path = config.VideosDir() + "/capture.avi";
    ASSERT_TRUE(engine->StartCapture(path.c_str(), true, 2)) << boxes.front();
    // The preview shows frames while the file is written.
    ASSERT_FALSE(Frame(10).isNull());
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!engine->LimitReached() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(engine->LimitReached());
    ASSERT_TRUE(engine->StopCapture());
    EXPECT_TRUE(engine->Previewing());
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    const std::string video = Output("ffprobe -v error -select_streams v:0 -show_entries "
                                     "stream=codec_name,r_frame_rate,duration -of csv=p=0 '" +
                                     path + "'");
    char codec[32] = {};
    double num = 0, den = 1, seconds = 0;
    ASSERT_EQ(std::sscanf(video.c_str(), "%31[^,],%lf/%lf,%lf", codec, &num, &den, &seconds), 4)
        << video;
    EXPECT_STREQ(codec, "mjpeg");
    EXPECT_NEAR(num / den, 14.99, 0.01) << video;
    EXPECT_NEAR(seconds, 2.0, den / num) << video;
    const std::string sound = Output("ffprobe -v error -select_streams a:0 -show_entries "
                                     "stream=codec_name -of csv=p=0 '" +
                                     path + "'");
    EXPECT_EQ(sound, "pcm_s16le\n");
    // The report counts the frames in the file.
    EXPECT_EQ(engine->NotDropped(), std::lround(seconds * num / den)) << video;
}

// A second recording after the first builds its tee afresh, and the preview comes back after
// each: the tee leaves the graph with the recording.
TEST_F(V4l2Engine, RecordingsRepeatAndThePreviewComesBack) {
    ASSERT_TRUE(engine->Previewing());
    for (const char* name : {"first.avi", "second.avi"}) {
        const std::string path = config.VideosDir() + "/" + name;
        RecordFor(*engine, path, 1);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        ASSERT_TRUE(engine->Previewing());
        EXPECT_FALSE(Frame(5).isNull()) << "the preview after " << name;
        const std::string streams = Output("ffprobe -v error -show_entries stream=codec_name "
                                           "-of csv=p=0 '" +
                                           path + "'");
        EXPECT_EQ(streams, "mjpeg\npcm_s16le\n") << name;
    }
}

} // namespace
