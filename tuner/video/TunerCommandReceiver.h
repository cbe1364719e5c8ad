#pragma once

// The X11 end of WM_TUNER_COMMAND: any program may send the video window a ClientMessage
// whose message type is the atom "WM_TUNER_COMMAND", format 32, data.l[0] the command code and
// data.l[1] the argument. Each such message is delivered to the window as a synchronous
// WM_TUNER_COMMAND, exactly as an internal send would be, unless the route set with SetRoute
// takes it first.
//
// Thread: user-interface thread (installed on the application's native event dispatch).
// Without an X connection (offscreen, Wayland) it receives nothing over X; Deliver still works.

#include <QAbstractNativeEventFilter>

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <functional>

class QWidget;

class TunerCommandReceiver : public QAbstractNativeEventFilter {
public:
    explicit TunerCommandReceiver(QWidget* window);
    ~TunerCommandReceiver() override;
    TunerCommandReceiver(const TunerCommandReceiver&) = delete;
    TunerCommandReceiver& operator=(const TunerCommandReceiver&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Offered each received command first (code, argument); when it returns true the window
    // gets nothing. Null: every command goes to the window.
    using Route = std::function<bool(WPARAM code, LPARAM argument)>;
    void SetRoute(Route route) { m_route = std::move(route); }

    // A command from another program that reached the tuner by another way (its local
    // socket): carried out exactly as a received client message is, route first.
    void Deliver(WPARAM code, LPARAM argument);

    // The atom of the message type; 0 without an X connection.
    std::uint32_t Atom() const { return m_atom; }

private:
    QWidget* m_window;
    std::uint32_t m_atom = 0;
    Route m_route;
};
