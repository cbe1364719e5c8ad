// TV standards on the emulated V4L2 card (libv4l2emu.so preloaded by the test command), through
// the engine as the program drives it: the stored region and input standard, the panel's
// sources. The card's composite source is sent in V4L2EMU_SOURCE_STD; the emulator shows it in
// colour only in a standard of its colour system and line count, and records every standard set
// in V4L2EMU_STD_LOG, which the test reads.

#include "common/RecordingOptions.h"
#include "common/TvOptions.h"
#include "platform/media/api/Media.h"
#include "platform/media/builder/SystemBackend.h"
#include "platform/media/drivers/v4l2/V4l2Driver.h"
#include "platform/media/drivers/virtual/VirtualCard.h"
#include "platform/media/filters/HeadlessSurface.h"
#include "platform/store/Registry.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/media/EngineOnCard.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/video/EngineWindow.h"

#include <V4l2Emu.h>

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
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

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The standards the emulator recorded as set (V4L2EMU_STD_LOG), by the kernel's names.
std::vector<std::string> StandardsSet() {
    std::ifstream in(Env("V4L2EMU_STD_LOG"));
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        names.push_back(line.substr(0, line.find(' ')));
    return names;
}

// The card's standard, read through a descriptor of the test's own.
v4l2_std_id CardStandard() {
    const int fd = ::open(EmuPath().c_str(), O_RDWR);
    v4l2_std_id id = 0;
    ::ioctl(fd, VIDIOC_G_STD, &id);
    ::close(fd);
    return id;
}

void WriteInputStandard(const char* text) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, tvoptions::kOptionsKey, 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    RegSetValueExA(key, tvoptions::kInputStandard, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
}

// The largest spread between a pixel's red, green and blue over the upper half of the frame
// (the bars, whatever roll): about 0 for a picture without colour, well over 100 with it.
int ColourSpread(const QImage& frame) {
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
    int spread = 0;
    for (int y = 0; y < rgb.height() / 2; y += 4)
        for (int x = 0; x < rgb.width(); x += 4) {
            const QColor c = rgb.pixelColor(x, y);
            spread = std::max(spread, std::max({c.red(), c.green(), c.blue()}) -
                                          std::min({c.red(), c.green(), c.blue()}));
        }
    return spread;
}

using testsupport::TestHost;

class V4l2Standards : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call.text.toStdString());
            return IDOK;
        });
        std::ofstream(Env("V4L2EMU_STD_LOG"), std::ios::trunc);
        host = std::make_shared<TestHost>();
        driver = std::make_shared<V4l2Driver>(std::vector<std::string>{EmuPath()});
        driver->lockTimeout = 300ms;
        driver->lockPoll = 10ms;
    }
    void TearDown() override {
        engine.reset();
        SetMessageBoxHandler(m_previous);
    }
    // The engine started as the program starts it, with `region` stored.
    void Start(const char* region) {
        tvoptions::WriteRegion(region);
        engine = std::make_unique<CCaptureEngine>(
            std::make_unique<EngineWindow>(nullptr),
            DriverDeviceSet({driver, std::make_shared<VirtualCardDriver>()}, host));
        engine->ReadProfile();
        engine->Start();
        ASSERT_TRUE(engine->Previewing()) << (boxes.empty() ? "" : boxes.front());
    }
    // A frame shown well after the last change: frames already on their way may be older.
    QImage Frame() {
        HeadlessSurface* surface = host->latest;
        if (surface == nullptr)
            return {};
        const int target = surface->FrameCount() + 15;
        testsupport::WaitUntil([&] { return surface->FrameCount() >= target; }, 20s);
        return surface->LatestFrame();
    }

    testsupport::TempConfig config;
    std::shared_ptr<TestHost> host;
    std::shared_ptr<V4l2Driver> driver;
    std::unique_ptr<CCaptureEngine> engine;
    std::vector<std::string> boxes;

private:
    MessageBoxHandler m_previous;
};

} // namespace

