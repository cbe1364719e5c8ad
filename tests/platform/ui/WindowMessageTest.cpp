/*
 * Checks SendMessage delivering a WindowMessageEvent to a widget and handing back the result the
 * widget sets. Receiver records each message and the thread that handled it, and answers twice the
 * wParam. A send on the widget's own thread returns at once, a send from a worker waits for the
 * user interface thread to handle it, and a null object or unknown handle yields 0.
 */
#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class Receiver : public QWidget {
public:
    std::vector<std::pair<UINT, LPARAM>> seen;
    std::thread::id handledOn;

protected:
    // Answers wParam * 2, so wParam 21 gives 42; returning true marks the event handled, and every
    // other event goes to QWidget.
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            auto* m = static_cast<WindowMessageEvent*>(e);
            seen.emplace_back(m->message, m->lParam);
            handledOn = std::this_thread::get_id();
            m->result = static_cast<LRESULT>(m->wParam) * 2;
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace

TEST(WindowMessage, SameThreadSendIsSynchronousAndReturnsResult) {
    Receiver r;
    EXPECT_EQ(SendMessage(&r, WM_USER + 10, 21, 7), 42);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0], std::make_pair(WM_USER + 10, LPARAM{7}));
    EXPECT_EQ(SendMessage(static_cast<QObject*>(nullptr), WM_USER, 1, 1), 0);
}

TEST(WindowMessage, SendFromWorkerWaitsForTheUserInterfaceThread) {
    Receiver r;
    const HWND hwnd = HwndOf(&r);
    std::atomic<bool> done{false};
    std::vector<LRESULT> results;
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i)
            results.push_back(SendMessage(hwnd, WM_USER + 10, i, i));
        done = true;
    });
    // The worker blocks in each send until this thread handles it, so events must be pumped here
    // or `done` never becomes true.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    // wParams 1, 2 and 3 come back doubled.
    EXPECT_EQ(results, (std::vector<LRESULT>{2, 4, 6}));
    ASSERT_EQ(r.seen.size(), 3u);
    EXPECT_EQ(r.seen[2].second, 3);
    EXPECT_EQ(r.handledOn, std::this_thread::get_id());
}

TEST(WindowMessage, HandleOfNoWindowDeliversNothing) {
    EXPECT_EQ(SendMessage(HWND{0x7FFFFFF}, WM_USER, 1, 1), 0);
}
