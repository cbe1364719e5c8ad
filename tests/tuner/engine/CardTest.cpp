// The engine on the virtual TV card: real GStreamer graphs, frames looked at through a
// headless renderer surface, recordings judged by ffprobe.

#include "common/TunerCommand.h"
#include "platform/media/filters/HeadlessSurface.h"
#include "platform/media/drivers/virtual/VirtualCard.h"
#include "platform/media/drivers/virtual/VirtualCardTables.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/video/EngineWindow.h"
#include "platform/media/builder/SystemBackend.h"
#include "tests/support/media/EngineOnCard.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using testsupport::CommandOutput;
using testsupport::ReportWindow;
using testsupport::TestHost;

// Mean of the red, green and blue values over the whole picture.
double MeanLevel(const QImage& frame) {
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* line = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width() * 3; ++x)
            sum += line[x];
    }
    return rgb.isNull() ? 0 : sum / (double(rgb.width()) * rgb.height() * 3);
}

class Card : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call.text.toStdString());
            captions.push_back(call.caption.toStdString());
            details.push_back(call.details.toStdString());
            return IDOK;
        });
        host = std::make_shared<TestHost>();
        driver = std::make_shared<VirtualCardDriver>();
        engine = std::make_unique<CCaptureEngine>(std::make_unique<EngineWindow>(nullptr),
                                                  DriverDeviceSet({driver}, host));
        engine->ReadProfile();
        engine->Start();
    }
    void TearDown() override {
        engine.reset();
        SetMessageBoxHandler(m_previous);
    }
    // Waits (bounded) until the newest surface has shown `frames` more frames; its picture.
    QImage NextFrame(int frames = 5) {
        HeadlessSurface* surface = host->latest;
        if (surface == nullptr)
            return {};
        const int target = surface->FrameCount() + frames;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (surface->FrameCount() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return surface->LatestFrame();
    }
    VirtualCard& TheCard() { return *driver->Card(); }

    testsupport::TempConfig config;
    std::shared_ptr<TestHost> host;
    std::shared_ptr<VirtualCardDriver> driver;
    std::unique_ptr<CCaptureEngine> engine;
    std::vector<std::string> boxes;
    std::vector<std::string> captions;
    std::vector<std::string> details;

private:
    MessageBoxHandler m_previous;
};

