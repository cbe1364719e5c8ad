// The built VondraTV on Qt's Wayland platform under a headless Weston, with no X server at all:
// it shows the virtual card's moving picture, painted from the frames it gets, and ends as
// usual; a second start is refused, and vondra-command reaches it through its socket.

#include "common/SettingsLayout.h"
#include "common/TunerCommand.h"
#include "platform/ui/UserChannelClient.h"
#include "tests/support/Desktop.h"
#include "tests/support/StoredValues.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/WestonServer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::Subprocess;
using testsupport::WaitUntil;
using testsupport::WestonServer;

// One screenshot, and how many of its pixels belong to windows (any colour but the desktop's):
// that count changes when a window appears, moves or changes size, never with what a window
// shows.
struct Look {
    QImage image;
    long windows = 0;
    std::string file;
};

Look Read(const std::string& file) {
    Look look{QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32), 0, file};
    for (int y = 0; y < look.image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(look.image.constScanLine(y));
        for (int x = 0; x < look.image.width(); ++x)
            look.windows += (line[x] & 0xFFFFFF) != WestonServer::kBackground;
    }
    return look;
}

long DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    long count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += (p[x] & 0xFFFFFF) != (q[x] & 0xFFFFFF);
    }
    return count;
}

// Keeps a screenshot beside the test's output, for a look when the test fails.
std::string Keep(const Look& look, const char* name) {
    const std::string kept = std::filesystem::temp_directory_path().string() + "/" + name;
    std::error_code ignored;
    std::filesystem::copy_file(look.file, kept, std::filesystem::copy_options::overwrite_existing,
                               ignored);
    return kept;
}

