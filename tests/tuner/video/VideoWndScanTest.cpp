// The scan commands at the video window: the engine's worker thread reports each channel with
// a signal, by blocking send, to the window named in the command.

#include "tests/tuner/video/VideoWndFixture.h"

#include "tests/support/Subprocess.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

using VideoWnd = VideoWndFixture;

// Scan commands start a worker that reports to the window named in the argument (an X id),
// not to the video window; TC_SCAN_STOP asks it to stop.
TEST_F(VideoWnd, ScanCommandsReportToTheNamedWindow) {
    MakeWindow();
    fake.Filter("tuner").stations = {5, 12, 30};
    RecordingPanel target;
    const struct {
        WPARAM code;
        std::vector<LPARAM> found;
    } cases[] = {
        {TC_SCAN_TV, {5, 12, 30}},
        {TC_SCAN_CATV, {5, 12, 30}},
    };
    for (const auto& c : cases) {
        target.commands.clear();
        Send(c.code, static_cast<LPARAM>(HwndOf(&target)));
        ASSERT_TRUE(testsupport::ProcessUntil([&] { return !window->Engine()->Scanning(); }, 20s));
        QCoreApplication::processEvents();
        std::vector<LPARAM> found;
        for (const auto& cmd : target.commands) {
            EXPECT_EQ(cmd.code, TC_CHANNEL_FOUND);
            found.push_back(cmd.argument);
        }
        EXPECT_EQ(found, c.found) << c.code;
    }
    EXPECT_TRUE(panel.commands.empty());

    // Stop: the worker ends before the band is through.
    target.commands.clear();
    fake.Filter("tuner").stations = {60, 61, 62, 63, 64, 65, 66, 67, 68, 69};
    Send(TC_SCAN_TV, static_cast<LPARAM>(HwndOf(&target)));
    Send(TC_SCAN_STOP, 0);
    ASSERT_TRUE(testsupport::ProcessUntil([&] { return !window->Engine()->Scanning(); }, 20s));
    EXPECT_LT(target.commands.size(), 10u);
}

} // namespace
