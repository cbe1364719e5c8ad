#include "tuner/engine/ScanWorker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <mutex>

// Shared by the worker, the engine and the queued deliveries, which may run after the
// worker object is gone. All fields but `send` are guarded by `lock`.
struct ScanWorker::Mailbox {
    enum class State { Empty, Waiting, Delivering };

    const MessageSender send; // set before the worker starts, never changed; not under `lock`

    std::mutex lock;
    std::condition_variable changed;
    State state = State::Empty;
    HWND target = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool finished = false;
    HWND endTarget = 0; // EndWith's message, handed over once `finished` is set
    UINT endMessage = 0;

    explicit Mailbox(MessageSender sender) : send(std::move(sender)) {}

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
        send(to, msg, w, l);
        guard.lock();
        state = State::Empty;
        changed.notify_all();
    }
};

// Lives on the user-interface thread and delivers the waiting report when woken. The wake-up
// is a queued call that carries no data: the report itself stays in the mailbox, under its
// lock. Wake-ups still queued when the object goes are dropped with it.
class ScanDeliverer : public QObject {
    Q_OBJECT
public:
    explicit ScanDeliverer(std::function<void()> deliver) : m_deliver(std::move(deliver)) {}

    Q_INVOKABLE void Deliver() { m_deliver(); }

private:
    std::function<void()> m_deliver;
};

ScanWorker::ScanWorker(MessageSender send, Order order, std::function<void(ScanWorker&)> body)
    : m_order(order), m_mailbox(std::make_shared<Mailbox>(std::move(send))) {
    if (QCoreApplication::instance() != nullptr) {
        m_deliverer =
            std::make_unique<ScanDeliverer>([mailbox = m_mailbox] { mailbox->Deliver(); });
    }
    m_thread = std::thread([this, body = std::move(body), mailbox = m_mailbox] {
        body(*this);
        std::unique_lock guard(mailbox->lock);
        mailbox->finished = true;
        mailbox->changed.notify_all();
        const HWND target = mailbox->endTarget;
        const UINT message = mailbox->endMessage;
        guard.unlock();
        // Queued on the application, not the deliverer: the worker object may be gone when it
        // is handled (a Join does not wait for it).
        if (target != 0 && mailbox->send && QCoreApplication::instance() != nullptr)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [send = mailbox->send, target, message] { send(target, message, 0, 0); },
                Qt::QueuedConnection);
    });
}

ScanWorker::~ScanWorker() {
    Join();
    m_deliverer.reset();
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

void ScanWorker::EndWith(HWND target, UINT message) {
    std::lock_guard guard(m_mailbox->lock);
    m_mailbox->endTarget = target;
    m_mailbox->endMessage = message;
}

void ScanWorker::Report(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_mailbox->send)
        return; // nowhere to deliver
    if (m_deliverer == nullptr || m_deliverer->thread() == QThread::currentThread()) {
        m_mailbox->send(target, message, wParam, lParam); // no other thread to wait for
        return;
    }
    Mailbox* box = m_mailbox.get();
    std::unique_lock guard(box->lock);
    box->state = Mailbox::State::Waiting;
    box->target = target;
    box->message = message;
    box->wParam = wParam;
    box->lParam = lParam;
    box->changed.notify_all(); // a Join in progress delivers it
    QMetaObject::invokeMethod(m_deliverer.get(), "Deliver", Qt::QueuedConnection);
    box->changed.wait(guard, [&] { return box->state == Mailbox::State::Empty; });
}

#include "ScanWorker.moc"