TEST_F(Card, StartPreviewsTheTunerRoute) {
    EXPECT_TRUE(engine->Previewing());
    EXPECT_EQ(TheCard().RoutedTo(0), kTunerVideoInput);
    EXPECT_EQ(TheCard().RoutedTo(1), kTunerAudioInput);
    const QImage frame = NextFrame();
    ASSERT_FALSE(frame.isNull());
    EXPECT_GT(frame.width(), 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(Card, InputSwitchAndAdjustmentChangeThePicture) {
    ASSERT_TRUE(engine->SetSource(0));
    ASSERT_TRUE(engine->Tune(4)); // a station: a still test picture
    const QImage station = NextFrame();
    ASSERT_TRUE(engine->SetSource(2));
    EXPECT_EQ(TheCard().RoutedTo(0), 2);
    const QImage composite = NextFrame();
    EXPECT_NE(station, composite);

    ASSERT_TRUE(engine->SetBrightness(20));
    const double dark = MeanLevel(NextFrame());
    ASSERT_TRUE(engine->SetBrightness(235));
    const double bright = MeanLevel(NextFrame());
    EXPECT_GT(bright, dark + 40);
    EXPECT_EQ(engine->GetBrightness(), 235);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(Card, ScanningTheAntennaBandReportsExactlyTheStationsAscending) {
    ReportWindow window;
    ASSERT_TRUE(engine->StartScan(HwndOf(&window), 0));
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (engine->Scanning() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    ASSERT_FALSE(engine->Scanning());
    std::vector<LPARAM> expected;
    for (const VirtualStation& station : kAntennaStations)
        expected.push_back(station.channel);
    EXPECT_EQ(window.reports, expected);
}

TEST_F(Card, LimitedCaptureWritesAnAviOfThatLengthWithSound) {
    const std::string path = config.VideosDir() + "/capture.avi";
    ASSERT_TRUE(engine->StartCapture(path.c_str(), true, 3)) << boxes.front();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!engine->LimitReached() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A late tick: the picture runs on for a while before the capture is stopped.
    ASSERT_FALSE(NextFrame(10).isNull());
    ASSERT_TRUE(engine->StopCapture());
    EXPECT_TRUE(engine->Previewing());
    ASSERT_TRUE(std::filesystem::exists(path));

    const std::string streams = CommandOutput("ffprobe -v error -show_entries stream=codec_type "
                                              "-of csv=p=0 '" +
                                              path + "'");
    EXPECT_NE(streams.find("video"), std::string::npos) << streams;
    EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
    const std::string duration = CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                               "stream=duration,r_frame_rate -of csv=p=0 '" +
                                               path + "'");
    double seconds = 0, num = 0, den = 1;
    ASSERT_EQ(std::sscanf(duration.c_str(), "%lf/%lf,%lf", &num, &den, &seconds), 3) << duration;
    const double frame = den / num;
    // The capture pins end their streams at the limit however late the capture is stopped:
    // the picture, and the sound with it, within a frame of 3 s on a loaded machine and in
    // the sanitizer builds alike.
    EXPECT_NEAR(seconds, 3.0, frame) << duration;
    const std::string sound = CommandOutput("ffprobe -v error -select_streams a:0 -show_entries "
                                            "stream=sample_rate,nb_frames -of csv=p=0 '" +
                                            path + "'");
    double rate = 0, samples = 0;
    ASSERT_EQ(std::sscanf(sound.c_str(), "%lf,%lf", &rate, &samples), 2) << sound;
    EXPECT_NEAR(samples / rate, 3.0, frame) << sound;
    // The report counts the frames in the file.
    EXPECT_EQ(engine->NotDropped(), std::lround(seconds / frame)) << duration;
}

// A capture without limit on a disk that fills up: the graph's events say so while it runs,
// the capture ends with a finalised file that ffprobe reads in full, the preview comes back
// and one error box says what happened and where the file is.
TEST_F(Card, CaptureOnAFillingDiskFailsWithAFinalisedFileAndOneBox) {
    testsupport::SmallDisk disk(config.Root(), 3u << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << "needs a 3 MB tmpfs of its own; " << disk.Error();
    const std::string path = disk.Path() + "/capture.avi";
    ASSERT_TRUE(engine->StartCapture(path.c_str(), false, 0)) << boxes.front();
    EXPECT_EQ(engine->CaptureFailure(), S_OK);
    bool failed = false;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!failed && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        failed = engine->ReadGraphEvents();
    }
    ASSERT_TRUE(failed);
    EXPECT_EQ(engine->CaptureFailure(), STATUS_DISK_FULL);
    EXPECT_FALSE(engine->ReadGraphEvents()); // told once
    ASSERT_TRUE(engine->StopCapture());
    EXPECT_TRUE(engine->Previewing());
    ASSERT_FALSE(NextFrame().isNull());
    EXPECT_EQ(engine->CaptureFailure(), STATUS_DISK_FULL);
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    engine->ShowCaptureFailure();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(captions[0], "오류");
    EXPECT_NE(boxes[0].find("디스크 공간이 부족하여 캡처를 멈췄습니다."), std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find(path), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("캡처: " + std::to_string(engine->NotDropped()) + " 프레임"),
              std::string::npos)
        << boxes[0];

    const std::string probe =
        CommandOutput("ffprobe -v error -count_frames -select_streams v:0 "
                      "-show_entries stream=nb_frames,nb_read_frames:format=duration "
                      "-of default=noprint_wrappers=1 '" +
                      path + "' 2>&1");
    int frames = -1, read = -2;
    double seconds = 0;
    ASSERT_EQ(std::sscanf(probe.c_str(), "nb_frames=%d\nnb_read_frames=%d\nduration=%lf", &frames,
                          &read, &seconds),
              3)
        << probe;
    EXPECT_GT(frames, 5) << probe;
    EXPECT_EQ(read, frames) << probe;
    EXPECT_GT(seconds, 0.3) << probe;
    // The report's count is the file's, but for a frame on its way when the drain began.
    EXPECT_NEAR(engine->NotDropped(), frames, 1) << probe;

    // The next capture starts clean.
    const std::string next = config.VideosDir() + "/next.avi";
    ASSERT_TRUE(engine->StartCapture(next.c_str(), false, 0));
    EXPECT_EQ(engine->CaptureFailure(), S_OK);
    ASSERT_TRUE(engine->StopCapture());
    EXPECT_EQ(engine->CaptureFailure(), S_OK);
}

// A capture whose file cannot be opened does not start, and its box says why in its details,
// in the system's words; the picture comes back.
TEST_F(Card, CaptureThatCannotOpenItsFileNamesTheCause) {
    struct Case {
        std::string path;
        const char* cause;
    };
    // A folder nobody may create files in (even the superuser), and a folder's own path.
    for (const Case& c : {Case{"/sys/vondra-capture.avi", "Permission denied"},
                          Case{config.VideosDir(), "Is a directory"}}) {
        SCOPED_TRACE(c.path);
        boxes.clear();
        details.clear();
        EXPECT_FALSE(engine->StartCapture(c.path.c_str(), false, 0));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("그래프를 시작할 수 없습니다."), std::string::npos) << boxes[0];
        EXPECT_EQ(details[0], c.path + ": " + c.cause);
        EXPECT_TRUE(engine->Previewing());
    }
}

} // namespace

namespace {

int OpenDescriptors() {
    int count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

// Each graph that stops goes whole, its GStreamer pipeline and the descriptors of its elements
// with it: a graph built again and again (a card picked up after each loss) holds no more.
TEST_F(Card, GraphsBuiltAgainLeaveNothingOpenBehind) {
    ASSERT_FALSE(NextFrame().isNull());
    engine->Restart();
    ASSERT_FALSE(NextFrame().isNull());
    const int before = OpenDescriptors();
    for (int i = 0; i < 8; ++i) {
        engine->Restart();
        ASSERT_TRUE(engine->Previewing());
        ASSERT_FALSE(NextFrame().isNull());
    }
    EXPECT_LE(OpenDescriptors(), before + 1);
}

} // namespace
