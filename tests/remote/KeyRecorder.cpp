#include "tests/remote/KeyRecorder.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

namespace remotetest {

KeyRecorder::KeyRecorder() {
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr)
        return;
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    XkbQueryExtension(m_display, &opcode, &event, &error, &major, &minor);
    const Window root = DefaultRootWindow(m_display);
    const Window window = XCreateSimpleWindow(m_display, root, 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(m_display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XStoreName(m_display, window, "key recorder");
    XMapRaised(m_display, window);
    XEvent ev;
    do {
        XNextEvent(m_display, &ev);
    } while (ev.type != MapNotify);
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);
    m_window = window;
}

KeyRecorder::~KeyRecorder() {
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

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
    XSync(m_display, False);
    RecordedKey key;
    while (NextKey(key))
        keys.push_back(key);
    return keys;
}

void KeyRecorder::SetNumLock(bool on) {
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

void KeyRecorder::RoundTrip() {
    XSync(m_display, False);
}

} // namespace remotetest
