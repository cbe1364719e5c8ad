// The video window over the virtual TV card (real GStreamer pipelines, renderer off screen):
// a time-limited capture started as the panel starts it ends by itself, answers the panel
// once, and leaves an AVI file that ffprobe reads.

#include "common/RecordingOptions.h"
#include "common/TunerCommand.h"
#include "platform/media/api/DeviceSet.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/video/CaptureSetupDlg.h"
#include "tuner/video/VideoWnd.h"
#include "platform/media/drivers/DriverTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/resource.h>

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
        CVideoWnd window([](std::unique_ptr<EngineHost> host) {
            return std::make_unique<CCaptureEngine>(std::move(host), SystemDeviceSet());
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
        ASSERT_TRUE(testsupport::ProcessUntil([&] { return panel.captureAnswers > 0; }, 30s));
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
    const testsupport::MediaProbe probe(file);
    EXPECT_EQ(probe.Value("format", "format_name"), "avi") << probe.Text();
    EXPECT_EQ(probe.Streams("video"), 1) << probe.Text();
    EXPECT_EQ(probe.Streams("audio"), 1) << probe.Text();
}

std::uintmax_t FileSize(const std::string& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

// The probe of a recorded file: the header's frame count and duration, and the frames read
// one by one.
struct Probe {
    double frames, read, seconds;
    std::string text;
};

Probe ProbeFile(const std::string& file) {
    const testsupport::MediaProbe probe(file, true);
    return {probe.Number("video", "nb_frames"), probe.Number("video", "nb_read_frames"),
            probe.Number("format", "duration"), probe.Text()};
}

// The window over the machine's devices (the virtual card) with its graph events posted to it,
// a panel that counts its answers, boxes recorded.
class CardWindow : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return IDOK;
        });
        window = std::make_unique<CVideoWnd>();
        window->Create(QStringLiteral("Vondra Tuner( WIN2000 )"), RECT{0, 0, 320, 240});
        window->SetPanelWnd(HwndOf(&panel));
    }
    void TearDown() override {
        window.reset();
        SetMessageBoxHandler(m_previous);
    }

    // Sends TC_CAPTURE as the panel does; the setup dialog starts a capture into `file`, for
    // `seconds` (0: without limit).
    void StartCapture(const std::string& file, int seconds) {
        QTimer::singleShot(0, [file, seconds] {
            auto* dlg = qobject_cast<CCaptureSetupDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->m_fileName = QString::fromStdString(file);
            dlg->UpdateData(false);
            if (seconds > 0) {
                static_cast<QCheckBox*>(dlg->Control(CCaptureSetupDlg::IDC_USELIMIT))->click();
                static_cast<QLineEdit*>(dlg->Control(CCaptureSetupDlg::IDC_SECONDS))
                    ->setText(QString::number(seconds));
            }
            dlg->StartButton()->click();
        });
        SendMessage(window.get(), WM_TUNER_COMMAND, TC_CAPTURE, 0);
    }

    // Runs the event loop until `done` or 60 s.
    bool Until(const std::function<bool()>& done) { return testsupport::ProcessUntil(done, 60s); }

    testsupport::TempConfig config;
    CountingPanel panel;
    std::unique_ptr<CVideoWnd> window;
    std::vector<MessageBoxCall> boxes;

private:
    MessageBoxHandler m_previous;
};

// The program ends (the panel's exit action) while a time-limited capture runs: the capture
// is stopped and its file finalised before the engine goes, the panel is answered, and no box
// holds the exit up.
TEST_F(CardWindow, ExitDuringALimitedCaptureFinalisesTheFile) {
    const std::string file = config.VideosDir() + "/exit.avi";
    StartCapture(file, 600);
    ASSERT_TRUE(window->Engine()->Capturing());
    ASSERT_TRUE(Until([&] { return FileSize(file) > 1000000; })); // some frames in
    SendMessage(window.get(), WM_DESTROY, 0, 0);
    EXPECT_EQ(window->Engine(), nullptr);
    EXPECT_EQ(panel.captureAnswers, 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    const Probe p = ProbeFile(file);
    EXPECT_GT(p.frames, 5) << p.text;
    EXPECT_EQ(p.read, p.frames) << p.text;
    EXPECT_GT(p.seconds, 0.3) << p.text;
}

// A recording on a disk that fills up, time-limited or not: watched the same way, it stops
// when less than 1,000,000 bytes are free, long before its limit, as a stopped recording. The
// panel is answered once, one box reports it, the picture comes back, and the file is
// finalised: ffprobe reads every frame its header counts.
TEST_F(CardWindow, RecordingOnAFillingDiskStopsWithOneReport) {
    for (const int seconds : {600, 0}) {
        SCOPED_TRACE(seconds ? "time-limited" : "without limit");
        testsupport::SmallDisk disk(config.Root(), 3u << 20);
        ASSERT_TRUE(disk.Mounted()) << "needs a 3 MB tmpfs of its own; " << disk.Error();
        const std::string file = disk.Path() + "/filling.avi";
        boxes.clear();
        panel.captureAnswers = 0;
        StartCapture(file, seconds);
        ASSERT_TRUE(Until([&] { return panel.captureAnswers > 0; }));
        EXPECT_EQ(panel.captureAnswers, 1);
        EXPECT_FALSE(window->CaptureRunning());
        EXPECT_FALSE(window->Engine()->Capturing());
        EXPECT_TRUE(window->Engine()->Previewing());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, QString::fromUtf8("동영상 캡처완료"));
        EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8("동영상을 다음과 같이")))
            << boxes[0].text.toStdString();
        const Probe p = ProbeFile(file);
        EXPECT_GT(p.frames, 5) << p.text;
        EXPECT_EQ(p.read, p.frames) << p.text;
        EXPECT_GT(p.seconds, 0.3) << p.text;
        EXPECT_LT(p.seconds, 60) << p.text;
    }
}

