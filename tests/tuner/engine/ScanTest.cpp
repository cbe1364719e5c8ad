// The channel scan worker on the fake tuner: order, stop, empty band, refused input type, one
// scan at a time, a vanished target, and destruction while the worker is reporting.

#include "tests/tuner/engine/EngineFixture.h"

#include "common/TunerCommand.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

// A window that records the scan's reports; `onReport` runs inside the handling.
class ReportWindow : public QWidget {
public:
    std::vector<LPARAM> reports;
    std::function<void(LPARAM)> onReport;

protected:
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            auto* msg = static_cast<WindowMessageEvent*>(e);
            if (msg->message == WM_TUNER_COMMAND && msg->wParam == TC_CHANNEL_FOUND) {
                reports.push_back(msg->lParam);
                if (onReport)
                    onReport(msg->lParam);
            }
            return true;
        }
        return QWidget::event(e);
    }
};

class Scan : public EngineFixture {
protected:
    TestEngine& Started(std::set<LONG> stations) {
        fake.AddStandardCard();
        fake.Filter("tuner").stations = std::move(stations);
        TestEngine& e = MakeEngine();
        e.Start();
        fake.ClearCalls();
        return e;
    }
    // Handles events until the scan has ended (bounded so a hang fails instead of blocking).
    void RunScan(TestEngine& e) {
        testsupport::ProcessUntil([&] { return !e.Scanning(); }, std::chrono::seconds(60));
        QCoreApplication::processEvents();
        ASSERT_FALSE(e.Scanning());
    }
    std::vector<LONG> AutoTuned() {
        std::vector<LONG> channels;
        for (const std::string& line : fake.Calls("tuner.AutoTune("))
            channels.push_back(std::stol(line.substr(std::string("tuner.AutoTune(").size())));
        return channels;
    }
    static std::vector<LONG> Range(LONG from, LONG to) {
        std::vector<LONG> v;
        for (LONG c = from; c <= to; ++c)
            v.push_back(c);
        return v;
    }

    ReportWindow window;
};

TEST_F(Scan, AntennaBandIsScannedInOrderAndStationsReportedAscending) {
    TestEngine& e = Started({40, 5, 11});
    ASSERT_TRUE(e.StartScan(HwndOf(&window), 0));
    RunScan(e);
    EXPECT_EQ(window.reports, (std::vector<LPARAM>{5, 11, 40}));
    EXPECT_EQ(fake.Calls("tuner.").front(), "tuner.put_InputType(0, 1)");
    EXPECT_EQ(AutoTuned(), Range(2, 69));
    EXPECT_EQ(fake.RefsHeldByOthers("tuner"), 0u);
}

TEST_F(Scan, CableBandSetsCableBeforeTheFirstChannel) {
    TestEngine& e = Started({1, 125});
    ASSERT_TRUE(e.StartScan(HwndOf(&window), 1));
    RunScan(e);
    EXPECT_EQ(fake.Calls("tuner.").front(), "tuner.put_InputType(0, 0)");
    EXPECT_EQ(AutoTuned(), Range(1, 125));
    EXPECT_EQ(window.reports, (std::vector<LPARAM>{1, 125}));
}

TEST_F(Scan, StopDuringAChannelEndsBeforeTheNext) {
    TestEngine& e = Started({20, 30, 31});
    window.onReport = [&](LPARAM channel) {
        if (channel == 30)
            e.StopScan();
    };
    ASSERT_TRUE(e.StartScan(HwndOf(&window), 0));
    RunScan(e);
    EXPECT_EQ(window.reports, (std::vector<LPARAM>{20, 30}));
    EXPECT_EQ(AutoTuned(), Range(2, 30));
}

TEST_F(Scan, EmptyBandRefusedInputAndMissingTunerReportNothing) {
    TestEngine& e = Started({5});
    fake.Filter("tuner").antennaMin = 10;
    fake.Filter("tuner").antennaMax = 5;
    ASSERT_TRUE(e.StartScan(HwndOf(&window), 0));
    RunScan(e);
    EXPECT_TRUE(AutoTuned().empty());

    fake.Script("tuner.put_InputType", E_FAIL);
    fake.ClearCalls();
    ASSERT_TRUE(e.StartScan(HwndOf(&window), 1));
    RunScan(e);
    EXPECT_TRUE(AutoTuned().empty());
    fake.Unscript("tuner.put_InputType");

    fake.Script("builder.FindInterface(CAPTURE, vcap, IAMTVTuner", E_NOINTERFACE);
    fake.ClearCalls();
    ASSERT_TRUE(e.StartScan(HwndOf(&window), 0));
    RunScan(e);
    EXPECT_TRUE(fake.Calls("tuner.").empty());
    EXPECT_TRUE(window.reports.empty());
}

TEST_F(Scan, SecondStartWhileRunningIsRefusedAndLeavesTheFirstAlone) {
    // The worker cannot pass channel 2 until this thread delivers its report.
    TestEngine& e = Started({2, 3});
    ReportWindow other;
    ASSERT_TRUE(e.StartScan(HwndOf(&window), 0));
    EXPECT_FALSE(e.StartScan(HwndOf(&other), 1));
    EXPECT_EQ(e.ScanBand(), 0);
    EXPECT_EQ(e.ScanTarget(), HwndOf(&window));
    RunScan(e);
    EXPECT_EQ(window.reports, (std::vector<LPARAM>{2, 3}));
    EXPECT_TRUE(other.reports.empty());
    EXPECT_TRUE(e.StartScan(HwndOf(&other), 1)); // after the end, a new scan starts
    RunScan(e);
    EXPECT_EQ(other.reports, (std::vector<LPARAM>{2, 3})); // the cable band has them too
    EXPECT_EQ(e.ScanBand(), 1);
}

TEST_F(Scan, VanishedTargetIsNotUsed) {
    TestEngine& e = Started({5, 6});
    auto* target = new ReportWindow;
    const HWND handle = HwndOf(target);
    ASSERT_TRUE(e.StartScan(handle, 0));
    delete target;
    RunScan(e);
    EXPECT_EQ(AutoTuned(), Range(2, 69));
}

TEST_F(Scan, DestroyingTheEngineStopsAndWaitsWhileDeliveringReports) {
    TestEngine& e = Started({2, 3, 4, 5});
    ASSERT_TRUE(e.StartScan(HwndOf(&window), 0));
    e.Restart(); // the graph is rebuilt under the worker: it holds its own references
    engine.reset();
    // At most the report the worker was waiting on was delivered; nothing after the stop.
    EXPECT_LE(window.reports.size(), 1u);
    for (const char* name : {"tuner", "vcap", "builder"})
        EXPECT_EQ(fake.RefsHeldByOthers(name), 0u) << name;
}

} // namespace
