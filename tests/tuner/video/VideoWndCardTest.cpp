// The video window over the virtual TV card (real GStreamer pipelines, renderer off screen):
// a time-limited capture started as the panel starts it ends by itself, answers the panel
// once, and leaves an AVI file that ffprobe reads.

#include "platform/media/DeviceSet.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/video/CaptureSetupDlg.h"
#include "tuner/video/TunerCommand.h"
#include "tuner/video/VideoWnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace std::chrono_literals;

namespace {

class CountingPanel : public QWidget {
public:
    int captureAnswers = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            auto* msg = static_cast<WindowMessageEvent*>(e);
            if (msg->message == WM_TUNER_COMMAND && msg->wParam == TC_CAPTURE)
                ++captureAnswers;
            return true;
        }
        return QWidget::event(e);
    }
};

TEST(VideoWndCard, TimeLimitedCaptureWritesAnAviAndAnswersThePanelOnce) {
    testsupport::TempConfig config;
    std::vector<MessageBoxCall> boxes;
    auto previous = SetMessageBoxHandler([&](const MessageBoxCall& call) {
        boxes.push_back(call);
        return IDOK;
    });
    CountingPanel panel;
    {
        CVideoWnd window([](QWidget* wnd) {
            return std::make_unique<CCaptureEngine>(wnd, DeviceSet::System());
        });
        window.Create(QStringLiteral("Vondra Tuner( WIN2000 )"), RECT{0, 0, 320, 240});
        window.SetPanelWnd(HwndOf(&panel));
        ASSERT_TRUE(window.Engine()->Previewing());

        QTimer::singleShot(0, [] {
            auto* dlg = qobject_cast<CCaptureSetupDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            static_cast<QCheckBox*>(dlg->Control(CCaptureSetupDlg::IDC_USELIMIT))->click();
            static_cast<QLineEdit*>(dlg->Control(CCaptureSetupDlg::IDC_SECONDS))->setText("3");
            dlg->StartButton()->click();
        });
        SendMessage(&window, WM_TUNER_COMMAND, TC_CAPTURE, 0);
        EXPECT_EQ(panel.captureAnswers, 0);
        EXPECT_TRUE(window.Engine()->Capturing());
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                return panel.captureAnswers > 0;
            },
            30s));
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(panel.captureAnswers, 1);
        EXPECT_TRUE(window.Engine()->Previewing());
        SendMessage(&window, WM_DESTROY, 0, 0);
    }
    SetMessageBoxHandler(previous);
    ASSERT_EQ(boxes.size(), 1u); // the capture report

    const std::string file = config.VideosDir() + "/Capture.avi";
    ASSERT_TRUE(std::filesystem::exists(file));
    testsupport::Subprocess probe({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                   "format=format_name,duration:stream=codec_type", "-of",
                                   "default=noprint_wrappers=1", file});
    ASSERT_EQ(probe.Wait(30s).value_or(-1), 0) << probe.Stderr();
    const std::string out = probe.Stdout();
    EXPECT_NE(out.find("format_name=avi"), std::string::npos) << out;
    EXPECT_NE(out.find("codec_type=video"), std::string::npos) << out;
    EXPECT_NE(out.find("codec_type=audio"), std::string::npos) << out;
}

} // namespace