// A recording whose writes fail where the free space gave no warning (the process's file
// size limit stands in for a device that stops taking data): the capture stops at once, the
// panel is answered once, one error box says what happened and where the file is, the
// picture comes back, and the frames written before stay readable.
TEST_F(CardWindow, RecordingWhoseWritesFailStopsWithOneBoxSayingWhereTheFileIs) {
    for (const int seconds : {600, 0}) {
        SCOPED_TRACE(seconds ? "time-limited" : "without limit");
        const std::string file = config.VideosDir() + (seconds ? "/limited.avi" : "/open.avi");
        boxes.clear();
        panel.captureAnswers = 0;
        testsupport::FileSizeLimit limit(2000000);
        ASSERT_TRUE(limit.Set()) << limit.Error();
        StartCapture(file, seconds);
        const bool answered = Until([&] { return panel.captureAnswers > 0; });
        limit.Lift();
        ASSERT_TRUE(answered);
        EXPECT_EQ(panel.captureAnswers, 1);
        EXPECT_FALSE(window->Engine()->Capturing());
        EXPECT_TRUE(window->Engine()->Previewing());
        ASSERT_EQ(boxes.size(), 1u);
        const std::string text = boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].caption, QString::fromUtf8("오류"));
        EXPECT_NE(text.find("800700df"), std::string::npos) << text;
        EXPECT_NE(text.find(file), std::string::npos) << text;
        const Probe p = ProbeFile(file);
        EXPECT_GT(p.read, 5) << p.text;
    }
}

// What decoding every frame of `file` prints (nothing when all decode).
std::string DecodeErrors(const std::string& file) {
    testsupport::Subprocess decode(
        {"/usr/bin/ffmpeg", "-v", "error", "-i", file, "-f", "null", "-"});
    decode.Wait(120s);
    return decode.Stdout() + decode.Stderr();
}

// A time-limited recording in each format at each rate, from the capture dialog: ffprobe reads
// the codec, the rate chosen, the field order on the formats that carry it (the card delivers
// interleaved fields, bottom first) and a duration within a frame of the limit, and every frame
// decodes.
TEST_F(CardWindow, EachFormatAndRateRecordsWhatWasChosen) {
    struct Case {
        recording::Format format;
        recording::Rate rate;
        const char* codec;
        const char* container;
        double frameRate;
        const char* fieldOrder; // null: not looked at
    };
    const Case cases[] = {
        {recording::Format::AviMjpeg, recording::Rate::Reduced, "mjpeg", "avi", 10000000.0 / 667111,
         nullptr},
        {recording::Format::MkvFfv1, recording::Rate::Full, "ffv1", "matroska,webm", 30000.0 / 1001,
         "bb"},
        {recording::Format::MkvFfv1, recording::Rate::Reduced, "ffv1", "matroska,webm",
         1499.0 / 100, "bb"},
        {recording::Format::Mp4H264, recording::Rate::Full, "h264", "mov,mp4,m4a,3gp,3g2,mj2",
         30000.0 / 1001, "bb"},
    };
    constexpr int kSeconds = 3;
    for (const Case& c : cases) {
        const std::string name =
            std::string(recording::NameOf(c.format)) + " at " + recording::NameOf(c.rate);
        SCOPED_TRACE(name);
        recording::WriteStored({c.format, c.rate, recording::Rate::Reduced});
        const std::string file = config.VideosDir() + "/" + recording::NameOf(c.format) + "-" +
                                 recording::NameOf(c.rate) + "." + recording::ExtensionOf(c.format);
        boxes.clear();
        panel.captureAnswers = 0;
        StartCapture(file, kSeconds);
        ASSERT_TRUE(window->Engine()->Capturing());
        ASSERT_TRUE(Until([&] { return panel.captureAnswers > 0; }));
        ASSERT_EQ(boxes.size(), 1u); // the report
        EXPECT_FALSE(recording::ReadUnfinished()) << "the ended recording is still marked";

        const testsupport::MediaProbe p(file, true);
        EXPECT_EQ(p.Value("video", "codec_name"), c.codec) << p.Text();
        EXPECT_EQ(p.Value("format", "format_name"), c.container);
        EXPECT_NEAR(p.Number("video", "r_frame_rate"), c.frameRate, 0.01)
            << p.Value("video", "r_frame_rate");
        if (c.fieldOrder) {
            EXPECT_EQ(p.Value("video", "field_order"), c.fieldOrder);
        }
        const double frame = c.rate == recording::Rate::Full ? 1001.0 / 30000 : 1 / 14.99;
        // The video's own duration where the file gives one (an MP4's AAC runs on by its
        // encoder's padding), else the file's.
        const std::string video = p.Value("video", "duration");
        const char* part = video != "N/A" && !video.empty() ? "video" : "format";
        EXPECT_NEAR(p.Number(part, "duration"), kSeconds, frame) << p.Value(part, "duration");
        const long frames = std::lround(p.Number("video", "nb_read_frames"));
        EXPECT_NEAR(frames * frame, kSeconds, frame) << frames << " frames";
        EXPECT_EQ(DecodeErrors(file), "");
    }
}

} // namespace
