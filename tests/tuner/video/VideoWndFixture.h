#pragma once

// The video window over the engine on the recording fake driver, a panel stand-in that records
// what the window sends it, message boxes recorded and answered, and a private settings store.

#include "common/TunerCommand.h"
#include "tests/support/media/FakeDeviceSet.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/TempConfig.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/video/VideoWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Records every WM_TUNER_COMMAND and every key message it receives; `onCommand` runs inside
// the send, so a test can look at the world at the moment the window sends.
class RecordingPanel : public QWidget {
public:
    struct Command {
        WPARAM code;
        LPARAM argument;
    };
    struct Key {
        UINT message;
        WPARAM virtualKey;
        LPARAM lParam;
    };

    std::vector<Command> commands;
    std::vector<Key> keys;
    std::function<void(const Command&)> onCommand;

    int Count(WPARAM code) const {
        int n = 0;
        for (const Command& c : commands)
            n += c.code == code ? 1 : 0;
        return n;
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            auto* msg = static_cast<WindowMessageEvent*>(e);
            if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN ||
                msg->message == WM_KEYUP)
                keys.push_back({msg->message, msg->wParam, msg->lParam});
            if (msg->message == WM_TUNER_COMMAND) {
                commands.push_back({msg->wParam, msg->lParam});
                if (onCommand)
                    onCommand(commands.back());
            }
            return true;
        }
        return QWidget::event(e);
    }
};

class VideoWndFixture : public ::testing::Test {
protected:
    void SetUp() override {
        card = &fake.AddStandardCard();
        m_previousBox = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return boxAnswer;
        });
    }
    void TearDown() override {
        window.reset();
        SetMessageBoxHandler(m_previousBox);
    }

    // Creates the window at 300 x 200 over the fake card and connects the panel stand-in.
    CVideoWnd& MakeWindow(int w = 300, int h = 200) {
        window = std::make_unique<CVideoWnd>([this](std::unique_ptr<EngineHost> host) {
            return std::make_unique<CCaptureEngine>(std::move(host), fake.Set());
        });
        window->Create(QStringLiteral("Vondra Tuner( WIN2000 )"), RECT{10, 10, 10 + w, 10 + h});
        window->SetPanelWnd(HwndOf(&panel));
        return *window;
    }

    void Send(WPARAM code, LPARAM argument) {
        SendMessage(window.get(), WM_TUNER_COMMAND, code, argument);
    }

    // Runs `action` on the next modal dialog of type T once it is open (polled from the event
    // loop, since the code under test blocks in the dialog's own loop).
    template <typename T> void WhenModal(std::function<void(T*)> action) {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, [timer, action] {
            if (auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                action(dlg);
            }
        });
        timer->start(10);
    }

    testsupport::TempConfig config;
    FakeDeviceSet fake;
    FakeFilter* card = nullptr;
    RecordingPanel panel;
    std::unique_ptr<CVideoWnd> window;
    std::vector<MessageBoxCall> boxes;
    int boxAnswer = IDOK;

private:
    MessageBoxHandler m_previousBox;
};
