#pragma once

// The settings sheet as the program opens it: the real panel on an in-memory sound card and
// the real video window, wired to each other; the panel's settings button saves the panel's
// channel state and sends TC_SETTINGS, and the video window runs the modal sheet. A test acts
// on the sheet from inside its modal loop (RunSheet). The engine runs on a device set the test
// picks: the recording fake card, or the system's virtual TV card.

#include "common/SettingsLayout.h"
#include "common/TunerCommand.h"
#include "platform/media/api/DeviceSet.h"
#include "platform/mixer/MemoryMixerDevice.h"
#include "platform/store/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/StoredValues.h"
#include "tests/support/TempConfig.h"
#include "tests/support/Wait.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/panel/PanelLayout.h"
#include "tuner/panel/PanelWnd.h"
#include "tuner/settings/ConfigSheet.h"
#include "tuner/video/VideoWnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace settingstest {

using settings::kAudioKey;
using settings::kChannelKey;
using settings::kVideoKey;

using testsupport::ReadRaw;
using testsupport::WriteNumber;
using testsupport::WriteString;

// A stored string without its terminator.
inline std::string ReadText(const char* key, const char* name) {
    std::string raw = ReadRaw(key, name);
    if (!raw.empty() && raw.back() == '\0')
        raw.pop_back();
    return raw;
}

// A stored number; -1 when there is none.
inline long long ReadNumber(const char* key, const char* name) {
    const std::string raw = ReadRaw(key, name);
    if (raw.size() != 4)
        return -1;
    DWORD v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<BYTE>(raw[static_cast<size_t>(i)]);
    return v;
}

// A registration string of `length` characters with '1' exactly at `channels`.
inline std::string Registered(int length, std::initializer_list<int> channels) {
    std::string s(static_cast<size_t>(length), '0');
    for (int c : channels)
        s[static_cast<size_t>(c)] = '1';
    return s;
}

// The items of a list box as numbers, in list order.
inline std::vector<int> Items(const QListWidget* list) {
    std::vector<int> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->text().toInt());
    return out;
}

using testsupport::ProcessUntil;

// Records the WM_TUNER_COMMANDs a window receives, leaving them to the window.
class CommandRecorder : public QObject {
public:
    struct Command {
        WPARAM code;
        LPARAM argument;
        friend bool operator==(const Command&, const Command&) = default;
    };
    std::vector<Command> commands;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            auto* msg = static_cast<WindowMessageEvent*>(e);
            if (msg->message == WM_TUNER_COMMAND)
                commands.push_back({msg->wParam, msg->lParam});
        }
        return false;
    }
};

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousBox = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return IDOK;
        });
    }
    void TearDown() override {
        video.reset();
        panel.reset();
        SetMessageBoxHandler(m_previousBox);
    }

    // The two windows over `devices`, linked as the application links them.
    void MakeWindows(DeviceSet devices) {
        video = std::make_unique<CVideoWnd>([devices](std::unique_ptr<EngineHost> host) {
            return std::make_unique<CCaptureEngine>(std::move(host), devices);
        });
        video->Create(QStringLiteral("Vondra Tuner( WIN2000 )"), RECT{10, 200, 330, 440});
        video->SetMixerDevices({sound});
        panel = std::make_unique<CPanelWnd>(sound);
        ASSERT_TRUE(panel->Create(QStringLiteral("판넬 윈도"), RECT{10, 10, 0, 0}));
        panel->SetAboutBox([](QWidget*) {});
        video->SetPanelWnd(HwndOf(panel.get()));
        panel->SetVideoWnd(HwndOf(video.get()));
        video->installEventFilter(&toVideo);
    }

    // Presses the panel's settings button (or runs `open`) and runs `body` on the open sheet. A
    // body that leaves the sheet open (a failed assertion) has it cancelled.
    void RunSheet(const std::function<void(CConfigSheet&)>& body,
                  const std::function<void()>& open = {}) {
        bool ran = false;
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* sheet = qobject_cast<CConfigSheet*>(QApplication::activeModalWidget());
            if (!sheet)
                return;
            poll->stop();
            poll->deleteLater();
            ran = true;
            body(*sheet);
            if (sheet->isVisible())
                sheet->reject();
        });
        poll->start(10);
        if (open)
            open();
        else
            panel->PressButton(panel::kSettings);
        EXPECT_TRUE(ran) << "the sheet did not open";
    }

    template <typename Page> static Page& PageOf(CConfigSheet& sheet, int index) {
        auto* page = dynamic_cast<Page*>(sheet.GetPage(index));
        EXPECT_NE(page, nullptr);
        return *page;
    }

    // A user's click on a radio button or check box: on its indicator, which a click anywhere
    // on a wide control's empty right part would miss.
    static void ClickBox(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
    }

    // A real key-down at the panel, as the video window forwards it.
    void PanelKey(WORD vk) { SendMessage(panel.get(), WM_KEYDOWN, vk, 0x00480001); }

    testsupport::TempConfig config;
    std::shared_ptr<MemoryMixerDevice> sound = MemoryMixerDevice::SoundCard();
    std::unique_ptr<CVideoWnd> video;
    std::unique_ptr<CPanelWnd> panel;
    CommandRecorder toVideo;
    std::vector<MessageBoxCall> boxes;

private:
    MessageBoxHandler m_previousBox;
};

} // namespace settingstest
