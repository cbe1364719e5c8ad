#pragma once

// The thread of a channel scan, and the synchronous delivery of its reports.
//
// A report is sent like a window message from the worker: the worker waits until the target
// has handled it on the user-interface thread, where the worker's sender (EngineHost.h) hands
// it over. Without a sender the reports go nowhere and the worker does not wait. Join()
// (user-interface thread) waits for the worker to end and meanwhile delivers the reports the worker
// is waiting on, and nothing else, so an engine being destroyed neither deadlocks with its worker
// nor re-enters the event loop.

#include "common/TunerCommand.h"
#include "platform/base/Win32Types.h"
#include "tuner/engine/EngineHost.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QObject;

class ScanWorker {
public:
    // What one scan is asked to do: the window its reports go to, and the band (0 terrestrial,
    // 1 cable).
    struct Order {
        HWND target = 0;
        int band = 0;
    };

    // Starts `body` on a new thread at once. `body` reports through Report(); `send` delivers
    // the reports on the user-interface thread (empty: they go nowhere).
    ScanWorker(MessageSender send, Order order, std::function<void(ScanWorker&)> body);
    // Joins (see Join).
    ~ScanWorker();

    ScanWorker(const ScanWorker&) = delete;
    ScanWorker& operator=(const ScanWorker&) = delete;

    // Any thread: whether the body has returned.
    bool Finished() const;

    // Any thread: the scan's order, fixed for the worker's life.
    HWND Target() const { return m_order.target; }
    int Band() const { return m_order.band; }
    // Any thread: asks the body to stop before its next channel; does not wait.
    void RequestStop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }
    // User-interface thread: waits until the body has returned, delivering its reports.
    void Join();

    // Worker thread: once the body has returned and the worker counts as finished, `message`
    // (wParam and lParam 0) is handed to window `target` on the user-interface thread, queued:
    // the worker does not wait for it, and it arrives even when the worker object is gone.
    void EndWith(HWND target, UINT message);

    // Worker thread: sends `message` to window `target` on the user-interface thread and
    // returns when it has been handled (at once, with nothing delivered, when the window no
    // longer exists).
    void Report(HWND target, UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Mailbox;

    const Order m_order;
    std::atomic<bool> m_stop{false};
    std::shared_ptr<Mailbox> m_mailbox;
    std::unique_ptr<QObject> m_deliverer; // user-interface thread; null without an application
    std::thread m_thread;
};
