/*
 * Answers questions about the X display, each over its own connection that is opened by
 * OpenDisplay and closed when its DisplayPtr leaves scope. FindWindowA walks the root's children
 * and one level below each, comparing the titles Utf8Name reads. It and WindowTitle install a
 * handler that swallows X errors, then XSync so queued errors reach it before the previous handler
 * returns.
 */
#include "platform/x11/WindowSearch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <vector>

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr OpenDisplay() {
    return DisplayPtr(XOpenDisplay(nullptr));
}

std::string Utf8Name(Display* d, Window w) {
    const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    // The length is counted in 32-bit units, so at most 4096 bytes are read and a longer title
    // comes back cut.
    if (XGetWindowProperty(d, w, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (type == utf8 && format == 8)
            name.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        // Only a UTF8_STRING property is final, even an empty one; otherwise WM_NAME is used as
        // stored, without conversion.
        if (type == utf8)
            return name;
    }
    XTextProperty text{};
    if (XGetWMName(d, w, &text) != 0 && text.value != nullptr) {
        name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return name;
}

// Top-level windows are the root's children; a window manager reparents clients into frames,
// so one level below each child is looked at as well.
std::vector<Window> Children(Display* d, Window w) {
    Window root = 0, parent = 0;
    Window* kids = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    if (XQueryTree(d, w, &root, &parent, &kids, &n) != 0 && kids != nullptr) {
        out.assign(kids, kids + n);
        XFree(kids);
    }
    return out;
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

HWND FindWindowA(const char* className, const char* title) {
    // Only the search by title is done: any class name, or no title, finds nothing.
    if (className != nullptr || title == nullptr)
        return 0;
    DisplayPtr d = OpenDisplay();
    if (!d)
        return 0;
    // Windows may vanish while we walk the tree; those errors mean "not this one".
    auto previous = XSetErrorHandler(IgnoreErrors);
    HWND found = 0;
    const std::string wanted(title);
    for (Window top : Children(d.get(), DefaultRootWindow(d.get()))) {
        if (Utf8Name(d.get(), top) == wanted) {
            found = top;
            break;
        }
        for (Window client : Children(d.get(), top)) {
            if (Utf8Name(d.get(), client) == wanted) {
                found = client;
                break;
            }
        }
        if (found)
            break;
    }
    // Errors of requests still queued reach IgnoreErrors here, not the handler restored next.
    XSync(d.get(), False);
    XSetErrorHandler(previous);
    return found;
}

int ScreenBitsPerPixel() {
    DisplayPtr d = OpenDisplay();
    if (!d)
        return 0;
    XWindowAttributes attrs{};
    if (XGetWindowAttributes(d.get(), DefaultRootWindow(d.get()), &attrs) == 0)
        return 0;
    return attrs.depth;
}

bool DisplayAvailable() {
    // Opens a connection and closes it at once; true only when XOpenDisplay succeeded.
    return static_cast<bool>(OpenDisplay());
}

std::string WindowTitle(HWND window) {
    DisplayPtr d = OpenDisplay();
    if (!d || window == 0)
        return {};
    auto previous = XSetErrorHandler(IgnoreErrors);
    std::string name = Utf8Name(d.get(), static_cast<Window>(window));
    XSync(d.get(), False);
    XSetErrorHandler(previous);
    return name;
}

// No handler or sync here: an error for a vanished window goes to whatever handler the caller has
// installed.
std::string WindowTitle(Display* display, HWND window) {
    return Utf8Name(display, static_cast<Window>(window));
}
