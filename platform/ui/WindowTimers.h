#pragma once

// Timers of one window addressed by the numeric ids the programs use (timer 1, timer 100, ...).
// Setting an id that is already running restarts it with the new period. Runs on the thread
// that owns the object; `onTimer` is called there with the id.

#include "platform/base/Win32Types.h"

#include <QObject>

#include <functional>
#include <map>

class QTimer;

class WindowTimers : public QObject {
public:
    explicit WindowTimers(std::function<void(UINT id)> onTimer, QObject* parent = nullptr);

    void SetTimer(UINT id, UINT milliseconds);
    void KillTimer(UINT id);
    bool IsActive(UINT id) const;

private:
    std::function<void(UINT)> m_onTimer;
    std::map<UINT, QTimer*> m_timers;
};
