// The panel on a real X server (Xvfb): keys pressed through XTest, as a user types them, reach
// the key map with the virtual keys Win32 gives them, by the key and not by the character it
// types, on a US and a French layout.

#include "PanelFixture.h"

#include "platform/base/VirtualKeys.h"
#include "platform/ui/KeyEvents.h"
#include "tests/support/Subprocess.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's event-type macros would hide Qt's enumerators of the same names.
#undef KeyPress
#undef KeyRelease

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

using namespace paneltest;
using namespace std::chrono_literals;

namespace {

// The virtual key of every key press that reaches the watched widget.
class KeyLog : public QObject {
public:
    std::vector<WPARAM> keys;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress)
            if (const auto m = KeyDownMessage(*static_cast<QKeyEvent*>(e)))
                keys.push_back(m->virtualKey);
        return false;
    }
};

class PanelX11Test : public PanelTest {
protected:
    void SetUp() override {
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
    }
    void TearDown() override {
        if (m_display)
            XCloseDisplay(m_display);
    }

    // Shows the panel and gives it the keyboard focus (without a window manager it takes it).
    void ShowFocused() {
        m_panel->show();
        ASSERT_TRUE(ProcessUntil([&] { return m_panel->windowHandle()->isExposed(); }));
        m_panel->activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return m_panel->isActiveWindow(); }));
    }

    // Presses and releases each key of `codes` in turn, with Shift held when `shift`.
    void Tap(const std::vector<KeyCode>& codes, bool shift = false) {
        const KeyCode shiftKey = XKeysymToKeycode(m_display, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(m_display, shiftKey, True, CurrentTime);
        for (KeyCode c : codes) {
            XTestFakeKeyEvent(m_display, c, True, CurrentTime);
            XTestFakeKeyEvent(m_display, c, False, CurrentTime);
        }
        if (shift)
            XTestFakeKeyEvent(m_display, shiftKey, False, CurrentTime);
        XSync(m_display, False);
    }

    Display* m_display = nullptr;
};

TEST_F(PanelX11Test, ShiftedDigitsAndTheFrenchDigitRowEnterChannels) {
    Create();
    KeyLog log;
    m_panel->installEventFilter(&log);
    ShowFocused();
    // The digit row's keys, 1 to 9 and 0, found on the server's US layout.
    std::vector<KeyCode> row;
    for (KeySym digit : {XK_1, XK_2, XK_3, XK_4, XK_5, XK_6, XK_7, XK_8, XK_9, XK_0})
        row.push_back(XKeysymToKeycode(m_display, digit));

    // Shift+1 Shift+2 types "!@" and enters channel 12.
    Tap({row[0], row[1]}, true);
    ASSERT_TRUE(ProcessUntil([&] { return !m_video.Commands().empty(); })) << log.keys.size();
    EXPECT_EQ(log.keys, (std::vector<WPARAM>{VK_SHIFT, 0x31, 0x32}));
    EXPECT_EQ(m_video.Commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{TC_SET_CHANNEL, 12}}));

    // On French AZERTY the row types "&é\"'(-è_çà" without Shift; its keys are still the digits:
    // 12, 34, 56, then 78 and 90 (above 69) give back 56.
    testsupport::Subprocess layout({"/usr/bin/setxkbmap", "fr"});
    ASSERT_EQ(layout.Wait(30s), 0) << layout.Stderr();
    log.keys.clear();
    m_video.received.clear();
    Tap(row);
    ASSERT_TRUE(ProcessUntil([&] { return m_video.Commands().size() == 5; })) << log.keys.size();
    EXPECT_EQ(log.keys,
              (std::vector<WPARAM>{0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30}));
    EXPECT_EQ(m_video.Commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{TC_SET_CHANNEL, 12},
                                                                          {TC_SET_CHANNEL, 34},
                                                                          {TC_SET_CHANNEL, 56},
                                                                          {TC_SET_CHANNEL, 56},
                                                                          {TC_SET_CHANNEL, 56}}));
}

} // namespace

// Xvfb first (no window manager), then the application on it.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    testsupport::XvfbServer xvfb;
    if (!xvfb.Started()) {
        std::fprintf(stderr, "Xvfb did not start\n");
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
