#pragma once

// Window messages between our own windows (WM_TUNER_COMMAND, WM_REMOTE_KEY, WM_DESTROY and
// WM_LBUTTONDBLCLK from the panel to the video window, MM_MIXM_CONTROL_CHANGE, ...).
//
// A message is a WindowMessageEvent delivered synchronously to the receiving QObject, which
// handles it in its event() override and may set `result`. SendMessage returns only when the
// receiver has finished:
//  - on the receiver's own thread, the event is delivered directly (QCoreApplication::sendEvent);
//  - from another thread, the sender blocks until the receiver's thread has delivered it.
//    A thread that waits for such a sender must keep processing events, or both wait forever.

#include "platform/base/Win32Types.h"

#include <QEvent>

class QObject;
class QWidget;

class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam);

    static QEvent::Type EventType();

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
};

// Delivers the message and returns the receiver's result; 0 when `target` is null.
LRESULT SendMessage(QObject* target, UINT message, WPARAM wParam, LPARAM lParam);

// Same, to a window named by its handle. The handle is resolved on the user-interface thread
// at delivery; a handle that names no window of this process delivers nothing and returns 0.
LRESULT SendMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam);

// Queues the message for the receiver's event loop and returns at once.
void PostMessage(QObject* target, UINT message, WPARAM wParam, LPARAM lParam);

// The X window id of a widget (creating its native window when needed), and back.
HWND HwndOf(QWidget* widget);
QWidget* WidgetFromHwnd(HWND hwnd);
