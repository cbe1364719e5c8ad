#pragma once

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C in a terminal, a closed
// terminal) into the program's normal exit path on the user-interface thread, so it stores what
// the user set and ends with exit code 0 whenever the signal comes.
//
// Three stages, in main's order:
// - Catch(), first thing in main: the handler only sets a flag and writes the signal number to
//   a pipe, so from here on the signals never end the process by their default action. The
//   handler stays for the rest of the process: a signal while the program is already ending
//   changes nothing.
// - An ExitSignals object, once the QApplication exists: a socket notifier reads the pipe. From
//   the first signal on, every modal window and popup is dismissed (reject for a dialog, close
//   otherwise), the ones open then and any opened later, as if the user had dismissed them, so
//   each nested event loop returns to the code that opened it.
// - SetExitAction(), just before the application's event loop starts: the action runs once, the
//   first time that outermost loop is about to wait for events (loop level 1), never inside a
//   nested loop. So no method of a window or of the capture engine that opened a box is on the
//   stack when the action deletes them.
// A start that sees Received() before its windows exist ends without creating them.
// From a signal (or an exit request) on, the keyboard and mouse input still queued is dropped.
//
// Thread: Catch() and Received() on any thread; everything else on the user-interface thread.

#include <QObject>

#include <functional>

class QSocketNotifier;

class ExitSignals : public QObject {
public:
    // Installs the handler (once per process). Needs no QCoreApplication.
    static void Catch();
    // True once one of the three signals has arrived (also before Catch() made an object).
    static bool Received();

    // Needs the QCoreApplication; calls Catch() if main has not.
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override; // stops reading the pipe; the handler stays

    // `action` ends the program through its exit path (it makes the outermost loop return).
    void SetExitAction(std::function<void()> action);

    // The program's own exit request, taken the way a signal is: modal windows are dismissed
    // and the action runs once, from the outermost loop. For the exit key when a modal window
    // of some handler took it (the capture progress dialog): that handler returns first.
    void RequestExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnReadable();
    void BeginExit();
    void OnAboutToBlock();
    static void DismissModalWindows();

    std::function<void()> m_action;
    QSocketNotifier* m_notifier = nullptr;
    bool m_dismissing = false; // a signal came: modal windows are dismissed from now on
    bool m_fired = false;      // the action has run
    int m_signalsAtStart;      // signals before this object, which are no reason to drop input
};
