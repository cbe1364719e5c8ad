// The built VondraTV on Qt's Wayland platform under a headless Weston, with no X server at all:
// it shows the virtual card's moving picture, painted from the frames it gets, and ends as
// usual.

#include "tests/support/Desktop.h"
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

} // namespace
