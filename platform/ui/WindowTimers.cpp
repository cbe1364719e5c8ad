/*
 * Keeps one precise QTimer per id, made by the first SetTimer for that id and never removed;
 * KillTimer only stops it, so a later SetTimer restarts that same timer without connecting it
 * twice.
 */
#include "platform/ui/WindowTimers.h"

#include <QTimer>

WindowTimers::WindowTimers(std::function<void(UINT)> onTimer, QObject* parent)
    : QObject(parent), m_onTimer(std::move(onTimer)) {}

void WindowTimers::SetTimer(UINT id, UINT milliseconds) {
    // For a new id, operator[] inserts a null slot that the check below fills.
    QTimer*& timer = m_timers[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] { m_onTimer(id); });
    }
    timer->start(static_cast<int>(milliseconds));
}

void WindowTimers::KillTimer(UINT id) {
    auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second->stop();
}

bool WindowTimers::IsActive(UINT id) const {
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}
