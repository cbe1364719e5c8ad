#include "tuner/app/ExitSignals.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, on whatever thread the kernel picks; read on the user-interface
// thread. Both stay for the life of the process, like the handler.
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;
// Signals so far (it may wrap; only a change is looked at).
volatile std::sig_atomic_t g_count = 0;

extern "C" void OnSignal(int number) {
    const int saved = errno;
    g_received = 1;
    g_count = g_count + 1;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1); // full pipe: one is enough
    errno = saved;
}

} // namespace

void ExitSignals::Catch() {
    if (g_pipe[0] >= 0)
        return;
    // Without the pipe nothing could carry a signal to the user-interface thread: the default
    // actions stay.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

bool ExitSignals::Received() {
    return g_received != 0;
}

ExitSignals::ExitSignals(QObject* parent) : QObject(parent), m_signalsAtStart(g_count) {
    Catch();
    QCoreApplication::instance()->installEventFilter(this);
    if (g_pipe[0] < 0)
        return;
    // A signal that came before this point left its byte in the pipe: the notifier reports it
    // as soon as an event loop runs.
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
}

ExitSignals::~ExitSignals() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool ExitSignals::eventFilter(QObject* watched, QEvent* event) {
    // Once the program is ending, the keys and clicks still queued are dropped: a stream of
    // remote keys can leave thousands, and each would only put the exit off. The signal's own
    // flag is looked at, for the pipe is read only once the keys queued before it have been
    // dispatched.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (m_dismissing || g_count != m_signalsAtStart)
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ExitSignals::SetExitAction(std::function<void()> action) {
    m_action = std::move(action);
}

void ExitSignals::OnReadable() {
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    BeginExit();
}

void ExitSignals::RequestExit() {
    BeginExit();
}

void ExitSignals::BeginExit() {
    if (m_dismissing)
        return; // later signals and requests are absorbed
    m_dismissing = true;
    // Every event loop, nested or not, passes here before it waits: the place to dismiss a box
    // opened after this signal and to see when control is back in the outermost loop.
    connect(QAbstractEventDispatcher::instance(thread()), &QAbstractEventDispatcher::aboutToBlock,
            this, &ExitSignals::OnAboutToBlock);
    DismissModalWindows();
}

void ExitSignals::OnAboutToBlock() {
    DismissModalWindows();
    if (!m_action || m_fired)
        return;
    // Level 1: the application's own loop is about to wait, so nothing else is on the stack.
    // Deeper: a modal window's loop that is being dismissed; the action waits for its return.
    if (QThread::currentThread()->loopLevel() != 1)
        return;
    m_fired = true;
    m_action();
}

void ExitSignals::DismissModalWindows() {
    // Popups first: a menu opened from a dialog goes before the dialog. One that stays open
    // (it refused to close) ends the pass; the next pass tries again.
    QWidget* previous = nullptr;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (popup == previous)
            break;
        previous = popup;
        popup->close();
    }
    // Dismissing one window can delete another (a box owned by a dialog that deletes itself
    // on close), so the list is held through guarded pointers.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows) {
        if (!window || !window->isVisible() || !window->isModal())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(window.data()))
            dialog->reject();
        else
            window->close();
    }
}