TEST(VondraTVOnWayland, ShowsTheMovingPicture) {
    testsupport::TempConfig config;
    WestonServer weston;
    ASSERT_EQ(weston.Error(), "") << "Weston did not start";
    std::string error;
    auto capture = [&](Look* look) {
        const std::string file = weston.Capture(&error);
        if (!file.empty())
            *look = Read(file);
        return !file.empty();
    };
    // The desktop is drawn (its shell paints the background a moment after the compositor
    // starts): no pixel of another colour.
    Look desktop;
    bool shown = false;
    const bool drawn = WaitUntil(
        [&] {
            shown = capture(&desktop);
            return !shown || desktop.windows == 0;
        },
        60s);
    ASSERT_TRUE(shown) << error;
    ASSERT_TRUE(drawn) << "the desktop was never drawn: " << Keep(desktop, "vondra-wayland-0.png");

    setenv("QT_QPA_PLATFORM", "wayland", 1);
    setenv("LANG", "ko_KR.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    Subprocess tuner({testsupport::TunerPath()});
    // The windows are up and stay put: two screenshots in a row with the same window pixels,
    // at least a whole 640 x 480 picture of them.
    Look first, second;
    bool captured = capture(&second);
    ASSERT_TRUE(captured) << error;
    const bool settled = WaitUntil(
        [&] {
            first = second;
            captured = capture(&second);
            return !captured || !tuner.Running() ||
                   (second.windows >= 640 * 480 && second.windows == first.windows);
        },
        120s);
    ASSERT_TRUE(captured) << error;
    ASSERT_TRUE(tuner.Running()) << "exit " << tuner.Wait(0ms).value_or(-1) << ": "
                                 << tuner.Stderr();
    ASSERT_TRUE(settled) << "the windows never settled: " << Keep(second, "vondra-wayland-1.png");

    // The picture moves: a later screenshot of the same windows differs from the first.
    Look later;
    long changed = 0;
    const bool moved = WaitUntil(
        [&] {
            captured = capture(&later);
            changed =
                later.windows == first.windows ? DifferentPixels(first.image, later.image) : 0;
            return !captured || changed >= 1000;
        },
        30s);
    ASSERT_TRUE(captured) << error;
    EXPECT_TRUE(moved) << changed << " pixels changed; screenshots "
                       << Keep(first, "vondra-wayland-1.png") << " and "
                       << Keep(later, "vondra-wayland-2.png");

    tuner.Signal(SIGTERM);
    EXPECT_EQ(tuner.Wait(60s), 0) << tuner.Stderr();
    EXPECT_EQ(tuner.Stderr(), "");
}

using Result = testsupport::CommandResult;
const auto Command = testsupport::RunVondraCommand;

// The tuner of this user answers on its socket: it has made its windows and takes requests.
bool TunerAnswers() {
    userchannel::Client client;
    return client.Connect(kTunerChannelName) && client.WriteLine(kTunerStopCaptureRequest) &&
           client.ReadLine(2000) == "0";
}

// On a Wayland compositor no X display marks the running tuner: its socket does. A second
// start shows the box (its title reaches the compositor; the second tuner's windows never do)
// and ends with 0 once it is dismissed, the first runs on. vondra-command's words reach the
// tuner through the socket as they do over X: a channel number goes through the panel (which
// stores it), the panel's channel key steps it, a scan prints the band's stations, the exit key
// ends it.
TEST(VondraTVOnWayland, SecondStartRefusedAndCommandsReachItThroughItsSocket) {
    testsupport::TempConfig config;
    WestonServer weston;
    ASSERT_EQ(weston.Error(), "") << "Weston did not start";
    testsupport::WriteNumber(settings::kChannelKey, settings::kSource, 0);
    testsupport::WriteNumber(settings::kChannelKey, settings::kTVChannel, 5);
    // Channels 4 and 6 registered, for the panel's channel keys to step between.
    std::string registered(settings::kTVLength, '0');
    registered[4] = registered[6] = '1';
    testsupport::WriteString(settings::kChannelKey, settings::kTV, registered);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    setenv("LANG", "ko_KR.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");

    Subprocess tuner({testsupport::TunerPath()});
    ASSERT_TRUE(WaitUntil([&] { return !tuner.Running() || TunerAnswers(); }, 120s));
    ASSERT_TRUE(tuner.Running()) << tuner.Stderr();

    {
        // The protocol as the compositor sees it, on stderr.
        setenv("WAYLAND_DEBUG", "client", 1);
        Subprocess second({testsupport::TunerPath()});
        unsetenv("WAYLAND_DEBUG");
        const std::string boxTitle = "set_title(\"Vondra Tuner Execute\")";
        const bool boxShown = WaitUntil(
            [&] {
                return !second.Running() || second.Stderr().find(boxTitle) != std::string::npos;
            },
            60s);
        ASSERT_TRUE(boxShown && second.Running())
            << "no box; exit " << second.Wait(0ms).value_or(-1) << "\n"
            << second.Stderr().substr(0, 4000);
        EXPECT_EQ(second.Stderr().find(testsupport::kVideoTitle), std::string::npos);
        // No key reaches a headless compositor's window: the exit signal dismisses the box.
        second.Signal(SIGTERM);
        EXPECT_EQ(second.Wait(30s), 0);
    }
    EXPECT_TRUE(tuner.Running());
    EXPECT_TRUE(TunerAnswers());

    // The panel stores a channel it takes as soon as it takes it.
    const auto stored = [](DWORD channel) {
        return WaitUntil(
            [&] {
                return testsupport::ReadRaw(settings::kChannelKey, settings::kTVChannel) ==
                       std::string(reinterpret_cast<const char*>(&channel), 4);
            },
            30s);
    };
    Result r = Command({"channel", "7"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(stored(7));
    // The panel's channel key steps down from 7 to the registered 6.
    r = Command({"channel", "down"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(stored(6));
    r = Command({"channel", "7"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(stored(7));
    r = Command({"scan", "antenna"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "4\n6\n9\n11\n13\n24\n46\n");
    r = Command({"record", "stop"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("진행 중인 녹화가 없습니다"), std::string::npos) << r.err;
    r = Command({"quit"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(tuner.Wait(60s), 0) << tuner.Stderr();
    EXPECT_EQ(tuner.Stderr(), "");
    EXPECT_TRUE(stored(7));

    r = Command({"channel", "7"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "vondra-command: VondraTV가 실행 중이 아닙니다\n");
}

} // namespace
