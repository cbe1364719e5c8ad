#include "tests/support/Desktop.h"

#include "tests/support/Subprocess.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>

namespace testsupport {

using namespace std::chrono_literals;

std::string TunerPath() {
    return BinDir() + "/VondraTV";
}

void UseKoreanDesktop() {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LANG", "ko_KR.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
}

bool Viewable(HWND window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XWindowAttributes a{};
    const bool viewable = XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable;
    XCloseDisplay(d);
    return viewable;
}

void PressKeys(HWND window, const std::string& keys) {
    Subprocess focus({"/usr/bin/xdotool", "windowfocus", "--sync", std::to_string(window)});
    focus.Wait(10s);
    Subprocess press({"/usr/bin/xdotool", "key", keys});
    press.Wait(10s);
}

void SendTunerCommand(Display* display, HWND window, WPARAM code, long argument) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_TUNER_COMMAND", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(code);
    event.xclient.data.l[1] = argument;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

} // namespace testsupport
