#include "tests/support/Desktop.h"

#include "tests/support/Subprocess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

unsigned long FindWindowBelow(Display* display, unsigned long window,
                              const std::function<bool(unsigned long)>& match) {
    if (match(window))
        return window;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i)
            found = FindWindowBelow(display, children[i], match);
        XFree(children);
    }
    return found;
}

std::string WindowTitle(Display* display, unsigned long window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data && type == utf8 && format == 8) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return title;
    }
    if (data)
        XFree(data);
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

unsigned long FindTitledWindow(Display* display, unsigned long window, const std::string& title) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &n))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable)
            continue;
        if (WindowTitle(display, children[i]) == title)
            found = children[i];
        else {
            Window r = 0, p = 0, *grandchildren = nullptr;
            unsigned m = 0;
            if (XQueryTree(display, children[i], &r, &p, &grandchildren, &m)) {
                for (unsigned j = 0; j < m && !found; ++j)
                    if (XGetWindowAttributes(display, grandchildren[j], &a) &&
                        a.map_state == IsViewable &&
                        WindowTitle(display, grandchildren[j]) == title)
                        found = grandchildren[j];
                XFree(grandchildren);
            }
        }
    }
    if (children)
        XFree(children);
    return found;
}

int Roughness(Display* display, unsigned long window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable)
        return -1;
    const int x0 = a.width / 16, y0 = a.height / 24, w = a.width / 3, h = a.height / 5;
    XImage* image = XGetImage(display, window, x0, y0, w, h, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    long sum = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x + 1 < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y), q = XGetPixel(image, x + 1, y);
            sum += std::abs(int((p >> 8) & 0xFF) - int((q >> 8) & 0xFF));
        }
    XDestroyImage(image);
    return int(sum / ((h + 1) / 2 * (w - 1)));
}

Shows Classify(int roughness) {
    if (roughness < 0)
        return Shows::Unclear;
    return roughness < kStationBelow ? Shows::Station
           : roughness > kSnowAbove  ? Shows::Snow
                                     : Shows::Unclear;
}

} // namespace testsupport
