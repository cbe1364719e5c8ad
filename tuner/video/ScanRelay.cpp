/*
 * Relays a channel scan's reports, which arrive as this process's window messages, to a target in
 * another program. The engine sends its reports to the relay's hidden window. event() forwards
 * each found channel to the target and checks the target on each progress report. When the target
 * is gone, it asks the video window, queued and once only, to stop the scan. The relay deletes
 * itself when the scan ends or the video window is destroyed, and its destructor tells the target
 * the scan has stopped.
 */
#include "tuner/video/ScanRelay.h"

#include "common/TunerCommand.h"
#include "platform/ui/WindowMessage.h"
#include "tuner/engine/ScanWorker.h"

#include <QGuiApplication>
#include <QPointer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Must match the atom the tuner's own command receiver accepts, so the target reads these messages
// as tuner commands.
constexpr char kAtomName[] = "WM_TUNER_COMMAND";

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// A window of another program on the X display the tuner runs on.
class XWindowTarget : public ScanReportTarget {
public:
    // The atom is interned once; without an X connection it stays 0, so Exists is false and the
    // scan is stopped as for a vanished target.
    explicit XWindowTarget(HWND window) : m_window(static_cast<std::uint32_t>(window)) {
        if (xcb_connection_t* c = Connection()) {
            const xcb_intern_atom_cookie_t cookie =
                xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(kAtomName)), kAtomName);
            if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr)) {
                m_atom = reply->atom;
                std::free(reply);
            }
        }
    }

    bool Exists() const override {
        xcb_connection_t* c = Connection();
        if (c == nullptr || m_atom == 0)
            return false;
        xcb_generic_error_t* error = nullptr;
        // A window that no longer exists gives no reply but an error; both are freed.
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_window), &error);
        const bool exists = reply != nullptr;
        std::free(reply);
        std::free(error);
        return exists;
    }

    void Send(std::uint32_t code, std::uint32_t argument) override {
        xcb_connection_t* c = Connection();
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = m_window;
        ev.type = m_atom;
        ev.data.data32[0] = code;
        ev.data.data32[1] = argument;
        // With an empty event mask, the event goes to the client that created the window; the
        // flush sends it at once rather than with later requests.
        xcb_send_event(c, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(c);
    }

private:
    std::uint32_t m_window;
    std::uint32_t m_atom = 0;
};

} // namespace

ScanRelay::ScanRelay(QWidget* videoWindow, HWND target)
    : ScanRelay(videoWindow, std::make_unique<XWindowTarget>(target)) {}

ScanRelay::ScanRelay(QWidget* videoWindow, std::unique_ptr<ScanReportTarget> target)
    : m_videoWindow(videoWindow), m_target(std::move(target)) {
    // A window of its own, never shown: a native child would turn the video window's other
    // children native too. It goes with the video window at the latest.
    setAttribute(Qt::WA_DontShowOnScreen);
    // The relay is deleted at the latest with the video window; its destructor still sends the
    // stop report then.
    connect(videoWindow, &QObject::destroyed, this, [this] { delete this; });
}

ScanRelay::~ScanRelay() {
    // The scan's end, for a program waiting on the reports; nothing is stopped from here.
    if (m_target->Exists())
        m_target->Send(static_cast<std::uint32_t>(TC_SCAN_STOP), 0);
}

HWND ScanRelay::Handle() {
    return HwndOf(this);
}

bool ScanRelay::event(QEvent* e) {
    if (e->type() != WindowMessageEvent::EventType())
        return QWidget::event(e);
    const auto* msg = static_cast<WindowMessageEvent*>(e);
    switch (msg->message) {
    case WM_TUNER_COMMAND:
        if (msg->wParam == TC_CHANNEL_FOUND)
            Forward(static_cast<std::uint32_t>(msg->wParam),
                    static_cast<std::uint32_t>(msg->lParam));
        break;
    case WM_SCAN_PROGRESS:
        if (!m_target->Exists())
            StopScan();
        break;
    case WM_SCAN_ENDED:
        deleteLater();
        break;
    default:
        break;
    }
    // Every window message is consumed here, including those no case handles.
    return true;
}

void ScanRelay::Forward(std::uint32_t code, std::uint32_t argument) {
    if (!m_target->Exists())
        return StopScan();
    m_target->Send(code, argument);
}

void ScanRelay::StopScan() {
    if (m_stopping)
        return;
    m_stopping = true;
    // Queued: the worker is waiting for this report to be handled, and the stop waits for it.
    QPointer<QWidget> window = m_videoWindow;
    QMetaObject::invokeMethod(
        m_videoWindow,
        [window] {
            if (window)
                SendMessage(window.data(), WM_TUNER_COMMAND, TC_SCAN_STOP, 0);
        },
        Qt::QueuedConnection);
}
