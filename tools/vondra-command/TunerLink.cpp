/*
 * Reaches a running tuner either over X or through the user's socket, and FindTuner decides which.
 * FindTuner must come first: it either records the video and panel windows, or it clears them and
 * connects m_channel. After that, every operation checks m_channel first and uses the socket line
 * protocol when it is connected. Otherwise it falls back to X, which needs an open display and the
 * window found for that operation. In a scan over X, the command's argument is the id of a private
 * window, and that window receives the tuner's reports.
 */
#include "tools/vondra-command/TunerLink.h"

#include "common/LanguageModule.h"
#include "common/TextNumbers.h"
#include "common/TunerCommand.h"
#include "platform/x11/WindowSearch.h"
#include "tuner/resources/StringTable.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <poll.h>

namespace vondracommand {

namespace {

// The message type the tuner's video window recognises; both SendCommand and Scan intern it by
// this name.
constexpr char kAtomName[] = "WM_TUNER_COMMAND";

const char* BuiltIn(UINT number) {
    for (const tunerres::StringEntry& entry : tunerres::kStringTable)
        if (entry.id == number)
            return entry.text;
    return "";
}

// Replaces Xlib's default error handler, which reports and exits. XSetErrorHandler is
// process-wide, so this also covers errors from any other display.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

TunerLink::TunerLink(const std::string& programFolder)
    : m_display(XOpenDisplay(nullptr)), m_folder(programFolder) {
    // A window that goes away while it is spoken to is an answer, not a reason to end.
    if (m_display != nullptr)
        XSetErrorHandler(IgnoreErrors);
}

TunerLink::~TunerLink() {
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

// Tries the built-in title first, then the language module's translation. An empty translation is
// skipped rather than searched for. Returns 0 when neither title names a window.
HWND TunerLink::FindTitled(UINT number) const {
    if (const HWND w = FindWindowA(nullptr, BuiltIn(number)))
        return w;
    const auto translated = langmodule::PeekString(QString::fromStdString(m_folder), number);
    if (translated && !translated->isEmpty())
        return FindWindowA(nullptr, translated->toUtf8().constData());
    return 0;
}

// Both windows must be on the display; finding only one counts as not found. Both handles are then
// zeroed, so the X paths refuse while the socket is tried instead.
bool TunerLink::FindTuner() {
    if (m_display != nullptr) {
        m_video = FindTitled(textnum::kVideoTitle);
        m_panel = FindTitled(textnum::kPanelTitle);
        if (m_video != 0 && m_panel != 0)
            return true;
    }
    m_video = m_panel = 0;
    return m_channel.Connect(kTunerChannelName);
}

// On the socket the argument is narrowed to 32 bits; over X, format 32 carries the code and
// argument as signed longs, so -7 arrives as -7. XSync makes sure the message has left before this
// returns.
bool TunerLink::SendCommand(WPARAM code, LPARAM argument) {
    if (m_channel.Connected())
        return m_channel.WriteLine(
            TunerRequestLine(kTunerCommandRequest, code, static_cast<std::int32_t>(argument)));
    if (m_display == nullptr || m_video == 0)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(m_video);
    event.xclient.message_type = XInternAtom(m_display, kAtomName, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(code);
    event.xclient.data.l[1] = static_cast<long>(argument);
    // With propagate False and an empty mask, X delivers the event to the client that created the
    // video window. A nonzero status means only that Xlib could encode the event.
    const Status sent = XSendEvent(m_display, event.xclient.window, False, NoEventMask, &event);
    XSync(m_display, False);
    return sent != 0;
}

bool TunerLink::PressKey(unsigned long keysym, bool alt) {
    if (m_channel.Connected())
        return m_channel.WriteLine(
            TunerRequestLine(kTunerKeyRequest, static_cast<std::int64_t>(keysym), alt ? 1 : 0));
    if (m_display == nullptr || m_panel == 0)
        return false;
    // Keycode 0 means this keyboard has no key for the keysym, so there is nothing to send.
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    if (keycode == 0)
        return false;
    unsigned int state = 0;
    if (alt) {
        // The modifier bit that Alt sets on this keyboard (Mod1 on nearly every one).
        state = Mod1Mask;
        const KeyCode altKey = XKeysymToKeycode(m_display, XK_Alt_L);
        // Scans the eight modifier rows for Alt_L's keycode, and the last match wins. For example,
        // Alt_L in row 3 gives 1<<3 = 8, which is Mod1Mask itself.
        if (XModifierKeymap* map = XGetModifierMapping(m_display)) {
            for (int mod = 0; mod < 8; ++mod)
                for (int i = 0; i < map->max_keypermod; ++i)
                    if (altKey != 0 && map->modifiermap[mod * map->max_keypermod + i] == altKey)
                        state = 1u << mod;
            XFreeModifiermap(map);
        }
    }
    XEvent event{};
    XKeyEvent& key = event.xkey;
    key.display = m_display;
    key.window = static_cast<Window>(m_panel);
    key.root = DefaultRootWindow(m_display);
    key.subwindow = None;
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = keycode;
    key.state = state;
    bool sent = true;
    // The XSendEvent call is evaluated before `&& sent`, so the release is still sent after a
    // failed press. The result is true only when both were encoded.
    for (const int type : {KeyPress, KeyRelease}) {
        key.type = type;
        sent =
            XSendEvent(m_display, key.window, True, KeyPressMask | KeyReleaseMask, &event) != 0 &&
            sent;
    }
    XSync(m_display, False);
    return sent;
}

// Over the socket, this waits for one reply line, and "1" means a dialog was open. Over X, the
// result is true once the dialog is found, whatever the sends return.
bool TunerLink::StopCapture() {
    if (m_channel.Connected()) {
        // The tuner answers whether a dialog was open.
        return m_channel.WriteLine(kTunerStopCaptureRequest) && m_channel.ReadLine() == "1";
    }
    if (m_display == nullptr)
        return false;
    const HWND dialog = FindTitled(textnum::DialogCaption(textnum::kCaptureStatusDialog));
    if (dialog == 0)
        return false;
    // Escape closes the dialog; every way of closing it ends the capture.
    XEvent event{};
    XKeyEvent& key = event.xkey;
    key.display = m_display;
    key.window = static_cast<Window>(dialog);
    key.root = DefaultRootWindow(m_display);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(m_display, XK_Escape);
    for (const int type : {KeyPress, KeyRelease}) {
        key.type = type;
        XSendEvent(m_display, key.window, True, KeyPressMask | KeyReleaseMask, &event);
    }
    XSync(m_display, False);
    return true;
}

bool TunerLink::ScanThroughChannel(WPARAM code, const std::function<void(long)>& found, int stop) {
    // After the request, each line read is one report. Lines that are not a two-number command are
    // skipped.
    if (!m_channel.WriteLine(TunerRequestLine(kTunerScanRequest, code)))
        return false;
    // The reports are the command messages the X path receives, one a line.
    while (const auto line = m_channel.ReadLine(-1, stop)) {
        const auto report = ParseTunerRequest(*line);
        if (!report || report->word != kTunerCommandRequest || report->numbers != 2)
            continue;
        if (report->first == static_cast<std::int64_t>(TC_CHANNEL_FOUND))
            found(static_cast<long>(report->second));
        else if (report->first == static_cast<std::int64_t>(TC_SCAN_STOP))
            return true;
    }
    // Interrupted, or the tuner went away: the scan stops with the connection.
    if (m_channel.Connected())
        m_channel.WriteLine(TunerRequestLine(kTunerCommandRequest, TC_SCAN_STOP, 0));
    m_channel.Close();
    return false;
}

bool TunerLink::Scan(WPARAM code, const std::function<void(long)>& found, int stop) {
    if (m_channel.Connected())
        return ScanThroughChannel(code, found, stop);
    if (m_display == nullptr || m_video == 0)
        return false;
    const Atom type = XInternAtom(m_display, kAtomName, False);
    // The reports' window: never mapped, it only receives the client messages.
    const Window reports =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    // The video window's end is the tuner's end: no report follows.
    XSelectInput(m_display, static_cast<Window>(m_video), StructureNotifyMask);
    XSync(m_display, False);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(m_display, static_cast<Window>(m_video), &attributes) == 0) {
        XDestroyWindow(m_display, reports);
        return false;
    }
    SendCommand(code, static_cast<LPARAM>(reports));
    bool ended = false, lost = false, interrupted = false;
    while (!ended && !lost && !interrupted) {
        // Events that Xlib has already read into its queue do not make the connection descriptor
        // readable. The queue is therefore drained before each poll.
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == DestroyNotify &&
                event.xdestroywindow.window == static_cast<Window>(m_video)) {
                lost = true;
            } else if (event.type == ClientMessage && event.xclient.window == reports &&
                       event.xclient.message_type == type && event.xclient.format == 32) {
                const long reported = event.xclient.data.l[0];
                if (reported == static_cast<long>(TC_CHANNEL_FOUND))
                    found(event.xclient.data.l[1]);
                else if (reported == static_cast<long>(TC_SCAN_STOP))
                    ended = true;
            }
        }
        if (ended || lost)
            break;
        pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {stop, POLLIN, 0}};
        // The stop descriptor is polled only when it is 0 or above, and the wait has no timeout.
        // EINTR simply runs the loop again.
        const int n = poll(fds, stop >= 0 ? 2 : 1, -1);
        if (n < 0 && errno != EINTR)
            lost = true;
        if (stop >= 0 && (fds[1].revents & POLLIN) != 0)
            interrupted = true;
    }
    // Only an interruption sends TC_SCAN_STOP. After an end report there is nothing to stop, and
    // after a lost window there is no tuner to tell.
    if (interrupted)
        SendCommand(TC_SCAN_STOP, 0);
    XDestroyWindow(m_display, reports);
    XSync(m_display, False);
    // True only when the tuner reported the end of the scan.
    return ended;
}

} // namespace vondracommand
