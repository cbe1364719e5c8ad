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

} // namespace testsupport
