#pragma once

// What the engine's tests on a card (virtual or emulated) share: a renderer host whose
// pictures stay off screen for the test to look at, and a window collecting scan reports.

#include "common/TunerCommand.h"
#include "platform/media/api/VideoWindowHost.h"
#include "platform/media/filters/HeadlessSurface.h"
#include "platform/ui/WindowMessage.h"

#include <QEvent>
#include <QWidget>

#include <memory>
#include <vector>

namespace testsupport {

// Renderer surfaces that the test can look at.
class TestHost : public VideoWindowHost {
public:
    std::unique_ptr<VideoSurface> CreateSurface() override {
        auto surface = std::make_unique<HeadlessSurface>();
        latest = surface.get();
        return surface;
    }
    void PostToWindow(HWND, UINT, WPARAM, LPARAM) override {}

    HeadlessSurface* latest = nullptr; // the newest renderer's surface (owned by it)
};

// The channels a scan reports to this window, in order.
class ReportWindow : public QWidget {
public:
    std::vector<LPARAM> reports;

protected:
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            auto* msg = static_cast<WindowMessageEvent*>(e);
            if (msg->message == WM_TUNER_COMMAND && msg->wParam == TC_CHANNEL_FOUND)
                reports.push_back(msg->lParam);
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace testsupport
