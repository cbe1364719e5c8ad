// The video window on a real X server (Xvfb) with a real window manager (openbox): tuner
// commands sent by another program as client messages, the minimum size the window manager
// keeps, and the X server's own clicks on the picture.

#include "tests/tuner/video/VideoWndFixture.h"

#include "platform/media/drivers/DriverTable.h"
#include "platform/media/render/WidgetVideoHost.h"
#include "tests/support/Wait.h"
#include "tests/support/Subprocess.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using testsupport::ProcessUntil;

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
    ASSERT_TRUE(ProcessUntil([&] { return !fake.Calls("tuner.put_Channel(").empty(); }));
    const auto viaX = fake.Calls("tuner.");
    fake.ClearCalls();
    engine->Tune(44); // the low 8 bits of 300
    EXPECT_EQ(viaX, fake.Calls("tuner."));

    // Two commands in one go: the index first, then the value it applies to.
    fake.ClearCalls();
    ASSERT_EQ(RunProgram({Sender(), id, std::to_string(TC_SELECT_ADJUSTMENT), "2",
                          std::to_string(TC_ADJUSTMENT_VALUE), "99"}),
              0);
    ASSERT_TRUE(ProcessUntil([&] { return !fake.Calls("vcap.Set(").empty(); }));
    EXPECT_EQ(window->AdjustIndex(), 2);
    const auto setViaX = fake.Calls("vcap.Set(");
    fake.ClearCalls();
    engine->SetHue(99);
    EXPECT_EQ(setViaX, fake.Calls("vcap.Set("));

    // A negative argument travels as a signed 32-bit number.
    ASSERT_EQ(RunProgram({Sender(), id, std::to_string(TC_ALWAYS_ON_TOP), "-7"}), 0);
    ASSERT_TRUE(ProcessUntil([&] { return window->AlwaysOnTop() != 0; }));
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
    ASSERT_TRUE(ProcessUntil([&] { return window->windowHandle()->isExposed(); }));
    auto above = [&] {
        std::string state;
        RunProgram({Sender(), id, "state"}, &state);
        return state.find("_NET_WM_STATE_ABOVE") != std::string::npos;
    };
    EXPECT_FALSE(above());
    Send(TC_ALWAYS_ON_TOP, 1);
    EXPECT_TRUE(ProcessUntil(above));

    panel.showMinimized();
    ASSERT_TRUE(ProcessUntil([&] { return !panel.windowHandle()->isExposed(); }));
    boxAnswer = IDYES;
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(60, 60), QPointF(60, 60), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &right);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(window->AlwaysOnTop(), 0);
    EXPECT_TRUE(ProcessUntil([&] { return !above(); }));
    EXPECT_TRUE(
        ProcessUntil([&] { return panel.windowHandle()->isExposed() && !panel.isMinimized(); }));
    ASSERT_EQ(panel.commands.size(), 1u);
    EXPECT_EQ(panel.commands[0].code, TC_ALWAYS_ON_TOP);
}

// The X server's own pointer (XTest, through xdotool) at `x`, `y` of `window`, then `actions`.
void Pointer(HWND window, int x, int y, std::vector<std::string> actions) {
    // No --sync: it waits for a motion that never comes when the pointer is there already.
    std::vector<std::string> argv = {"/usr/bin/xdotool",     "mousemove",       "--window",
                                     std::to_string(window), std::to_string(x), std::to_string(y)};
    argv.insert(argv.end(), actions.begin(), actions.end());
    ASSERT_EQ(RunProgram(argv), 0);
}

// Where the window's top-left corner is on the screen, as the X server has it.
QPoint OnScreen(HWND window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XCloseDisplay(d);
    return {x, y};
}

// No client holds the pointer (the window manager grabs it while it moves a window).
bool PointerFree() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const bool free = XGrabPointer(d, DefaultRootWindow(d), False, 0, GrabModeAsync, GrabModeAsync,
                                   None, None, CurrentTime) == GrabSuccess;
    XCloseDisplay(d); // which also ends a grab of its own
    return free;
}

