#include "tuner/engine/ScanWorker.h"

#include "platform/ui/WindowMessage.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <mutex>

// Shared by the worker, the engine and the queued deliveries, which may run after the
// worker object is gone. All fields are guarded by `lock`.
struct ScanWorker::Mailbox {
    enum class State { Empty, Waiting, Delivering };

    std::mutex lock;
    std::condition_variable changed;
    State state = State::Empty;
    HWND target = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool finished = false;

    // User-interface thread: hands the waiting report to its window, once.
    void Deliver() {
        std::unique_lock guard(lock);
        if (state != State::Waiting)
            return;
        state = State::Delivering;
        const HWND to = target;
        const UINT msg = message;
        const WPARAM w = wParam;
        const LPARAM l = lParam;
        guard.unlock();
        SendMessage(to, msg, w, l);
        guard.lock();
        state = State::Empty;
        changed.notify_all();
    }
};

ScanWorker::ScanWorker(std::function<void(ScanWorker&)> body)
    : m_mailbox(std::make_shared<Mailbox>()) {
    m_thread = std::thread([this, body = std::move(body), mailbox = m_mailbox] {
        body(*this);
        std::lock_guard guard(mailbox->lock);
        mailbox->finished = true;
        mailbox->changed.notify_all();
    });
}

ScanWorker::~ScanWorker() {
    Join();
}

bool ScanWorker::Finished() const {
    std::lock_guard guard(m_mailbox->lock);
    return m_mailbox->finished;
}

void ScanWorker::Join() {
    if (!m_thread.joinable())
        return;
    Mailbox& box = *m_mailbox;
    std::unique_lock guard(box.lock);
    while (!box.finished) {
        box.changed.wait(guard,
                         [&] { return box.finished || box.state == Mailbox::State::Waiting; });
        if (box.state == Mailbox::State::Waiting) {
            guard.unlock();
            box.Deliver();
            guard.lock();
        }
    }
    guard.unlock();
    m_thread.join();
}

void ScanWorker::Report(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->thread() == QThread::currentThread()) {
        SendMessage(target, message, wParam, lParam); // no other thread to wait for
        return;
    }
    std::shared_ptr<Mailbox> box = m_mailbox;
    std::unique_lock guard(box->lock);
    box->state = Mailbox::State::Waiting;
    box->target = target;
    box->message = message;
    box->wParam = wParam;
    box->lParam = lParam;
    box->changed.notify_all(); // a Join in progress delivers it
    QMetaObject::invokeMethod(
        app, [box] { box->Deliver(); }, Qt::QueuedConnection);
    box->changed.wait(guard, [&] { return box->state == Mailbox::State::Empty; });
}
