// The engine's host on a widget: the handle and rectangle, the two kinds of box, timer 1's
// ticks as window messages and the scan reports' sender; and the same host once its widget is
// gone, or without one.

#include "tuner/video/EngineWindow.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/TempConfig.h"
#include "tests/support/Wait.h"
#include "tuner/engine/CaptureReport.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr UINT kTaskModal = 0x2000;

// Records the window messages it receives.
class MessageWindow : public QWidget {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> received;

protected:
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            auto* msg = static_cast<WindowMessageEvent*>(e);
            received.push_back({msg->message, msg->wParam, msg->lParam});
            return true;
        }
        return QWidget::event(e);
    }
};

class EngineWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHandler(m_previous); }

    testsupport::TempConfig config;
    std::vector<MessageBoxCall> boxes;

private:
    MessageBoxHandler m_previous;
};

TEST_F(EngineWindowTest, ActsOnItsWidget) {
    MessageWindow window;
    window.resize(320, 200);
    EngineWindow host(&window);
    EXPECT_EQ(host.Handle(), HwndOf(&window));
    const RECT client = host.ClientRect();
    EXPECT_EQ((std::vector<LONG>{client.left, client.top, client.right, client.bottom}),
              (std::vector<LONG>{0, 0, 320, 200}));

    host.ShowError("에러 80004005: 그래프를 실행할 수 없습니다.");
    host.ShowReport(QStringLiteral("캡처: 10"), QStringLiteral("보고"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, &window);
    EXPECT_EQ(boxes[0].text, QStringLiteral("에러 80004005: 그래프를 실행할 수 없습니다."));
    EXPECT_EQ(boxes[0].caption, capturereport::ErrorCaption());
    EXPECT_FALSE(boxes[0].caption.isEmpty());
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION | kTaskModal);
    EXPECT_EQ(boxes[1].owner, nullptr);
    EXPECT_EQ(boxes[1].text, QStringLiteral("캡처: 10"));
    EXPECT_EQ(boxes[1].caption, QStringLiteral("보고"));
    EXPECT_EQ(boxes[1].type, MB_OK);

    host.SetTimer(1, 5);
    EXPECT_TRUE(host.TimerActive(1));
    testsupport::ProcessUntil([&] { return !window.received.empty(); }, std::chrono::seconds(20));
    host.KillTimer(1);
    EXPECT_FALSE(host.TimerActive(1));
    ASSERT_FALSE(window.received.empty());
    EXPECT_EQ(window.received.front(), (MessageWindow::Message{WM_TIMER, 1, 0}));

    // The sender reaches any window of the process by its handle, and outlives the host.
    MessageWindow target;
    MessageSender send;
    {
        EngineWindow other(&window);
        send = other.Sender();
    }
    ASSERT_TRUE(send);
    send(HwndOf(&target), WM_USER + 12, 7, 9);
    EXPECT_EQ(target.received,
              (std::vector<MessageWindow::Message>{MessageWindow::Message{WM_USER + 12, 7, 9}}));
}

TEST_F(EngineWindowTest, WithoutItsWidgetBoxesHaveNoOwnerAndNothingElseHappens) {
    struct Case {
        const char* name;
        bool widgetGone; // made over a widget that is deleted before use; else over none
    };
    for (const Case& c : {Case{"widget deleted", true}, Case{"no widget", false}}) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        auto* window = c.widgetGone ? new MessageWindow : nullptr;
        const HWND handle = window ? HwndOf(window) : 0;
        EngineWindow host(window);
        delete window;

        EXPECT_EQ(host.Handle(), handle); // the handle taken at the start is kept
        const RECT client = host.ClientRect();
        EXPECT_EQ((std::vector<LONG>{client.left, client.top, client.right, client.bottom}),
                  (std::vector<LONG>{0, 0, 0, 0}));
        host.Invalidate();
        host.ShowError("text");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_EQ(boxes[0].caption, capturereport::ErrorCaption());
        host.SetTimer(1, 1);
        EXPECT_TRUE(host.TimerActive(1));
        QCoreApplication::processEvents(); // a tick that comes goes nowhere
        host.KillTimer(1);
        EXPECT_FALSE(host.TimerActive(1));
        EXPECT_TRUE(host.Sender()); // reports still reach other windows
    }
}

} // namespace
