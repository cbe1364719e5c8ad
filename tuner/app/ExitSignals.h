#pragma once

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C in a terminal, a closed
// terminal) into a call on the user-interface thread, so the program ends through its normal
// exit path and stores what the user set.
//
// The handler only writes the signal number to a pipe; a socket notifier on the
// user-interface thread reads it and runs the action once. Later signals are absorbed.

#include <QObject>

#include <functional>

class QSocketNotifier;

class ExitSignals : public QObject {
public:
    explicit ExitSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~ExitSignals() override; // restores the default actions

private:
    void OnReadable();

    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
    bool m_fired = false;
};
