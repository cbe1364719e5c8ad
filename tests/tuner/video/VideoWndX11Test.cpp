// The video window on a real X server (Xvfb) with a real window manager (openbox): tuner
// commands sent by another program as client messages, and the minimum size the window
// manager keeps.

#include "tests/tuner/video/VideoWndFixture.h"

#include "tests/support/Subprocess.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

bool Pump(const std::function<bool()>& done) {
    return testsupport::WaitUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return done();
        },
        10s);
}

std::string Sender() {
    return testsupport::BinDir() + "/send_tuner_command";
}

int RunProgram(std::vector<std::string> argv, std::string* out = nullptr) {
    testsupport::Subprocess p(std::move(argv));
    const auto rc = p.Wait(10s);
    if (out)
        *out = p.Stdout();
    return rc.value_or(-1);
}

using VideoWndX11 = VideoWndFixture;

TEST_F(VideoWndX11, ClientMessagesFromAnotherProgramAreCarriedOutInOrder) {
    MakeWindow();
    window->show();
    const std::string id = std::to_string(HwndOf(window.get()));
    CCaptureEngine* engine = window->Engine();

    fake.ClearCalls();
    ASSERT_EQ(RunProgram({Sender(), id, std::to_string(TC_SET_CHANNEL), "300"}), 0);
    ASSERT_TRUE(Pump([&] { return !fake.Calls("tuner.put_Channel(").empty(); }));
    const auto viaX = fake.Calls("tuner.");
    fake.ClearCalls();
    engine->Tune(44); // the low 8 bits of 300
    EXPECT_EQ(viaX, fake.Calls("tuner."));

    // Two commands in one go: the index first, then the value it applies to.
    fake.ClearCalls();
    ASSERT_EQ(RunProgram({Sender(), id, std::to_string(TC_SELECT_ADJUSTMENT), "2",
                          std::to_string(TC_ADJUSTMENT_VALUE), "99"}),
              0);
    ASSERT_TRUE(Pump([&] { return !fake.Calls("vcap.Set(").empty(); }));
    EXPECT_EQ(window->AdjustIndex(), 2);
    const auto setViaX = fake.Calls("vcap.Set(");
    fake.ClearCalls();
    engine->SetHue(99);
    EXPECT_EQ(setViaX, fake.Calls("vcap.Set("));

    // A negative argument travels as a signed 32-bit number.
    ASSERT_EQ(RunProgram({Sender(), id, std::to_string(TC_ALWAYS_ON_TOP), "-7"}), 0);
    ASSERT_TRUE(Pump([&] { return window->AlwaysOnTop() != 0; }));
    EXPECT_EQ(window->AlwaysOnTop(), -7);
}

// Always-on-top is the window manager's topmost band; the right-click release takes the
// window out of it and brings a minimised panel back.
TEST_F(VideoWndX11, AlwaysOnTopIsTheTopmostBandAndTheRightClickReleasesIt) {
    MakeWindow();
    window->show();
    panel.resize(200, 80);
    panel.show();
    const std::string id = std::to_string(HwndOf(window.get()));
    ASSERT_TRUE(Pump([&] { return window->windowHandle()->isExposed(); }));
    auto above = [&] {
        std::string state;
        RunProgram({Sender(), id, "state"}, &state);
        return state.find("_NET_WM_STATE_ABOVE") != std::string::npos;
    };
    EXPECT_FALSE(above());
    Send(TC_ALWAYS_ON_TOP, 1);
    EXPECT_TRUE(Pump(above));

    panel.showMinimized();
    ASSERT_TRUE(Pump([&] { return !panel.windowHandle()->isExposed(); }));
    boxAnswer = IDYES;
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(60, 60), QPointF(60, 60), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &right);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(window->AlwaysOnTop(), 0);
    EXPECT_TRUE(Pump([&] { return !above(); }));
    EXPECT_TRUE(Pump([&] { return panel.windowHandle()->isExposed() && !panel.isMinimized(); }));
    ASSERT_EQ(panel.commands.size(), 1u);
    EXPECT_EQ(panel.commands[0].code, TC_ALWAYS_ON_TOP);
}

TEST_F(VideoWndX11, WindowManagerKeepsTheMinimumSize) {
    MakeWindow(300, 200);
    window->show();
    const std::string id = std::to_string(HwndOf(window.get()));
    ASSERT_TRUE(Pump([&] { return window->isVisible() && window->windowHandle()->isExposed(); }))
        << window->isVisible() << window->windowHandle()->isExposed() << window->width();

    std::string hints;
    ASSERT_EQ(RunProgram({Sender(), id, "hints"}, &hints), 0);
    EXPECT_EQ(hints, "min 128 100\n");

    // A size above the minimum is granted (so the request path works) ...
    ASSERT_EQ(RunProgram({Sender(), id, "resize", "200", "150"}), 0);
    ASSERT_TRUE(Pump([&] { return window->size() == QSize(200, 150); }))
        << window->width() << "x" << window->height();
    // ... one below it is not.
    ASSERT_EQ(RunProgram({Sender(), id, "resize", "60", "40"}), 0);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(window->width(), 128);
    EXPECT_GE(window->height(), 100);
}

// A scan whose report window belongs to another X client: each channel found arrives there as
// a WM_TUNER_COMMAND client message, in order; a report window that goes away ends the scan.
TEST_F(VideoWndX11, ScanReportsReachAWindowOfAnotherProgram) {
    MakeWindow();
    fake.Filter("tuner").stations = {5, 12, 30};
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window target =
        XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    const Atom type = XInternAtom(other, "WM_TUNER_COMMAND", False);
    XSync(other, False);
    const auto scanning = [&] { return window->Engine()->Scanning(); };

    Send(TC_SCAN_TV, static_cast<LPARAM>(target));
    std::vector<long> found;
    bool ended = false;
    EXPECT_TRUE(Pump([&] {
        while (XPending(other) > 0) {
            XEvent ev;
            XNextEvent(other, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == type &&
                ev.xclient.format == 32) {
                // Each channel found, then the scan's end.
                if (ended)
                    ADD_FAILURE() << "a report after the end";
                if (ev.xclient.data.l[0] == static_cast<long>(TC_SCAN_STOP)) {
                    ended = true;
                    continue;
                }
                EXPECT_EQ(ev.xclient.data.l[0], static_cast<long>(TC_CHANNEL_FOUND));
                found.push_back(ev.xclient.data.l[1]);
            }
        }
        return ended && !scanning();
    }));
    EXPECT_EQ(found, (std::vector<long>{5, 12, 30}));

    // The report window is gone: the scan stops well before the band is through.
    fake.Filter("tuner").stations = {};
    XDestroyWindow(other, target);
    XSync(other, False);
    fake.ClearCalls();
    Send(TC_SCAN_TV, static_cast<LPARAM>(target));
    EXPECT_TRUE(Pump([&] { return !scanning(); }));
    EXPECT_LT(fake.Calls("tuner.AutoTune(").size(), 5u);
    XCloseDisplay(other);
}

} // namespace

// Xvfb with openbox first, then the application on it.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    testsupport::XvfbServer xvfb;
    if (!xvfb.Started()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    if (xvfb.StartWindowManager() <= 0) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
