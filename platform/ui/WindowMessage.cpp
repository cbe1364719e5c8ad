/*
 * Carries window messages as WindowMessageEvent through Qt's event system. SendMessage builds the
 * event on the stack, sends it synchronously and reads back `result`, crossing to the target's
 * thread with a blocking queued call when needed; PostMessage queues a heap event instead. HWND
 * values are X window ids, mapped to widgets through winId and QWidget::find.
 */
#include "platform/ui/WindowMessage.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QWidget>

WindowMessageEvent::WindowMessageEvent(UINT message_, WPARAM wParam_, LPARAM lParam_)
    : QEvent(EventType()), message(message_), wParam(wParam_), lParam(lParam_) {}

QEvent::Type WindowMessageEvent::EventType() {
    // Registered once on first use, so all messages share one event type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {

LRESULT Deliver(QObject* target, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowMessageEvent ev(message, wParam, lParam);
    QCoreApplication::sendEvent(target, &ev);
    return ev.result;
}

} // namespace

LRESULT SendMessage(QObject* target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (target == nullptr)
        return 0;
    // A blocking queued call to the caller's own thread would wait forever, so same-thread
    // delivery is direct.
    if (target->thread() == QThread::currentThread())
        return Deliver(target, message, wParam, lParam);
    LRESULT result = 0;
    // Checked on the target's thread: a target deleted before the call runs receives nothing and 0
    // is returned.
    QPointer<QObject> guard(target);
    QMetaObject::invokeMethod(
        target,
        [&] {
            if (guard)
                result = Deliver(target, message, wParam, lParam);
        },
        Qt::BlockingQueuedConnection);
    return result;
}

LRESULT SendMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (target == 0 || QCoreApplication::instance() == nullptr)
        return 0;
    auto deliver = [&]() -> LRESULT {
        QWidget* widget = WidgetFromHwnd(target);
        return widget ? Deliver(widget, message, wParam, lParam) : 0;
    };
    QObject* app = QCoreApplication::instance();
    if (app->thread() == QThread::currentThread())
        return deliver();
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        app, [&] { result = deliver(); }, Qt::BlockingQueuedConnection);
    return result;
}

void PostMessage(QObject* target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (target != nullptr)
        QCoreApplication::postEvent(target, new WindowMessageEvent(message, wParam, lParam));
}

HWND HwndOf(QWidget* widget) {
    return widget ? static_cast<HWND>(widget->winId()) : 0;
}

QWidget* WidgetFromHwnd(HWND hwnd) {
    return hwnd ? QWidget::find(static_cast<WId>(hwnd)) : nullptr;
}
