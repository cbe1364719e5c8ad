#include "tuner/video/TunerCommandReceiver.h"

#include "common/TunerCommand.h"
#include "platform/ui/WindowMessage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kAtomName[] = "WM_TUNER_COMMAND";

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

TunerCommandReceiver::TunerCommandReceiver(QWidget* window) : m_window(window) {
    xcb_connection_t* c = Connection();
    if (c == nullptr)
        return;
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(kAtomName)), kAtomName);
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr)) {
        m_atom = reply->atom;
        std::free(reply);
    }
    if (m_atom != 0)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

TunerCommandReceiver::~TunerCommandReceiver() {
    if (m_atom != 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TunerCommandReceiver::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* generic = static_cast<xcb_generic_event_t*>(message);
    if ((generic->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    auto* ev = static_cast<xcb_client_message_event_t*>(message);
    if (ev->type != m_atom || ev->format != 32 ||
        ev->window != static_cast<xcb_window_t>(m_window->winId()))
        return false;
    // l[] are 32-bit on the wire; the argument is a signed 32-bit number, a window handle an
    // unsigned X id: both survive the round trip through LPARAM.
    const WPARAM code = ev->data.data32[0];
    const LPARAM argument = static_cast<std::int32_t>(ev->data.data32[1]);
    Deliver(code, argument);
    return true;
}

void TunerCommandReceiver::Deliver(WPARAM code, LPARAM argument) {
    // Carried out from the event loop rather than inside the X event dispatch (or the socket's
    // read), because a command may run a modal dialog. Senders never wait for an answer, and
    // the order of the messages is kept.
    QWidget* window = m_window;
    QMetaObject::invokeMethod(
        window,
        [window, route = m_route, code, argument] {
            if (!route || !route(code, argument))
                SendMessage(window, WM_TUNER_COMMAND, code, argument);
        },
        Qt::QueuedConnection);
}