// A grabber (no tuner) whose composite source is PAL-B/G, in region DE: the card tells the
// standard, which is set; the picture is 720x576 in colour, and a recording carries the top
// field first at the recording's 14.99 frames a second. Pinned to NTSC-M, the same source shows
// without colour at 640x480 (the emulator's 525-line size). Run with V4L2EMU_FAMILY=stk1160.
TEST_F(V4l2Standards, CompositeTakesTheDetectedStandardOrThePinnedOne) {
    ASSERT_EQ(Env("V4L2EMU_SOURCE_STD"), "PAL_BG");
    Start("DE");
    ASSERT_TRUE(engine->SetSource(2));
    QImage frame = Frame();
    EXPECT_EQ(frame.size(), QSize(720, 576));
    EXPECT_GT(ColourSpread(frame), 100);
    EXPECT_EQ(CardStandard(), V4L2_STD_PAL_BG);
    EXPECT_EQ(StandardsSet(), std::vector<std::string>{"PAL-BG"});

    recording::WriteStored(
        {recording::Format::MkvFfv1, recording::Rate::Reduced, recording::Rate::Reduced});
    const std::string path = config.VideosDir() + "/pal.mkv";
    ASSERT_TRUE(engine->StartCapture(path.c_str(), true, 2));
    testsupport::ProcessUntil([&] { return engine->LimitReached(); }, 60s);
    ASSERT_TRUE(engine->StopCapture());
    const testsupport::MediaProbe probe(path, true);
    EXPECT_EQ(probe.Number("video", "width"), 720) << probe.Text();
    EXPECT_EQ(probe.Number("video", "height"), 576);
    EXPECT_EQ(probe.Value("video", "field_order"), "tt");
    EXPECT_NEAR(probe.Number("video", "r_frame_rate"), 14.99, 0.01);

    WriteInputStandard("NTSC_M");
    ASSERT_TRUE(engine->Restart());
    ASSERT_TRUE(engine->SetSource(2));
    frame = Frame();
    EXPECT_EQ(frame.size(), QSize(int(v4l2emu::kWidth), int(v4l2emu::kHeight)));
    EXPECT_LT(ColourSpread(frame), 12);
    EXPECT_EQ(CardStandard(), V4L2_STD_NTSC_M);

    // S-video without a signal: the card cannot tell, so the region's default; the grabber has
    // no tuner, so the region reaches it through its decoder alone.
    WriteInputStandard("auto");
    ASSERT_TRUE(engine->Restart());
    ASSERT_TRUE(engine->SetSource(3));
    frame = Frame();
    EXPECT_EQ(frame.size(), QSize(720, 576));
    EXPECT_EQ(CardStandard(), V4L2_STD_PAL_BG);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A card with a tuner and composite (em28xx: composite is input 0, where the card starts) in
// region DE with an NTSC source: the preview starts on the tuner, which needs PAL-B/G while
// v4l2src streams (the card refuses VIDIOC_S_STD then: EBUSY); switching to composite needs
// the source's NTSC, and back again. Each change stops the stream, sets the standard and the
// format, and the picture comes back in the new size.
TEST_F(V4l2Standards, AStandardChangedWhileStreamingRestartsTheStream) {
    Start("DE");
    ASSERT_TRUE(engine->SetSource(0));
    ASSERT_TRUE(engine->Tune(5)); // E5: 175.25 MHz, a station of the run
    QImage frame = Frame();
    EXPECT_EQ(frame.size(), QSize(720, 576));
    EXPECT_GT(ColourSpread(frame), 100);
    EXPECT_EQ(CardStandard(), V4L2_STD_PAL_BG);

    ASSERT_TRUE(engine->SetSource(2));
    frame = Frame();
    EXPECT_EQ(frame.size(), QSize(int(v4l2emu::kWidth), int(v4l2emu::kHeight)));
    EXPECT_GT(ColourSpread(frame), 100);

    ASSERT_TRUE(engine->SetSource(0));
    ASSERT_TRUE(engine->Tune(5));
    frame = Frame();
    EXPECT_EQ(frame.size(), QSize(720, 576));
    EXPECT_GT(ColourSpread(frame), 100);
    // The source's standard as the card told it: the NTSC set, for the driver to choose from.
    EXPECT_EQ(StandardsSet(), (std::vector<std::string>{"PAL-BG", "NTSC", "PAL-BG"}));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The tuner input takes each region's tuner standard: Korea's own NTSC-M-KR (for its A2 stereo
// sound), France's SECAM-L, Russia's SECAM-D/K, Germany's PAL-B/G.
TEST_F(V4l2Standards, TheTunerTakesTheRegionsStandard) {
    const std::pair<const char*, v4l2_std_id> cases[] = {
        {"KR", V4L2_STD_NTSC_M_KR},
        {"FR", V4L2_STD_SECAM_L},
        {"RU", V4L2_STD_SECAM_DK},
        {"DE", V4L2_STD_PAL_BG},
    };
    for (const auto& [region, standard] : cases) {
        SCOPED_TRACE(region);
        if (!engine) {
            Start(region);
        } else {
            tvoptions::WriteRegion(region);
            ASSERT_TRUE(engine->Restart());
        }
        ASSERT_TRUE(engine->SetSource(0));
        EXPECT_EQ(CardStandard(), standard);
        EXPECT_EQ(Frame().height(), standard & V4L2_STD_525_60 ? int(v4l2emu::kHeight) : 576);
    }
    EXPECT_EQ(StandardsSet(),
              (std::vector<std::string>{"NTSC-M-KR", "SECAM-L", "SECAM-DK", "PAL-BG"}));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}
