// What the engine does to its window goes through its host: the handle the picture and the
// graph's notices are given, the client rectangle, boxes, repaints, timer 1 and the scan's
// reports. An engine without a host does all its work and reaches no window.

#include "tests/tuner/engine/EngineFixture.h"

#include "common/TunerCommand.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/Wait.h"
#include "tuner/engine/ScanWorker.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr HWND kHandle = 0x5a5a;

// Writes every call into a log the test keeps, as the engine owns the host.
class RecordingHost : public EngineHost {
public:
    using Log = std::vector<std::string>;
    explicit RecordingHost(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    HWND Handle() const override { return kHandle; }
    RECT ClientRect() const override { return RECT{0, 0, 320, 240}; }
    void ShowError(const char* text) override { m_log->push_back(std::string("error ") + text); }
    void ShowError(const char* text, const char* details) override {
        m_log->push_back(std::string("error ") + text +
                         (details && *details ? std::string(" [") + details + "]" : ""));
    }
    void ShowPictureFailure(const QString& text) override {
        m_log->push_back(("picture failure " + text).toStdString());
    }
    void ShowReport(const QString& text, const QString& caption) override {
        m_log->push_back(("report " + caption + ": " + text).toStdString());
    }
    void Invalidate() override { m_log->push_back("invalidate"); }
    void SetTimer(UINT id, UINT ms) override {
        m_log->push_back("SetTimer(" + std::to_string(id) + ", " + std::to_string(ms) + ")");
        m_timers.insert(id);
    }
    void KillTimer(UINT id) override {
        m_log->push_back("KillTimer(" + std::to_string(id) + ")");
        m_timers.erase(id);
    }
    bool TimerActive(UINT id) const override { return m_timers.count(id) != 0; }
    MessageSender Sender() const override {
        return [log = m_log](HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
            log->push_back("send " + std::to_string(target) + " " + std::to_string(message) + " " +
                           std::to_string(wParam) + " " + std::to_string(lParam));
        };
    }

private:
    std::shared_ptr<Log> m_log;
    std::set<UINT> m_timers;
};

// Counts every window message it receives.
class CountingWindow : public QWidget {
public:
    int messages = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            ++messages;
            return true;
        }
        return QWidget::event(e);
    }
};

class Host : public EngineFixture {
protected:
    TestEngine& Started(std::unique_ptr<EngineHost> host) {
        fake.AddStandardCard();
        fake.Filter("tuner").stations = {3, 7};
        engine = std::make_unique<TestEngine>(std::move(host), fake.Set());
        engine->SetCaptureAudio(true);
        engine->Start();
        return *engine;
    }
    bool Called(const std::string& line) {
        const auto calls = fake.Calls();
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }
    bool CalledWith(const std::string& part) {
        const auto calls = fake.Calls();
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& call) {
            return call.find(part) != std::string::npos;
        });
    }
    void RunScan(TestEngine& e) {
        testsupport::ProcessUntil([&] { return !e.Scanning(); }, std::chrono::seconds(60));
        QCoreApplication::processEvents();
        ASSERT_FALSE(e.Scanning());
    }

    std::shared_ptr<RecordingHost::Log> log = std::make_shared<RecordingHost::Log>();
};

TEST_F(Host, PreviewCaptureBoxesAndScanReachTheWindowThroughTheHost) {
    TestEngine& e = Started(std::make_unique<RecordingHost>(log));
    EXPECT_TRUE(Called("renderer.put_Owner(0x5a5a)"));
    EXPECT_TRUE(Called("renderer.put_MessageDrain(0x5a5a)"));
    EXPECT_TRUE(Called("renderer.SetWindowPosition(10, 10, 320, 240)"));
    EXPECT_TRUE(log->empty());

    ASSERT_TRUE(e.StopPreview());
    ASSERT_TRUE(e.StartCapture("/tmp/vondra-engine-host-test.avi", true, 3));
    EXPECT_TRUE(CalledWith("SetNotifyWindow(0x5a5a, 1025, 0)"));
    ASSERT_TRUE(e.StopCapture());
    e.ShowCaptureReport();
    ASSERT_EQ(log->size(), 5u);
    EXPECT_EQ(
        (std::vector<std::string>(log->begin(), log->begin() + 4)),
        (std::vector<std::string>{"invalidate", "SetTimer(1, 33)", "KillTimer(1)", "invalidate"}));
    EXPECT_EQ(log->back().rfind("report ", 0), 0u) << log->back();

    // Boxes go to the host alone, never to a box of the engine's own.
    log->clear();
    fake.Filter("vcap").Withhold(IID_IAMVideoProcAmp);
    EXPECT_FALSE(e.SetBrightness(10));
    EXPECT_EQ(*log, (std::vector<std::string>{
                        "error 에러 80004002: IAMVideoProcAmp객체 인터페이스를 얻을 수 없음"}));
    EXPECT_TRUE(boxes.empty());

    // The scan's reports come through the host's sender, the end last.
    log->clear();
    ASSERT_TRUE(e.StartScan(0x77, 0));
    RunScan(e);
    // The end is queued by the worker as it finishes: it may come after Scanning() turns false.
    const std::string to = "send " + std::to_string(0x77) + " ";
    const std::string ended = to + std::to_string(WM_SCAN_ENDED) + " 0 0";
    testsupport::ProcessUntil(
        [&] { return std::find(log->begin(), log->end(), ended) != log->end(); },
        std::chrono::seconds(60));
    const auto found = std::count_if(log->begin(), log->end(), [&](const std::string& line) {
        return line.rfind(to + std::to_string(WM_TUNER_COMMAND) + " ", 0) == 0;
    });
    EXPECT_EQ(found, 2);
    EXPECT_EQ(log->back(), ended);
}

TEST_F(Host, WithoutAHostTheEngineWorksAndReachesNoWindow) {
    CountingWindow window;
    TestEngine& e = Started(nullptr);
    EXPECT_TRUE(e.Previewing());
    EXPECT_TRUE(Called("renderer.put_Owner(0x0)"));
    EXPECT_TRUE(Called("renderer.SetWindowPosition(10, 10, 0, 0)"));

    ASSERT_TRUE(e.StopPreview());
    ASSERT_TRUE(e.StartCapture("/tmp/vondra-engine-host-test.avi", true, 3));
    EXPECT_TRUE(e.Capturing());
    ASSERT_TRUE(e.StopCapture());
    e.ShowCaptureReport();
    fake.Filter("vcap").Withhold(IID_IAMVideoProcAmp);
    EXPECT_FALSE(e.SetBrightness(10));
    EXPECT_TRUE(boxes.empty());

    // The whole band is scanned; no report reaches the window named as the target.
    fake.ClearCalls();
    ASSERT_TRUE(e.StartScan(HwndOf(&window), 0));
    RunScan(e);
    EXPECT_FALSE(fake.Calls("tuner.AutoTune(").empty());
    EXPECT_EQ(window.messages, 0);
}

} // namespace
