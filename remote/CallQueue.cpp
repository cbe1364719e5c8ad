/*
 * Calls posted from any thread wait under a lock and run in order on this object's thread; each
 * Post wakes Run through a queued invocation that carries no data.
 */
#include "remote/CallQueue.h"

CallQueue::CallQueue(QObject* parent) : QObject(parent) {}

void CallQueue::Post(std::function<void()> call) {
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    QMetaObject::invokeMethod(this, "Run", Qt::QueuedConnection);
}

void CallQueue::Run() {
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(m_mutex);
            if (m_calls.empty())
                return;
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        // The call runs outside the lock, so it may Post again without deadlock, and this loop
        // runs that call too.
        call();
    }
}