// Presses on the picture, not only on the bezel, reach the window's own mouse handling, whatever
// shows the picture: the renderer's X window inside the video window (ximagesink here, Xvfb has
// no XVideo) or no window at all (the renderer keeps its frames off screen). The clicks come
// before any frame is on screen, then with frames, after always-on-top is set, after a resize.
TEST_F(VideoWndX11, PressesOnThePictureReachTheWindow) {
    for (const bool onScreen : {true, false}) {
        SCOPED_TRACE(onScreen ? "picture in its own window" : "picture off screen");
        boxes.clear();
        panel.commands.clear();
        window = std::make_unique<CVideoWnd>([onScreen](std::unique_ptr<EngineHost> host) {
            return std::make_unique<CCaptureEngine>(
                std::move(host), onScreen ? SystemDeviceSet(std::make_shared<WidgetVideoHost>())
                                          : SystemDeviceSet());
        });
        window->Create(QStringLiteral("Vondra Tuner( WIN2000 )"), RECT{40, 40, 440, 340});
        window->SetPanelWnd(HwndOf(&panel));
        ASSERT_TRUE(window->Engine()->Previewing());
        // No frame until the first clicks are done: the picture shows its window's black.
        window->Engine()->StopPreview();
        const HWND id = HwndOf(window.get());
        panel.setGeometry(700, 600, 200, 80); // away from where the clicks go
        panel.show();
        window->show();
        ASSERT_TRUE(ProcessUntil([&] { return window->windowHandle()->isExposed(); }));
        const RECT r = CVideoWnd::PictureRect(400, 300, false);
        const QRect picture(r.left, r.top, r.right, r.bottom);
        // Whether the picture has a window of its own over the window's area.
        const auto children = window->findChildren<QWidget*>();
        ASSERT_EQ(std::any_of(children.begin(), children.end(),
                              [&](QWidget* child) {
                                  return child->internalWinId() != 0 &&
                                         child->geometry().contains(picture.center());
                              }),
                  onScreen);

        const auto black = [&] {
            const QImage shot = window->screen()->grabWindow(id).toImage();
            return shot.pixelColor(picture.center()) == QColor(Qt::black) &&
                   shot.pixelColor(picture.topLeft() + QPoint(40, 40)) == QColor(Qt::black);
        };
        if (onScreen) {
            ASSERT_TRUE(black());
        }

        // Right button with always-on-top on, before the first frame: the question, then the
        // panel back.
        Send(TC_ALWAYS_ON_TOP, 1);
        boxAnswer = IDYES;
        panel.showMinimized();
        ASSERT_TRUE(ProcessUntil([&] { return !panel.windowHandle()->isExposed(); }));
        Pointer(id, picture.center().x(), picture.center().y(), {"click", "3"});
        ASSERT_TRUE(ProcessUntil([&] { return boxes.size() == 1; }));
        EXPECT_EQ(boxes[0].caption, QStringLiteral("항상위 해제"));
        EXPECT_EQ(window->AlwaysOnTop(), 0);
        EXPECT_TRUE(ProcessUntil(
            [&] { return panel.windowHandle()->isExposed() && panel.isActiveWindow(); }));

        window->Engine()->StartPreview();
        if (onScreen) {
            // Frames on screen: the picture is no longer its window's black.
            ASSERT_TRUE(ProcessUntil([&] { return !black(); }));
        }
        // Always-on-top off: no question, the panel only comes back.
        panel.showMinimized();
        ASSERT_TRUE(ProcessUntil([&] { return !panel.windowHandle()->isExposed(); }));
        Pointer(id, picture.center().x(), picture.center().y(), {"click", "3"});
        EXPECT_TRUE(ProcessUntil(
            [&] { return panel.windowHandle()->isExposed() && panel.isActiveWindow(); }));
        EXPECT_EQ(boxes.size(), 1u);

        // A double click maximises, another restores.
        Pointer(id, picture.center().x(), picture.center().y(),
                {"click", "--repeat", "2", "--delay", "60", "1"});
        ASSERT_TRUE(ProcessUntil([&] { return window->isMaximized() && window->width() > 400; }));
        Pointer(id, window->width() / 2, window->height() / 2,
                {"click", "--repeat", "2", "--delay", "60", "1"});
        ASSERT_TRUE(ProcessUntil([&] { return !window->isMaximized() && window->width() == 400; }));

        // A drag moves the window: the move starts with the first motion of the held button.
        // The window manager moves the window as the pointer goes, and tells Qt only at the end.
        const QPoint before = OnScreen(id);
        Pointer(id, picture.center().x(), picture.center().y(), {"mousedown", "1"});
        ASSERT_TRUE(ProcessUntil([&] { return QGuiApplication::mouseButtons() & Qt::LeftButton; }));
        EXPECT_TRUE(ProcessUntil([&] {
            RunProgram({"/usr/bin/xdotool", "mousemove_relative", "4", "3"});
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return OnScreen(id).x() > before.x() + 20;
        })) << "the window did not follow the drag";
        ASSERT_EQ(RunProgram({"/usr/bin/xdotool", "mouseup", "1"}), 0);
        // The move ends when the window manager lets the pointer go.
        ASSERT_TRUE(ProcessUntil(PointerFree));
        EXPECT_GT(OnScreen(id).y(), before.y());

        // After a resize and with always-on-top on again: the question, answered No this time.
        window->resize(300, 240);
        ASSERT_TRUE(ProcessUntil([&] { return window->size() == QSize(300, 240); }));
        Send(TC_ALWAYS_ON_TOP, 1);
        boxAnswer = IDNO;
        const RECT smaller = CVideoWnd::PictureRect(300, 240, false);
        Pointer(id, smaller.left + smaller.right - 5, smaller.top + smaller.bottom - 5,
                {"click", "3"});
        ASSERT_TRUE(ProcessUntil([&] { return boxes.size() == 2; }));
        EXPECT_EQ(window->AlwaysOnTop(), 1);
        window.reset();
    }
}

TEST_F(VideoWndX11, WindowManagerKeepsTheMinimumSize) {
    MakeWindow(300, 200);
    window->show();
    const std::string id = std::to_string(HwndOf(window.get()));
    ASSERT_TRUE(ProcessUntil([&] {
        return window->isVisible() && window->windowHandle()->isExposed();
    })) << window->isVisible()
        << window->windowHandle()->isExposed() << window->width();

    std::string hints;
    ASSERT_EQ(RunProgram({Sender(), id, "hints"}, &hints), 0);
    EXPECT_EQ(hints, "min 128 100\n");

    // A size above the minimum is granted (so the request path works) ...
    ASSERT_EQ(RunProgram({Sender(), id, "resize", "200", "150"}), 0);
    ASSERT_TRUE(ProcessUntil([&] { return window->size() == QSize(200, 150); }))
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
    EXPECT_TRUE(ProcessUntil([&] {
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
    EXPECT_TRUE(ProcessUntil([&] { return !scanning(); }));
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
