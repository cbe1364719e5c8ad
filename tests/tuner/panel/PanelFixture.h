#pragma once

// A panel on a fresh store and an in-memory sound card, wired to a window that stands in for
// the video window and records every message the panel sends it.

#include "common/TunerCommand.h"
#include "platform/mixer/MemoryMixerDevice.h"
#include "platform/store/Registry.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/StoredValues.h"
#include "tests/support/TempConfig.h"
#include "tuner/panel/PanelWnd.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace paneltest {

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const Message&, const Message&) = default;
};

class RecordingWindow : public QWidget {
public:
    std::vector<Message> received;
    // The card's inputs as the window answers TC_SOURCE_STATE: by source, kSourceUnknown
    // (what a window without an engine answers) until a test sets them.
    LRESULT sourceStates[4] = {kSourceUnknown, kSourceUnknown, kSourceUnknown, kSourceUnknown};
    // What it answers TC_GET_TUNING (0: no engine).
    LRESULT tuning = 0;

    // The WM_TUNER_COMMANDs received that act on the window, as (code, argument); the queries
    // TC_GET_TUNING and TC_SOURCE_STATE are left out.
    std::vector<std::pair<WPARAM, LPARAM>> Commands() const {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const auto& m : received)
            if (m.message == WM_TUNER_COMMAND && m.wParam != TC_GET_TUNING &&
                m.wParam != TC_SOURCE_STATE)
                out.emplace_back(m.wParam, m.lParam);
        return out;
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            auto* m = static_cast<WindowMessageEvent*>(e);
            received.push_back({m->message, m->wParam, m->lParam});
            if (m->message == WM_TUNER_COMMAND && m->wParam == TC_SOURCE_STATE && m->lParam >= 0 &&
                m->lParam <= 3)
                m->result = sourceStates[m->lParam];
            if (m->message == WM_TUNER_COMMAND && m->wParam == TC_GET_TUNING)
                m->result = tuning;
            return true;
        }
        return QWidget::event(e);
    }
};

using testsupport::ReadRaw;
using testsupport::WriteNumber;
using testsupport::WriteString;

inline constexpr const char* kChannelKey = "SoftWare\\QuelMar\\VondraTuner\\Channel";
inline constexpr const char* kAudioKey = "SoftWare\\QuelMar\\VondraTuner\\Audio";
inline constexpr const char* kVideoKey = "SoftWare\\QuelMar\\VondraTuner\\Video";

// Runs the event loop until `done` holds or about five seconds pass.
template <typename Pred> bool ProcessUntil(Pred done) {
    for (int i = 0; i < 250 && !done(); ++i)
        QTest::qWait(20);
    return done();
}

class PanelTest : public testing::Test {
protected:
    // Creates the panel; tests that need stored values write them first.
    void Create(std::shared_ptr<MixerDevice> device = MemoryMixerDevice::SoundCard()) {
        m_device = std::dynamic_pointer_cast<MemoryMixerDevice>(device);
        m_panel = std::make_unique<CPanelWnd>(device);
        ASSERT_TRUE(m_panel->Create(QStringLiteral("판넬 윈도"), RECT{10, 20, 0, 0}));
        m_panel->SetVideoWnd(HwndOf(&m_video));
        m_video.received.clear(); // the panel's question for the input the window started on
        m_panel->SetAboutBox([this](QWidget*) { ++m_aboutShown; });
    }

    // Sends a real key-down as the video window forwards it (scan code in the flags word).
    void Key(WORD vk) { SendMessage(m_panel.get(), WM_KEYDOWN, vk, 0x00480001); }

    void SetSource(int source) {
        while (m_panel->Source() != source)
            m_panel->PressButton(9);
        m_video.received.clear();
    }

    testsupport::TempConfig m_config;
    RecordingWindow m_video;
    std::shared_ptr<MemoryMixerDevice> m_device;
    std::unique_ptr<CPanelWnd> m_panel;
    int m_aboutShown = 0;
};

} // namespace paneltest
