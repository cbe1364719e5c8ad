/*
 * Helpers for tests that drive the built tuner on an X server: paths to the built programs, the
 * locale and platform that later child processes inherit, and looks at windows and input into
 * them. Viewable opens and closes its own display connection, while the other X helpers use the
 * caller's. Roughness samples a window's pixels and Classify maps the reading to station, snow or
 * unclear.
 */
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

CommandResult RunVondraCommand(const std::vector<std::string>& words) {
    std::vector<std::string> argv{BinDir() + "/vondra-command"};
    argv.insert(argv.end(), words.begin(), words.end());
    Subprocess p(argv);
    // An empty result from Wait, meaning no exit within two minutes, becomes code -1.
    const auto code = p.Wait(120s);
    return {code.value_or(-1), p.Stdout(), p.Stderr()};
}

void UseKoreanDesktop() {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LANG", "ko_KR.UTF-8", 1);
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both are removed for Korean to apply.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
}

bool Viewable(HWND window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    // A window that has gone is not viewable (no error that ends the caller).
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes a{};
    // XGetWindowAttributes returns 0 on failure, so a window that has gone reads as false without
    // looking at `a`.
    const bool viewable = XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable;
    // The previous handler comes back after this one query, so the process-wide handler is swapped
    // only for this call.
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return viewable;
}

void PressKeys(HWND window, const std::string& keys) {
    // --sync waits until the focus has actually moved, so the keys reach this window; each step
    // waits at most 10 s and its result is not checked.
    Subprocess focus({"/usr/bin/xdotool", "windowfocus", "--sync", std::to_string(window)});
    focus.Wait(10s);
    Subprocess press({"/usr/bin/xdotool", "key", keys});
    press.Wait(10s);
}

void SendTunerCommand(Display* display, HWND window, WPARAM code, long argument) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // With False the atom is created if it does not exist yet, so sender and receiver agree by
    // name alone.
    event.xclient.message_type = XInternAtom(display, "WM_TUNER_COMMAND", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(code);
    event.xclient.data.l[1] = argument;
    XSendEvent(display, window, False, NoEventMask, &event);
    // XSync flushes the request and waits until the server has handled it, so the event has been
    // sent before this returns.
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
        // The `!found` test stops the depth-first search at the first match; a failed XQueryTree
        // leaves 0.
        for (unsigned i = 0; i < n && !found; ++i)
            found = FindWindowBelow(display, children[i], match);
        XFree(children);
    }
    return found;
}

int Roughness(Display* display, unsigned long window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable)
        return -1;
    // For a 640×480 window the band starts at (40, 20) and spans 213×96 pixels.
    const int x0 = a.width / 16, y0 = a.height / 24, w = a.width / 3, h = a.height / 5;
    XImage* image = XGetImage(display, window, x0, y0, w, h, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    long sum = 0;
    // Only every other row is read, comparing bits 8–15 of each pixel value with those of its
    // right neighbour.
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x + 1 < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y), q = XGetPixel(image, x + 1, y);
            sum += std::abs(int((p >> 8) & 0xFF) - int((q >> 8) & 0xFF));
        }
    XDestroyImage(image);
    // The divisor counts the samples taken, for example 48 rows × 212 pairs = 10176 when h is 96
    // and w is 213.
    return int(sum / ((h + 1) / 2 * (w - 1)));
}

Shows Classify(int roughness) {
    if (roughness < 0)
        return Shows::Unclear;
    // For example, 12 gives Station, 55 gives Snow, and 30 gives Unclear; the bounds 20 and 40
    // themselves also give Unclear.
    return roughness < kStationBelow ? Shows::Station
           : roughness > kSnowAbove  ? Shows::Snow
                                     : Shows::Unclear;
}

} // namespace testsupport
