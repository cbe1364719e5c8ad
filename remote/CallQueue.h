#pragma once

// Calls queued from any thread to run, in order, on the thread this object lives on (the
// user-interface thread). The calls wait in a locked list; the event loop is only woken by a
// queued invocation of Run that carries no data, so everything the two threads share is
// guarded by a lock the thread sanitizer can see (Qt's own event queue locks are invisible to
// it in the uninstrumented Qt libraries).

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class CallQueue : public QObject {
    Q_OBJECT
public:
    explicit CallQueue(QObject* parent = nullptr);

    // Any thread. A call still queued when this object is destroyed is dropped.
    void Post(std::function<void()> call);

public slots:
    // Owner's thread: runs the calls queued so far.
    void Run();

private:
    std::mutex m_mutex; // guards m_calls
    std::deque<std::function<void()>> m_calls;
};
