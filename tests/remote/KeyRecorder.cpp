/*
 * Opens its own X display connection, maps a small window, gives it the input focus, and reads the
 * key presses and releases that reach it as keysyms with their modifier state. The same connection
 * drives and inspects the server for the tests: XTest taps and clicks, the Num Lock lock through
 * XKB, titled windows, close requests, a search of the window tree by title, and a check for a
 * tray owner. Collect and Drain return nothing when the display could not be opened. A
 * process-wide error handler, installed by the first recorder, lets queries on windows that
 * vanished meanwhile fail quietly.
 */
#include "tests/remote/KeyRecorder.h"

#include "platform/x11/WindowSearch.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>

namespace remotetest {

namespace {

// Set once per process; later recorders keep it, so the chain ends at the handler that was in
// place first.
XErrorHandler g_previousHandler = nullptr;

// Windows of other programs (a menu, a tray icon) may vanish between the tree query and the
// question about one of them: BadWindow then means "gone", not a fault of the test.
int IgnoreVanishedWindows(Display* display, XErrorEvent* error) {
    // Any other error goes to the earlier handler, or is dropped if there was none.
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
        return 0;
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

} // namespace

KeyRecorder::KeyRecorder() {
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr)
        return;
    // Installing only once keeps IgnoreVanishedWindows from becoming its own "previous" handler.
    if (g_previousHandler == nullptr)
        g_previousHandler = XSetErrorHandler(IgnoreVanishedWindows);
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    XkbQueryExtension(m_display, &opcode, &event, &error, &major, &minor);
    const Window root = DefaultRootWindow(m_display);
    const Window window = XCreateSimpleWindow(m_display, root, 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(m_display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XStoreName(m_display, window, "key recorder");
    XMapRaised(m_display, window);
    XEvent ev;
    // StructureNotifyMask delivers MapNotify; the focus is set only after the window is mapped,
    // since X refuses focus to an unmapped window.
    do {
        XNextEvent(m_display, &ev);
    } while (ev.type != MapNotify);
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    // The round trip puts the focus change in place before the constructor returns, so keys faked
    // afterwards reach this window.
    XSync(m_display, False);
    m_window = window;
}

KeyRecorder::~KeyRecorder() {
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

// Reads only events already queued and never blocks; MapNotify and other structure events are
// skipped. XLookupString applies the modifier state, so a keypad key gives a different keysym with
// Num Lock on; the text is discarded.
bool KeyRecorder::NextKey(RecordedKey& key) {
    while (XPending(m_display) > 0) {
        XEvent ev;
        XNextEvent(m_display, &ev);
        if (ev.type != KeyPress && ev.type != KeyRelease)
            continue;
        char text[16];
        KeySym keysym = NoSymbol;
        XLookupString(&ev.xkey, text, sizeof text, &keysym, nullptr);
        key = {ev.type == KeyPress, keysym, ev.xkey.state};
        return true;
    }
    return false;
}

// Stops at `count` keys or at the deadline. With an empty queue it calls `pump`, letting the
// program under test run, then waits on the connection for up to 5 ms (50 ms without a pump); two
// keys against a count of three therefore return after the full `limit`.
std::vector<RecordedKey> KeyRecorder::Collect(std::size_t count, std::chrono::milliseconds limit,
                                              const std::function<void()>& pump) {
    std::vector<RecordedKey> keys;
    if (m_display == nullptr)
        return keys;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (keys.size() < count && std::chrono::steady_clock::now() < deadline) {
        RecordedKey key;
        if (NextKey(key)) {
            keys.push_back(key);
            continue;
        }
        if (pump)
            pump();
        pollfd p{ConnectionNumber(m_display), POLLIN, 0};
        poll(&p, 1, pump ? 5 : 50);
    }
    return keys;
}

std::vector<RecordedKey> KeyRecorder::Drain() {
    std::vector<RecordedKey> keys;
    if (m_display == nullptr)
        return keys;
    // The round trip makes sure events caused by earlier requests have arrived before the queue is
    // emptied.
    XSync(m_display, False);
    RecordedKey key;
    while (NextKey(key))
        keys.push_back(key);
    return keys;
}

void KeyRecorder::SetNumLock(bool on) {
    // The modifier bit that Num_Lock maps to, or 0 when it maps to none; NumLockOn then answers
    // false.
    const unsigned int mask = XkbKeysymToModifiers(m_display, XK_Num_Lock);
    XkbLockModifiers(m_display, XkbUseCoreKbd, mask, on ? mask : 0);
    XSync(m_display, False);
}

bool KeyRecorder::NumLockOn() {
    const unsigned int mask = XkbKeysymToModifiers(m_display, XK_Num_Lock);
    XkbStateRec state{};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    return mask != 0 && (state.locked_mods & mask) != 0;
}

// Sets both WM_NAME and the UTF-8 _NET_WM_NAME, so the title is found whichever one is read; the
// window is never mapped, so it is not viewable. Returns 0 without a display.
unsigned long KeyRecorder::CreateTitledWindow(const std::string& title) {
    if (m_display == nullptr)
        return 0;
    const Window window =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 10, 10, 0, 0, 0);
    XStoreName(m_display, window, title.c_str());
    const Atom netWmName = XInternAtom(m_display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    XChangeProperty(m_display, window, netWmName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XSync(m_display, False);
    return window;
}

void KeyRecorder::DestroyWindow(unsigned long window) {
    XDestroyWindow(m_display, window);
    XSync(m_display, False);
}

// The same WM_DELETE_WINDOW request a window manager sends for a close button; with an empty event
// mask, X delivers it to the client that created the window.
void KeyRecorder::AskToClose(unsigned long window) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &ev);
    XSync(m_display, False);
}

namespace {

// The title as window search reads it (_NET_WM_NAME, else WM_NAME).
std::string NameOf(Display*, Window w) {
    return WindowTitle(w);
}

// The window and all its ancestors must be mapped; a failed query, as for a vanished window,
// counts as not viewable.
bool Viewable(Display* d, Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(d, w, &a) != 0 && a.map_state == IsViewable;
}

std::vector<Window> ChildrenOf(Display* d, Window w) {
    Window root = 0, parent = 0;
    Window* kids = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    // A failed query or a window without children gives an empty list.
    if (XQueryTree(d, w, &root, &parent, &kids, &n) != 0 && kids != nullptr) {
        out.assign(kids, kids + n);
        XFree(kids);
    }
    return out;
}

} // namespace

// Depth-first over the whole subtree; the first viewable match sets x and y to its centre in root
// coordinates. A match that is not viewable is still searched below.
bool KeyRecorder::FindViewableBelow(unsigned long ancestor, const std::string& title, int& x,
                                    int& y) {
    for (Window child : ChildrenOf(m_display, ancestor)) {
        if (NameOf(m_display, child) == title && Viewable(m_display, child)) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(m_display, child, &a) == 0)
                continue;
            Window unused = 0;
            XTranslateCoordinates(m_display, child, DefaultRootWindow(m_display), a.width / 2,
                                  a.height / 2, &x, &y, &unused);
            return true;
        }
        if (FindViewableBelow(child, title, x, y))
            return true;
    }
    return false;
}

bool KeyRecorder::TrayAreaPresent() {
    // For screen 0 this is _NET_SYSTEM_TRAY_S0; the tray is present when some client owns that
    // selection.
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(m_display));
    return XGetSelectionOwner(m_display, XInternAtom(m_display, name.c_str(), False)) != None;
}

int KeyRecorder::CountViewableTopLevels(const std::string& title) {
    int count = 0;
    // Only direct children of the root window are counted.
    for (Window child : ChildrenOf(m_display, DefaultRootWindow(m_display))) {
        if (NameOf(m_display, child) == title && Viewable(m_display, child))
            ++count;
    }
    return count;
}

// Moves the pointer once, then presses and releases `count` times, 50 ms apart, so two clicks form
// a double click.
void KeyRecorder::Click(int x, int y, unsigned int button, int count) {
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    for (int i = 0; i < count; ++i) {
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        XSync(m_display, False);
        if (i + 1 < count)
            usleep(50000); // well inside the double-click interval
    }
}

void KeyRecorder::Tap(unsigned long keysym) {
    // The keycode comes from the current keyboard map; the key is pressed and released with no
    // modifier added.
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XSync(m_display, False);
}

void KeyRecorder::RoundTrip() {
    // Waits until the server has handled every earlier request, faked input included.
    XSync(m_display, False);
}

} // namespace remotetest
