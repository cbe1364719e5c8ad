// VondraTV on emulated cards of other shapes than the usual tuner card, under Xvfb: the program
// starts on the stored input where the card has it, and on the card's first input where it does
// not. The card's input is read by v4l2-ctl while the program runs (the emulated card's state is
// shared between the processes that use it, as a kernel device's is); the picture is judged on
// the screen. With VONDRA_SHOT_DIR set, each start's screen is saved there as a PPM to look at.

#include "common/SettingsLayout.h"
#include "platform/media/drivers/DriverTable.h"
#include "platform/store/Registry.h"
#include "tests/support/Desktop.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/Screen.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::Subprocess;
using testsupport::WaitUntil;

constexpr const char* kErrorTitle = "오류";

using testsupport::Look;
using testsupport::Picture;

class CardShapes : public testsupport::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (HasFatalFailure())
            return;
        m_screen = std::make_unique<testsupport::Screen>();
        ASSERT_NE(m_screen->D(), nullptr);
    }
    void TearDown() override {
        m_screen.reset();
        DesktopTest::TearDown();
    }

    // The emulated card as the machine's only card: its path stored, the virtual card hidden.
    static void UseOnlyTheEmulatedCard() {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kDevicesKey, &key), ERROR_SUCCESS);
        const DWORD hidden = 0;
        const char path[] = "/dev/video-emu0";
        RegSetValueExA(key, kVirtualCardValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hidden),
                       4);
        RegSetValueExA(key, kV4l2PathsValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                       sizeof path);
        RegCloseKey(key);
    }

    static void StoreSource(DWORD source) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, settings::kChannelKey, &key), ERROR_SUCCESS);
        RegSetValueExA(key, settings::kSource, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&source),
                       4);
        RegCloseKey(key);
    }

    // The emulated card's input as v4l2-ctl reads it, -1 when it cannot.
    static int CardInput() {
        setenv("LD_PRELOAD", VONDRA_V4L2EMU, 1);
        Subprocess ctl({"/usr/bin/v4l2-ctl", "-d", "/dev/video-emu0", "-I"});
        unsetenv("LD_PRELOAD");
        ctl.Wait(30s);
        int input = -1;
        const std::string out = ctl.Stdout();
        const std::size_t at = out.find("Video input : ");
        if (at != std::string::npos)
            input = std::atoi(out.c_str() + at + 14);
        return input;
    }

    std::unique_ptr<testsupport::Screen> m_screen;
};

// A USB grabber (Composite, S-Video; no tuner): a stored Composite starts on composite and shows
// its bars; a stored TV, which the card lacks, starts on the first input, composite, without a
// box; a stored S-Video starts on S-video (no signal: black). The panel's input key goes between
// the two inputs the card has.
TEST_F(CardShapes, UsbGrabberStartsOnTheStoredInputOrItsFirst) {
    struct Case {
        DWORD stored;
        int input;
        bool bars;
    };
    const Case cases[] = {{2, 0, true}, {0, 0, true}, {3, 1, false}};
    const char* shots = std::getenv("VONDRA_SHOT_DIR");
    UseOnlyTheEmulatedCard();
    setenv("V4L2EMU_FAMILY", "usbtv", 1);
    setenv("V4L2EMU_STATE", ("/dev/shm/v4l2emu-cardshapes-" + std::to_string(getpid())).c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE("stored source " + std::to_string(c.stored));
        StoreSource(c.stored);
        setenv("LD_PRELOAD", VONDRA_V4L2EMU, 1);
        Subprocess tuner({testsupport::TunerPath()});
        unsetenv("LD_PRELOAD");
        Window video = 0;
        ASSERT_TRUE(
            WaitUntil([&] { return (video = m_screen->Find(testsupport::kVideoTitle)) != 0; }, 30s))
            << tuner.Stderr();
        EXPECT_TRUE(WaitUntil([&] { return CardInput() == c.input; }, 30s)) << CardInput();
        Picture seen;
        const bool shown = WaitUntil(
            [&] {
                seen = Look(m_screen->D(), video, "");
                // No signal: black, with no bars (the panel may lie over part of it).
                return c.bars ? seen.colourful > 0.15
                              : seen.mean >= 0 && seen.colourful < 0.02 && seen.mean < 60;
            },
            30s);
        EXPECT_TRUE(shown) << "coloured " << seen.colourful << ", mean " << seen.mean;
        if (shots)
            Look(m_screen->D(), video,
                 std::string(shots) + "/usbtv-stored-" + std::to_string(c.stored) + ".ppm");
        EXPECT_EQ(m_screen->Find(kErrorTitle), 0u);
        if (c.stored == 2) {
            // The panel's input key (the keypad's divide) goes composite, S-video, composite:
            // TV and CATV, which the card lacks, are passed over without a box.
            // The panel comes up after the video window.
            const Window panel = m_screen->WaitFor(testsupport::kPanelTitle, 30s);
            ASSERT_NE(panel, 0u);
            for (const int expected : {1, 0, 1}) {
                Subprocess key({"/usr/bin/xdotool", "windowactivate", "--sync",
                                std::to_string(panel), "key", "KP_Divide"});
                key.Wait(30s);
                EXPECT_TRUE(WaitUntil([&] { return CardInput() == expected; }, 30s))
                    << "after a key, input " << CardInput() << " instead of " << expected;
            }
            EXPECT_EQ(m_screen->Find(kErrorTitle), 0u);
        }
        tuner.Signal(SIGTERM);
        EXPECT_TRUE(tuner.Wait(30s).has_value());
    }
    unsetenv("V4L2EMU_FAMILY");
    unsetenv("V4L2EMU_STATE");
}

} // namespace
