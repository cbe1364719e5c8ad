// The emulated V4L2 card pulled out of VondraTV and plugged back in, as a user's USB card is, on
// a private Xvfb with openbox while two busy loops load both cores: each time the picture's
// place says the picture has stopped, and once the card is back the picture moves again with the
// input, channel and brightness it had, though the card comes back as one just plugged in. The
// program's threads and descriptors do not grow from one return to the next.

#include "common/SettingsLayout.h"
#include "common/TunerCommand.h"
#include "platform/store/Registry.h"
#include "tests/support/Desktop.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/Screen.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tuner/video/BezelTiles.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using testsupport::PictureMoves;
using testsupport::Screen;
using testsupport::Subprocess;
using testsupport::WaitUntil;
using Clock = std::chrono::steady_clock;

constexpr int kCycles = 20;      // unplugged and plugged back in this often
constexpr int kCompositeAt = 16; // from this cycle on the user watches the composite input
constexpr long kChannel = 8;     // a station of the emulated card (181.25 MHz)
constexpr long kBrightness = 190;

// Every fourth pixel of every fourth row of the picture's still part: the bars and the
// station's digits above the moving box (the picture's top 80 %).
std::vector<unsigned long> Still(Screen& screen, Window window) {
    return screen.Grab(window, [](int width, int height) {
        return testsupport::Rect{bezel::kMarginLeft, bezel::kMarginTop,
                                 width - bezel::kMarginLeft - bezel::kMarginRight,
                                 (height - bezel::kMarginTop - bezel::kMarginBottom) * 8 / 10};
    });
}

// The share of samples of `a` and `b` that differ by more than `step` in some colour.
double Differing(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b,
                 int step = 24) {
    if (a.size() != b.size() || a.empty())
        return 1;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff)) > step) {
                ++differing;
                break;
            }
    return double(differing) / double(a.size());
}

// Threads and open descriptors of process `pid`.
struct Usage {
    int threads = 0;
    int fds = 0;
};
Usage UsageOf(pid_t pid) {
    Usage usage;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0)
            usage.threads = std::atoi(line.c_str() + 8);
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++usage.fds;
    return usage;
}

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

void StoreNumber(const char* keyName, const char* value, DWORD number) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, keyName, &key), ERROR_SUCCESS);
    RegSetValueExA(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    RegCloseKey(key);
}

class CardReturn : public testsupport::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (HasFatalFailure())
            return;
        LoadBothCores();
        // The card's node in a folder of its own, which VondraTV scans instead of /dev.
        const std::string dev = m_config.Root() + "/dev";
        std::filesystem::create_directories(dev);
        m_node = dev + "/video0";
        Plug();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Vondra\\Devices", &key),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "V4L2Paths", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_node.c_str()),
                       static_cast<DWORD>(m_node.size() + 1));
        RegCloseKey(key);
        StoreNumber(settings::kChannelKey, settings::kSource, 0);
        StoreNumber(settings::kChannelKey, settings::kTVChannel, kChannel);
    }
    void Plug() { std::ofstream(m_node).put('\n'); }
    void Unplug() { ASSERT_EQ(::unlink(m_node.c_str()), 0); }

    std::unique_ptr<Subprocess> StartTuner() {
        setenv("LD_PRELOAD", VONDRA_V4L2EMU, 1);
        setenv("V4L2EMU_PATH", m_node.c_str(), 1);
        setenv("V4L2EMU_PATH_FILE", "1", 1);
        auto tuner =
            std::make_unique<Subprocess>(std::vector<std::string>{testsupport::TunerPath()});
        unsetenv("LD_PRELOAD");
        unsetenv("V4L2EMU_PATH");
        unsetenv("V4L2EMU_PATH_FILE");
        return tuner;
    }

    // The still part once it has settled (the tuner locked, the values taken): two grabs a
    // second apart that agree.
    std::vector<unsigned long> Settled(Screen& screen, Window window) {
        std::vector<unsigned long> before = Still(screen, window), now;
        WaitUntil(
            [&] {
                const auto earliest = Clock::now() + 1s;
                WaitUntil([&] { return Clock::now() >= earliest; }, 2s);
                now = Still(screen, window);
                const bool same = !now.empty() && Differing(before, now) < 0.001;
                before = now;
                return same;
            },
            30s);
        return now;
    }

    testsupport::TempConfig m_config;
    std::string m_node;
};

TEST_F(CardReturn, APulledCardIsPickedUpAgainWithItsInputChannelAndPicture) {
    Screen screen;
    auto tuner = StartTuner();
    const Window video = screen.WaitFor(testsupport::kVideoTitle, 30s);
    ASSERT_NE(video, 0u) << tuner->Stderr();
    ASSERT_TRUE(PictureMoves(screen, video)) << tuner->Stderr();
    // What the user has changed since the start: only the card knows it.
    testsupport::SendTunerCommand(screen.D(), video, TC_SET_BRIGHTNESS, kBrightness);
    std::vector<unsigned long> reference = Settled(screen, video);
    ASSERT_FALSE(reference.empty());

    Usage early{}, late{};
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(testing::Message() << "cycle " << cycle);
        if (cycle == kCompositeAt) {
            testsupport::SendTunerCommand(screen.D(), video, TC_SELECT_SOURCE, 2);
            const std::vector<unsigned long> before = reference;
            reference = Settled(screen, video);
            // The camera feed shows no station's digits.
            ASSERT_GT(Differing(before, reference), 0.001);
        }
        Unplug();
        ASSERT_TRUE(WaitUntil(
            [&] {
                return screen.Covered(video) &&
                       Occurrences(tuner->Stderr(), "waiting for it to come back") > cycle;
            },
            30s))
            << "no word of the lost picture; " << tuner->Stderr();
        if (cycle == 0) {
            const std::string log = tuner->Stderr();
            // The picture's place and the log name the cause: the device has gone.
            EXPECT_NE(log.find("80070037"), std::string::npos) << log;
        }

        Plug();
        double differing = 1;
        ASSERT_TRUE(WaitUntil(
            [&] {
                if (screen.Covered(video))
                    return false;
                const std::vector<unsigned long> now = Still(screen, video);
                differing = Differing(reference, now);
                return differing < 0.002;
            },
            30s))
            << "not the picture the user had: " << differing * 100 << " % differs; "
            << tuner->Stderr();
        ASSERT_TRUE(PictureMoves(screen, video)) << tuner->Stderr();
        EXPECT_EQ(Occurrences(tuner->Stderr(), "is back"), cycle + 1);

        const Usage usage = UsageOf(tuner->Pid());
        std::printf("cycle %d: %d threads, %d descriptors\n", cycle, usage.threads, usage.fds);
        // Buffers in flight and a graph still going come and go: the least of the early
        // returns against the least of the late ones, which anything kept per return raises.
        const auto least = [&](Usage& floor) {
            floor = floor.threads == 0 ? usage
                                       : Usage{std::min(floor.threads, usage.threads),
                                               std::min(floor.fds, usage.fds)};
        };
        if (cycle >= 1 && cycle < kCycles / 4)
            least(early);
        else if (cycle >= kCycles * 3 / 4)
            least(late);
    }
    std::printf("least early: %d threads, %d descriptors; least late: %d threads, %d "
                "descriptors\n",
                early.threads, early.fds, late.threads, late.fds);
    EXPECT_LE(late.threads, early.threads);
    EXPECT_LE(late.fds, early.fds + 1);
    tuner->Signal(SIGTERM);
    EXPECT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();
}

} // namespace
