// VondraTV as a user has it, many times over, on a private Xvfb with openbox while two busy
// loops load both cores: started on the virtual card and on the emulated V4L2 card, the window
// resized or maximised right after it is mapped on some starts, each start judged by its
// picture moving on the screen; and recordings made through the capture dialog on each card,
// each file read back with ffprobe. VONDRA_SOAK_STARTS and VONDRA_SOAK_RECORDINGS set the
// counts for a longer run by hand.

#include "common/SettingsLayout.h"
#include "common/TunerCommand.h"
#include "platform/store/Registry.h"
#include "tests/support/Desktop.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/Screen.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::PictureMoves;
using testsupport::Screen;
using testsupport::Subprocess;
using testsupport::WaitUntil;

using testsupport::kVideoTitle;

const char* kSetupTitle = "캡처설정";
const char* kReportTitle = "동영상 캡처완료";
const char* kErrorTitle = "오류";

int Count(const char* variable, int fallback) {
    const char* text = std::getenv(variable);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// Presses `keys` (xdotool's names) into the focused window.
void Keys(const std::string& keys) {
    std::vector<std::string> argv = {"/usr/bin/xdotool", "key", "--delay", "50"};
    std::size_t start = 0;
    while (start < keys.size()) {
        const std::size_t end = keys.find(' ', start);
        argv.push_back(keys.substr(start, end - start));
        start = end == std::string::npos ? keys.size() : end + 1;
    }
    Subprocess press(argv);
    press.Wait(10s);
}

void Focus(Window window) {
    Subprocess focus({"/usr/bin/xdotool", "windowactivate", "--sync", std::to_string(window)});
    focus.Wait(10s);
}

enum class Card { Virtual, Emulated };

const char* NameOf(Card card) {
    return card == Card::Virtual ? "virtual card" : "emulated V4L2 card";
}

class Soak : public testsupport::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (HasFatalFailure())
            return;
        // Both cores busy for the whole test.
        LoadBothCores();
    }

    // VondraTV on `card`: the emulated one is the first card of the list when the emulator is
    // loaded into the program, the virtual one is the only card otherwise.
    std::unique_ptr<Subprocess> Start(Card card) {
        if (card == Card::Emulated) {
            setenv("LD_PRELOAD", VONDRA_V4L2EMU, 1);
            // A card state of this test's own (the emulator shares one per file).
            setenv("V4L2EMU_STATE", ("/dev/shm/v4l2emu-soak-" + std::to_string(getpid())).c_str(),
                   1);
        }
        auto tuner =
            std::make_unique<Subprocess>(std::vector<std::string>{testsupport::TunerPath()});
        unsetenv("LD_PRELOAD");
        return tuner;
    }

    // Stores where the program starts: the tuner on channel 4 (the virtual card's station,
    // whose clock runs) or the composite input (the emulated card's moving box).
    void StoreSource(Card card) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, settings::kChannelKey, &key), ERROR_SUCCESS);
        const DWORD source = card == Card::Virtual ? 0 : 2, channel = 4;
        RegSetValueExA(key, settings::kSource, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&source),
                       4);
        RegSetValueExA(key, settings::kTVChannel, 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&channel), 4);
        RegCloseKey(key);
    }

    void Starts(Card card, int count) {
        StoreSource(card);
        Screen screen;
        int frozen = 0;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(testing::Message() << NameOf(card) << ", start " << i);
            auto tuner = Start(card);
            const Window video = screen.WaitFor(kVideoTitle, 30s);
            ASSERT_NE(video, 0u) << tuner->Stderr();
            // Some starts change the window's size the moment it is there: its border dragged
            // out and back through a series of sizes, as the pointer does it, or maximised.
            if (i % 3 == 1) {
                std::vector<std::string> drag = {"/usr/bin/xdotool"};
                for (int step = 1; step <= 48; ++step) {
                    const int grow = step <= 24 ? step : 48 - step;
                    for (const std::string& arg :
                         {std::string("windowsize"), std::to_string(video),
                          std::to_string(640 + 12 * grow), std::to_string(480 + 8 * grow),
                          std::string("sleep"), std::string("0.02")})
                        drag.push_back(arg);
                }
                Subprocess size(drag);
                size.Wait(20s);
            } else if (i % 3 == 2) {
                Subprocess maximise({"/usr/bin/xdotool", "windowstate", "--add",
                                     "MAXIMIZED_VERT,MAXIMIZED_HORZ", std::to_string(video)});
                maximise.Wait(10s);
            }
            const auto moving = PictureMoves(screen, video);
            if (!moving)
                ++frozen;
            EXPECT_TRUE(moving) << tuner->Stderr();
            tuner->Signal(SIGTERM);
            ASSERT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();
        }
        std::printf("%s: %d starts, %d without a moving picture\n", NameOf(card), count, frozen);
    }

    void Recordings(Card card, int count) {
        StoreSource(card);
        Screen screen;
        auto tuner = Start(card);
        const Window video = screen.WaitFor(kVideoTitle, 30s);
        ASSERT_NE(video, 0u) << tuner->Stderr();
        ASSERT_TRUE(PictureMoves(screen, video));
        int whole = 0;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(testing::Message() << NameOf(card) << ", recording " << i);
            const std::string path = m_config.VideosDir() + "/soak-" + std::to_string(i) + ".avi";
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, settings::kVideoKey, &key), ERROR_SUCCESS);
            RegSetValueExA(key, settings::kCapture, 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(path.c_str()),
                           static_cast<DWORD>(path.size() + 1));
            RegCloseKey(key);

            // The panel's capture key: the dialog, the time limit ticked (its one second
            // raised to two with the arrow key), started.
            testsupport::SendTunerCommand(screen.D(), video, TC_CAPTURE, 0);
            const Window setup = screen.WaitFor(kSetupTitle, 30s);
            ASSERT_NE(setup, 0u) << tuner->Stderr();
            Focus(setup);
            Keys("Tab space shift+Tab Up Return");
            // The capture ends itself and reports; a failure shows its box instead.
            Window box = 0;
            bool failed = false;
            ASSERT_TRUE(WaitUntil(
                [&] {
                    if ((box = screen.Find(kReportTitle)) != 0)
                        return true;
                    failed = (box = screen.Find(kErrorTitle)) != 0;
                    return failed;
                },
                60s))
                << "neither report nor error box; " << tuner->Stderr();
            EXPECT_FALSE(failed) << "the recording failed: " << tuner->Stderr();
            Focus(box);
            Keys("Return");
            ASSERT_TRUE(WaitUntil([&] { return screen.Find(kReportTitle) == 0; }, 30s));

            const testsupport::MediaProbe probe(path, true);
            const long frames = std::lround(probe.Number("video", "nb_read_frames"));
            const long expected = std::lround(2.0 * probe.Number("video", "r_frame_rate"));
            EXPECT_NEAR(frames, expected, 1) << probe.Text();
            if (!failed && std::labs(frames - expected) <= 1)
                ++whole;
        }
        std::printf("%s: %d recordings, %d read back whole\n", NameOf(card), count, whole);
        tuner->Signal(SIGTERM);
        EXPECT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();
    }

    testsupport::TempConfig m_config;
};

TEST_F(Soak, StartsShowAMovingPictureOnTheVirtualCard) {
    Starts(Card::Virtual, Count("VONDRA_SOAK_STARTS", 30));
}

TEST_F(Soak, StartsShowAMovingPictureOnTheEmulatedCard) {
    Starts(Card::Emulated, Count("VONDRA_SOAK_STARTS", 30));
}

TEST_F(Soak, DialogRecordingsReadBackWholeOnTheVirtualCard) {
    Recordings(Card::Virtual, Count("VONDRA_SOAK_RECORDINGS", 20));
}

TEST_F(Soak, DialogRecordingsReadBackWholeOnTheEmulatedCard) {
    Recordings(Card::Emulated, Count("VONDRA_SOAK_RECORDINGS", 20));
}

} // namespace
