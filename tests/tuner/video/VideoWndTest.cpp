// The video window: its command table, the capture and settings sequences with the answers
// they owe the panel, the registry exchange, painting, mouse, keys and the teardown.

#include "tests/tuner/video/VideoWndFixture.h"

#include "platform/base/VirtualKeys.h"
#include "platform/store/Registry.h"
#include "platform/ui/KeyEvents.h"
#include "tests/support/Subprocess.h"
#include "tuner/settings/ConfigSheet.h"
#include "tuner/video/BezelTiles.h"
#include "tuner/video/CaptureSetupDlg.h"
#include "tuner/video/CaptureStatusDlg.h"
#include "tuner/video/FreeSpace.h"
#include "tuner/video/VideoResources.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QWindow>

#include <sys/statvfs.h>

#include <chrono>
#include <cstdint>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Stores the first `size` bytes of `value` (little-endian) as a REG_DWORD.
void WriteDword(const char* path, const char* name, DWORD value, DWORD size = sizeof(DWORD)) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    RegSetValueExA(key, name, 0, REG_DWORD, bytes, size);
    RegCloseKey(key);
}

DWORD ReadDword(const char* path, const char* name) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    DWORD value = 0xDEADBEEF, size = sizeof(value), type = 0;
    RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

constexpr const char* kVideoKey = "SoftWare\\QuelMar\\VondraTuner\\Video";
constexpr const char* kChannelKey = "SoftWare\\QuelMar\\VondraTuner\\Channel";

using VideoWnd = VideoWndFixture;

// Each command reaches the engine exactly as the direct engine call would: same device calls.
TEST_F(VideoWnd, CommandsMakeTheEngineCallsOfTheTable) {
    MakeWindow();
    CCaptureEngine* engine = window->Engine();
    ASSERT_NE(engine, nullptr);
    const struct {
        WPARAM code;
        LPARAM argument;
        int adjustIndex; // set by TC_SELECT_ADJUSTMENT first
        std::function<void()> direct;
        const char* prefix; // of the device calls compared
    } cases[] = {
        {TC_CHANNEL_UP, 7, 0, [&] { engine->Tune(7); }, "tuner."},
        {TC_CHANNEL_DOWN, 5, 0, [&] { engine->Tune(5); }, "tuner."},
        {TC_SET_CHANNEL, 300, 0, [&] { engine->Tune(44); }, "tuner."}, // low 8 bits
        {TC_SELECT_SOURCE, 1, 0, [&] { engine->SetSource(1); }, "xbar."},
        {TC_ADJUSTMENT_VALUE, 200, 0, [&] { engine->SetBrightness(200); }, "vcap.Set("},
        {TC_ADJUSTMENT_VALUE, 90, 1, [&] { engine->SetContrast(90); }, "vcap.Set("},
        {TC_ADJUSTMENT_VALUE, 30, 2, [&] { engine->SetHue(30); }, "vcap.Set("},
        {TC_ADJUSTMENT_VALUE, 250, 3, [&] { engine->SetSaturation(250); }, "vcap.Set("},
        {TC_ADJUSTMENT_DOWN, 60, 2, [&] { engine->SetHue(60); }, "vcap.Set("}, // 22 as 23
        {TC_SET_BRIGHTNESS, 11, 0, [&] { engine->SetBrightness(11); }, "vcap.Set("},
        {TC_SET_CONTRAST, 22, 0, [&] { engine->SetContrast(22); }, "vcap.Set("},
        {TC_SET_HUE, 33, 0, [&] { engine->SetHue(33); }, "vcap.Set("},
        {TC_SET_SATURATION, 44, 0, [&] { engine->SetSaturation(44); }, "vcap.Set("},
    };
    for (const auto& c : cases) {
        Send(TC_SELECT_ADJUSTMENT, c.adjustIndex);
        EXPECT_EQ(window->AdjustIndex(), c.adjustIndex);
        fake.ClearCalls();
        Send(c.code, c.argument);
        const auto viaCommand = fake.Calls(c.prefix);
        fake.ClearCalls();
        c.direct();
        EXPECT_FALSE(viaCommand.empty()) << c.code;
        EXPECT_EQ(viaCommand, fake.Calls(c.prefix)) << c.code << " " << c.argument;
    }
    EXPECT_EQ(engine->Source(), 1);
    EXPECT_TRUE(panel.commands.empty());
}

TEST_F(VideoWnd, IgnoredCodesAndAnAdjustmentIndexOutsideTheRangeChangeNothing) {
    MakeWindow();
    Send(TC_SELECT_ADJUSTMENT, 4);
    for (const LPARAM index : {4, -1, 1000}) {
        Send(TC_SELECT_ADJUSTMENT, index);
        fake.ClearCalls();
        Send(TC_ADJUSTMENT_VALUE, 100);
        Send(TC_ADJUSTMENT_DOWN, 100);
        EXPECT_TRUE(fake.Calls().empty()) << index;
    }
    Send(TC_SELECT_ADJUSTMENT, 0);
    fake.ClearCalls();
    for (const WPARAM code : {0, 1, 2, 3, 6, 7, 8, 10, 15, 19, 25, 28, 40, 49, 59, 100, 1034})
        Send(code, 1);
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(panel.commands.empty());
    EXPECT_EQ(window->AdjustIndex(), 0);
    EXPECT_EQ(window->AlwaysOnTop(), 0);
}

TEST_F(VideoWnd, AlwaysOnTopStoresAnyNonZeroArgumentAndSetsTheTopmostBand) {
    MakeWindow();
    for (const LPARAM flag : {1, 5, -3, 0}) {
        Send(TC_ALWAYS_ON_TOP, flag);
        EXPECT_EQ(window->AlwaysOnTop(), flag);
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ((window->windowHandle()->flags() & Qt::WindowStaysOnTopHint) != 0, flag != 0);
    }
    EXPECT_TRUE(panel.commands.empty());
}

TEST_F(VideoWnd, EmptyNoticeShowsAnEmptyOkBox) {
    MakeWindow();
    Send(TC_EMPTY_NOTICE, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.isEmpty());
    EXPECT_EQ(boxes[0].type, MB_OK);
}

TEST_F(VideoWnd, StartupLoadsPictureValuesAndTheStoredInputAndChannel) {
    const struct {
        int source; // -1: nothing stored
        DWORD tv, catv;
        int channelTuned; // -1: nothing tuned
        DWORD size = 4; // bytes stored of each number; fewer are zero-extended, as the panel reads
    } cases[] = {
        {-1, 0, 0, 11},        // defaults: terrestrial, channel 11
        {0, 0x10033, 9, 0x33}, // low 16 bits read, low 8 bits tuned
        {1, 5, 30, 30},        {2, 5, 30, -1}, {3, 5, 30, -1}, {2, 5, 30, -1, 1}, {1, 5, 30, 30, 2},
    };
    for (const auto& c : cases) {
        testsupport::TempConfig fresh;
        if (c.source >= 0) {
            WriteDword(kChannelKey, "Source", static_cast<DWORD>(c.source), c.size);
            WriteDword(kChannelKey, "TVChannel", c.tv, c.size);
            WriteDword(kChannelKey, "CATVChannel", c.catv, c.size);
            WriteDword(kVideoKey, "Hue", 64, c.size);
        }
        fake.ClearCalls();
        MakeWindow();
        EXPECT_EQ(window->Engine()->Source(), c.source < 0 ? 0 : c.source) << c.size;
        EXPECT_EQ(window->Engine()->GetHue(), c.source < 0 ? 127 : 64) << c.size;
        const auto tuned = fake.Calls("tuner.put_Channel(");
        if (c.channelTuned < 0) {
            EXPECT_TRUE(tuned.empty()) << c.source;
        } else {
            ASSERT_FALSE(tuned.empty()) << c.source;
            EXPECT_EQ(
                tuned.back().rfind("tuner.put_Channel(" + std::to_string(c.channelTuned) + ",", 0),
                0u)
                << tuned.back();
        }
        window.reset();
    }
}

TEST_F(VideoWnd, PictureValuesRoundTripThroughTheStoreAtTeardownAndStartup) {
    WriteDword(kVideoKey, "Bright", 0x10040); // low 16 bits: 64
    MakeWindow();
    // Unread values start at 127; the stored one at 64.
    fake.ClearCalls();
    window->Engine()->SetBrightness(64);
    const auto bright64 = fake.Calls("vcap.Set(");
    const int brightness = window->Engine()->GetBrightness();
    const int hue = window->Engine()->GetHue();
    SendMessage(window.get(), WM_DESTROY, 0, 0);
    EXPECT_TRUE(window->TornDown());
    EXPECT_EQ(window->Engine(), nullptr);
    EXPECT_EQ(ReadDword(kVideoKey, "Bright"), static_cast<DWORD>(brightness));
    EXPECT_EQ(ReadDword(kVideoKey, "Hue"), static_cast<DWORD>(hue));
    EXPECT_FALSE(bright64.empty());

    // The teardown runs once: neither a second WM_DESTROY nor the destructor repeats it, and
    // commands after it reach no engine.
    WriteDword(kVideoKey, "Bright", 3);
    fake.ClearCalls();
    SendMessage(window.get(), WM_DESTROY, 0, 0);
    Send(TC_SET_CHANNEL, 5);
    Send(TC_CAPTURE, 0);
    window.reset();
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_EQ(ReadDword(kVideoKey, "Bright"), 3u);
    EXPECT_TRUE(panel.commands.empty());
}

TEST_F(VideoWnd, SettingsOkTellsThePanelFirstThenReloadsThePictureValues) {
    MakeWindow();
    Send(TC_SET_HUE, 77);
    const int hueAtOpening = window->Engine()->GetHue();
    DWORD storedWhenOpen = 0;
    WhenModal<CConfigSheet>([&](CConfigSheet* sheet) {
        storedWhenOpen = ReadDword(kVideoKey, "Hue");
        EXPECT_EQ(sheet->windowTitle(), videores::String(133));
        EXPECT_EQ(sheet->Tabs()->count(), 3);
        EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
        fake.ClearCalls();
        sheet->OkButton()->click();
    });
    // The panel stores new picture values while it handles TC_SETTINGS; the window must load
    // them after telling the panel, not before.
    size_t setsBeforePanel = 99;
    panel.onCommand = [&](const RecordingPanel::Command& c) {
        if (c.code == TC_SETTINGS) {
            setsBeforePanel = fake.Calls("vcap.Set(").size();
            WriteDword(kVideoKey, "Hue", 10);
        }
    };
    Send(TC_SETTINGS, 0);
    EXPECT_EQ(storedWhenOpen, static_cast<DWORD>(hueAtOpening));
    ASSERT_EQ(panel.commands.size(), 1u);
    EXPECT_EQ(panel.commands[0].code, TC_SETTINGS);
    EXPECT_EQ(setsBeforePanel, 0u);
    const auto reload = fake.Calls("vcap.Set(");
    ASSERT_EQ(reload.size(), 4u); // brightness, contrast, hue, saturation
    fake.ClearCalls();
    window->Engine()->SetHue(10);
    EXPECT_EQ(reload[2], fake.Calls("vcap.Set(").at(0));
}

TEST_F(VideoWnd, SettingsCancelLeavesTheValuesOfTheOpeningInTheStore) {
    MakeWindow();
    Send(TC_SET_CONTRAST, 200);
    const int contrastAtOpening = window->Engine()->GetContrast();
    WhenModal<CConfigSheet>([&](CConfigSheet* sheet) {
        // A page changing the picture live while the sheet is open.
        SendMessage(window.get(), WM_TUNER_COMMAND, TC_SET_CONTRAST, 20);
        sheet->CancelButton()->click();
    });
    Send(TC_SETTINGS, 0);
    EXPECT_TRUE(panel.commands.empty());
    EXPECT_EQ(ReadDword(kVideoKey, "Contrast"), static_cast<DWORD>(contrastAtOpening));
    EXPECT_NE(window->Engine()->GetContrast(), contrastAtOpening);
}

// Every TC_CAPTURE from the panel is answered by exactly one TC_CAPTURE back.
TEST_F(VideoWnd, CaptureCancelledIsAnsweredAtOnce) {
    MakeWindow();
    WhenModal<CCaptureSetupDlg>([](CCaptureSetupDlg* dlg) { dlg->reject(); });
    Send(TC_CAPTURE, 0);
    EXPECT_EQ(panel.Count(TC_CAPTURE), 1);
    EXPECT_FALSE(window->Engine()->Capturing());
    EXPECT_TRUE(fake.Calls("builder.SetOutputFileName(").empty());
}

// Commands go on being carried out inside the loop of a command's dialog or box, but none of
// them opens another: a notice, the settings sheet and the capture dialog are not shown (the
// capture is answered at once), while the other commands still reach the engine.
TEST_F(VideoWnd, CommandsInsideACommandsDialogOrBoxOpenNoFurtherOne) {
    MakeWindow();
    bool sheetOpened = false;
    int setupDialogs = 0;
    CCaptureSetupDlg* first = nullptr;
    QTimer others; // inside the first dialog: any further one is counted and closed
    QObject::connect(&others, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* sheet = qobject_cast<CConfigSheet*>(modal)) {
            sheetOpened = true;
            sheet->reject();
        } else if (auto* dlg = qobject_cast<CCaptureSetupDlg*>(modal); dlg && dlg != first) {
            ++setupDialogs;
            dlg->reject();
        }
    });
    WhenModal<CCaptureSetupDlg>([&](CCaptureSetupDlg* dlg) {
        ++setupDialogs;
        first = dlg;
        others.start(10);
        fake.ClearCalls();
        Send(TC_EMPTY_NOTICE, 0);
        Send(TC_SETTINGS, 0);
        Send(TC_CAPTURE, 0);
        Send(TC_SET_CHANNEL, 9);
        others.stop();
        dlg->reject();
    });
    Send(TC_CAPTURE, 0);
    EXPECT_EQ(setupDialogs, 1);
    EXPECT_FALSE(sheetOpened);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(panel.Count(TC_CAPTURE), 2); // the dropped one at once, then the cancelled one
    EXPECT_FALSE(fake.Calls("tuner.").empty());

    // A notice sent while the notice is open (from its loop) is dropped.
    int nested = 0;
    const auto fixtureBoxes = SetMessageBoxHandler([&](const MessageBoxCall& call) {
        boxes.push_back(call);
        if (nested++ == 0)
            Send(TC_EMPTY_NOTICE, 0);
        return IDOK;
    });
    Send(TC_EMPTY_NOTICE, 0);
    SetMessageBoxHandler(fixtureBoxes);
    EXPECT_EQ(boxes.size(), 1u);
    Send(TC_EMPTY_NOTICE, 0); // once it is closed, the next one shows
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(VideoWnd, CaptureWithoutLimitRunsWhileTheProgressDialogIsOpen) {
    MakeWindow();
    bool capturingDuringDialog = false;
    int answersDuringDialog = -1;
    WhenModal<CCaptureSetupDlg>([&](CCaptureSetupDlg* dlg) {
        WhenModal<CCaptureStatusDlg>([&](CCaptureStatusDlg* status) {
            capturingDuringDialog = window->Engine()->Capturing();
            answersDuringDialog = panel.Count(TC_CAPTURE);
            status->OnStop();
        });
        dlg->StartButton()->click();
    });
    Send(TC_CAPTURE, 0);
    EXPECT_TRUE(capturingDuringDialog);
    EXPECT_EQ(answersDuringDialog, 0);
    EXPECT_EQ(panel.Count(TC_CAPTURE), 1);
    EXPECT_FALSE(window->Engine()->Capturing());
    EXPECT_TRUE(window->Engine()->Previewing());
    ASSERT_FALSE(boxes.empty()); // the capture report
    const QString file =
        QString::fromStdString(config.VideosDir()) + QStringLiteral("/Capture.avi");
    ASSERT_FALSE(fake.Calls("builder.SetOutputFileName(").empty());
    EXPECT_NE(fake.Calls("builder.SetOutputFileName(").back().find(file.toStdString()),
              std::string::npos);
    // The picture is back inside the bezel.
    const auto placed = fake.Calls("renderer");
    ASSERT_FALSE(placed.empty());
    EXPECT_NE(fake.Calls().back().find("SetWindowPosition(9, 18, 282, 166)"), std::string::npos)
        << fake.Calls().back();
}

TEST_F(VideoWnd, CaptureWithLimitReturnsAtOnceAndTheTimerAnswersOnce) {
    MakeWindow();
    WhenModal<CCaptureSetupDlg>([](CCaptureSetupDlg* dlg) {
        static_cast<QCheckBox*>(dlg->Control(CCaptureSetupDlg::IDC_USELIMIT))->click();
        static_cast<QLineEdit*>(dlg->Control(CCaptureSetupDlg::IDC_SECONDS))->setText("1");
        dlg->StartButton()->click();
    });
    Send(TC_CAPTURE, 0);
    EXPECT_EQ(panel.Count(TC_CAPTURE), 0);
    EXPECT_TRUE(window->Engine()->Capturing());
    // Other timers only get default handling.
    SendMessage(window.get(), WM_TIMER, 2, 0);
    EXPECT_TRUE(window->Engine()->Capturing());
    ASSERT_TRUE(testsupport::ProcessUntil([&] { return panel.Count(TC_CAPTURE) > 0; }, 20s));
    // A few more ticks' worth of events: still exactly one answer.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(panel.Count(TC_CAPTURE), 1);
    EXPECT_FALSE(window->Engine()->Capturing());
    EXPECT_EQ(boxes.size(), 1u); // the report
}

// Starts a capture from the setup dialog as the user does: `seconds` 0 is without limit.
void StartFromTheDialog(CCaptureSetupDlg* dlg, int seconds) {
    if (seconds > 0) {
        static_cast<QCheckBox*>(dlg->Control(CCaptureSetupDlg::IDC_USELIMIT))->click();
        static_cast<QLineEdit*>(dlg->Control(CCaptureSetupDlg::IDC_SECONDS))
            ->setText(QString::number(seconds));
    }
    dlg->StartButton()->click();
}

// A capture that cannot start still ends its sequence: the panel is answered once, at once,
// with no progress dialog and no report (the engine's own box says what failed); the next
// capture command starts afresh.
TEST_F(VideoWnd, CaptureThatCannotStartIsAnsweredAtOnce) {
    MakeWindow();
    for (const int seconds : {5, 0}) {
        SCOPED_TRACE(seconds ? "time-limited" : "without limit");
        panel.commands.clear();
        boxes.clear();
        fake.Script("graph.Run()", E_FAIL);
        // Watches for a progress dialog for as long as the iteration runs.
        bool progressShown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* status =
                    qobject_cast<CCaptureStatusDlg*>(QApplication::activeModalWidget())) {
                progressShown = true;
                status->OnStop();
            }
        });
        watch.start(10);
        WhenModal<CCaptureSetupDlg>(
            [&](CCaptureSetupDlg* dlg) { StartFromTheDialog(dlg, seconds); });
        Send(TC_CAPTURE, 0);
        fake.Unscript("graph.Run()");
        EXPECT_EQ(panel.Count(TC_CAPTURE), 1);
        EXPECT_FALSE(window->CaptureRunning());
        EXPECT_FALSE(window->Engine()->Capturing());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(progressShown);
        EXPECT_EQ(panel.Count(TC_CAPTURE), 1);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].text, QString::fromUtf8("에러 80004005: 그래프를 시작할 수 없습니다."));
        for (const MessageBoxCall& box : boxes)
            EXPECT_NE(box.caption, QString::fromUtf8("동영상 캡처완료"));

        // The next press opens the dialog again, and a cancel is answered once more.
        WhenModal<CCaptureSetupDlg>([](CCaptureSetupDlg* dlg) { dlg->reject(); });
        Send(TC_CAPTURE, 0);
        EXPECT_EQ(panel.Count(TC_CAPTURE), 2);
    }
}

// A time-limited capture is watched for free space as the progress dialog watches one without
// limit: below 1,000,000 bytes it stops at the next second's check, long before its limit, and
// ends as a stopped capture does (the panel answered once, the report).
TEST_F(VideoWnd, TimeLimitedCaptureStopsWhenTheDiskIsNearlyFull) {
    // The file system as the window sees it: a settable free figure, and the queries counted.
    static std::uint64_t free = 0;
    static int queries = 0;
    free = 50'000'000;
    struct Restore {
        freespace::StatvfsFunction previous;
        ~Restore() { freespace::SetStatvfsFunction(previous); }
    } restore{freespace::SetStatvfsFunction([](const char*, struct statvfs* st) {
        ++queries;
        *st = {};
        st->f_frsize = 1;
        st->f_bavail = static_cast<fsblkcnt_t>(free);
        return 0;
    })};
    MakeWindow();
    WhenModal<CCaptureSetupDlg>([](CCaptureSetupDlg* dlg) { StartFromTheDialog(dlg, 600); });
    Send(TC_CAPTURE, 0);
    ASSERT_TRUE(window->Engine()->Capturing());
    auto runUntil = [](const std::function<bool()>& done) {
        return testsupport::ProcessUntil(done, 20s);
    };
    queries = 0;
    free = 1'000'000; // just enough: a check goes by and the capture runs on
    ASSERT_TRUE(runUntil([&] { return queries > 0; }));
    EXPECT_TRUE(window->Engine()->Capturing());
    EXPECT_EQ(panel.Count(TC_CAPTURE), 0);
    free = 999'999;
    ASSERT_TRUE(runUntil([&] { return panel.Count(TC_CAPTURE) > 0; }));
    EXPECT_EQ(panel.Count(TC_CAPTURE), 1);
    EXPECT_FALSE(window->CaptureRunning());
    EXPECT_FALSE(window->Engine()->Capturing());
    EXPECT_TRUE(window->Engine()->Previewing());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8("동영상 캡처완료"));
}

// The exit key (Alt with keypad plus, as the remote's power key presses it) while the progress
// dialog holds the keys: the capture ends without a report box, the panel is answered, and
// only then is the program's exit asked for, once.
TEST_F(VideoWnd, ExitKeyInTheProgressDialogEndsTheCaptureThenAsksForTheExit) {
    MakeWindow();
    int requests = 0;
    bool capturingAtRequest = true;
    int answersAtRequest = -1;
    bool stayedOpen = false;
    window->SetExitRequest([&] {
        ++requests;
        capturingAtRequest = window->Engine()->Capturing();
        answersAtRequest = panel.Count(TC_CAPTURE);
    });
    WhenModal<CCaptureSetupDlg>([&](CCaptureSetupDlg* dlg) {
        WhenModal<CCaptureStatusDlg>([&](CCaptureStatusDlg* status) {
            QKeyEvent exitKey(QEvent::KeyPress, Qt::Key_Plus, Qt::AltModifier | Qt::KeypadModifier,
                              86, 0xffab, 0x18);
            QApplication::sendEvent(status, &exitKey);
            stayedOpen = status->isVisible();
            if (stayedOpen)
                status->OnStop();
        });
        StartFromTheDialog(dlg, 0);
    });
    Send(TC_CAPTURE, 0);
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(capturingAtRequest);
    EXPECT_EQ(answersAtRequest, 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_TRUE(window->Engine()->Previewing());
}

// The panel's exit action while a time-limited capture runs: the capture ends (stopped before
// the engine goes), the panel is answered, no box holds the exit up.
TEST_F(VideoWnd, TeardownDuringATimeLimitedCaptureEndsIt) {
    MakeWindow();
    WhenModal<CCaptureSetupDlg>([](CCaptureSetupDlg* dlg) { StartFromTheDialog(dlg, 600); });
    Send(TC_CAPTURE, 0);
    ASSERT_TRUE(window->Engine()->Capturing());
    fake.ClearCalls();
    SendMessage(window.get(), WM_DESTROY, 0, 0);
    EXPECT_EQ(window->Engine(), nullptr);
    EXPECT_EQ(panel.Count(TC_CAPTURE), 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    const auto calls = fake.Calls("graph.Stop()");
    ASSERT_FALSE(calls.empty()); // the capture graph was stopped by the window, not torn down
}

TEST_F(VideoWnd, PictureRectangleFollowsTheSizeAndTheMaximisedState) {
    const struct {
        int w, h;
        bool maximised;
        RECT r;
    } cases[] = {
        {300, 200, false, {9, 18, 282, 166}},
        {128, 100, false, {9, 18, 110, 66}},
        {640, 480, true, {0, 0, 640, 480}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVideoWnd::PictureRect(c.w, c.h, c.maximised), c.r);

    MakeWindow(320, 240);
    window->show();
    fake.ClearCalls();
    window->resize(400, 300);
    const auto placed = fake.Calls("renderer.SetWindowPosition(");
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed.back(), "renderer.SetWindowPosition(9, 18, 382, 266)");
}

// The bezel: grab the window and compare with the tiles of bitmap 134 where they belong.
TEST_F(VideoWnd, BezelTilesArePaintedWhereTheyBelongAndNotWhenMaximised) {
    const QImage frame = videores::Bitmap(134).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(frame.size(), QSize(bezel::kBitmapWidth, bezel::kBitmapHeight));
    constexpr int W = 300, H = 200;
    MakeWindow(W, H);
    window->show();
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(W, H));

    auto same = [&](int dx, int dy, const BezelTile& t, int sx, int sy) {
        return shot.pixel(dx, dy) == frame.pixel(t.x + sx, t.y + sy);
    };
    // Corners pixel for pixel.
    const struct {
        BezelTile tile;
        int x, y;
    } corners[] = {{bezel::kTopLeft, 0, 0},
                   {bezel::kTopRight, W - 25, 0},
                   {bezel::kBottomLeft, 0, H - 20},
                   {bezel::kBottomRight, W - 25, H - 20}};
    for (const auto& c : corners)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 25; ++x)
                ASSERT_TRUE(same(c.x + x, c.y + y, c.tile, x, y)) << c.x << "," << c.y;
    // Edges: each row of the top and bottom edge is its source row; each column of the side
    // edges its source column (the tiles are drawn to change only across the stretch).
    for (int y = 0; y < 20; ++y)
        for (int x = 25; x < W - 25; x += 17) {
            ASSERT_TRUE(same(x, y, bezel::kTop, 0, y)) << x << "," << y;
            ASSERT_TRUE(same(x, H - 20 + y, bezel::kBottom, 0, y)) << x << "," << y;
        }
    for (int y = 20; y < H - 20; y += 13) {
        for (int x = 0; x < 24; ++x)
            ASSERT_TRUE(same(x, y, bezel::kLeft, x, 0)) << x << "," << y;
        for (int x = 0; x < 25; ++x)
            ASSERT_TRUE(same(W - 25 + x, y, bezel::kRight, x, 0)) << x << "," << y;
    }
    // Column 24 between the left edge and the picture: the fill colour.
    const QRgb fill = qRgb(bezel::kFillRed, bezel::kFillGreen, bezel::kFillBlue);
    EXPECT_EQ(shot.pixel(24, H / 2), fill);

    window->showMaximized();
    ASSERT_TRUE(window->isMaximized());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const QImage maxShot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int bezelPixels = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 25; ++x)
            bezelPixels += maxShot.pixel(x, y) == frame.pixel(x, y) ? 1 : 0;
    EXPECT_LT(bezelPixels, 25 * 20 / 2);
    EXPECT_NE(maxShot.pixel(24, maxShot.height() / 2), fill);
    const auto placed = fake.Calls("renderer.SetWindowPosition(");
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed.back(), "renderer.SetWindowPosition(0, 0, " + std::to_string(window->width()) +
                                 ", " + std::to_string(window->height()) + ")");
}

TEST_F(VideoWnd, DoubleClickAndThePanelsMaximiseKeyToggleMaximised) {
    MakeWindow();
    window->show();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &dbl);
    EXPECT_TRUE(window->isMaximized());
    SendMessage(window.get(), WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_FALSE(window->isMaximized());
    SendMessage(window.get(), WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_TRUE(window->isMaximized());
}

// The sizing border (the outer 4 pixels) shows the resize cursor of its side or corner; the
// rest of the window, and the whole of it while maximised, the arrow.
TEST_F(VideoWnd, SizingBorderShowsTheResizeCursorOfItsSideOrCorner) {
    MakeWindow(300, 200);
    window->show();
    auto cursorAt = [&](int x, int y) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), QPointF(x, y), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &move);
        return window->cursor().shape();
    };
    const int w = window->width(), h = window->height();
    const struct {
        int x, y;
        Qt::CursorShape shape;
    } cases[] = {
        {0, 0, Qt::SizeFDiagCursor},     {w - 1, h - 1, Qt::SizeFDiagCursor},
        {w - 4, 3, Qt::SizeBDiagCursor}, {3, h - 4, Qt::SizeBDiagCursor},
        {0, h / 2, Qt::SizeHorCursor},   {w - 1, h / 2, Qt::SizeHorCursor},
        {w / 2, 3, Qt::SizeVerCursor},   {w / 2, h - 1, Qt::SizeVerCursor},
        {4, h / 2, Qt::ArrowCursor},     {w / 2, h / 2, Qt::ArrowCursor},
        {w - 5, h - 5, Qt::ArrowCursor},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cursorAt(c.x, c.y), c.shape) << c.x << "," << c.y;
    cursorAt(0, 0);
    window->showMaximized();
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(cursorAt(0, 0), Qt::ArrowCursor);
}

TEST_F(VideoWnd, RightClickAsksOnlyWhenOnTopAndAlwaysBringsThePanelBack) {
    MakeWindow();
    window->show();
    const struct {
        LPARAM onTop;
        int answer;
        bool asked;
        int onTopAfter;
        int panelAnswers;
    } cases[] = {
        {0, IDYES, false, 0, 0},
        {1, IDNO, true, 1, 0},
        {1, IDYES, true, 0, 1},
    };
    for (const auto& c : cases) {
        Send(TC_ALWAYS_ON_TOP, c.onTop);
        panel.commands.clear();
        boxes.clear();
        boxAnswer = c.answer;
        panel.showMinimized();
        QMouseEvent right(QEvent::MouseButtonPress, QPointF(60, 60), QPointF(60, 60),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &right);
        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u) << c.onTop;
        if (c.asked) {
            EXPECT_EQ(boxes[0].text, videores::String(153));
            EXPECT_EQ(boxes[0].caption, videores::String(152));
            EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
        }
        EXPECT_EQ(window->AlwaysOnTop(), c.onTopAfter);
        ASSERT_EQ(static_cast<int>(panel.commands.size()), c.panelAnswers);
        if (c.panelAnswers) {
            EXPECT_EQ(panel.commands[0].code, TC_ALWAYS_ON_TOP);
            EXPECT_EQ(panel.commands[0].argument, 0);
        }
        EXPECT_TRUE(panel.isVisible());
        EXPECT_FALSE(panel.isMinimized());
    }
}

TEST_F(VideoWnd, KeyPressesGoToThePanelAsKeyDownMessagesAndReleasesDoNot) {
    MakeWindow();
    // X keycodes (scan code + 8) and keysyms: Up (111, 0xff52), Alt + keypad plus (86, 0xffab).
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 keycode, keysym, state;
        UINT message;
        WPARAM vk;
    } cases[] = {
        {Qt::Key_Up, Qt::NoModifier, 111, 0xff52, 0, WM_KEYDOWN, VK_UP},
        {Qt::Key_Plus, Qt::AltModifier | Qt::KeypadModifier, 86, 0xffab, 0x18, WM_SYSKEYDOWN,
         VK_ADD},
    };
    for (const auto& c : cases) {
        panel.keys.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.keycode, c.keysym, c.state);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, c.keycode, c.keysym, c.state);
        QApplication::sendEvent(window.get(), &press);
        QApplication::sendEvent(window.get(), &release);
        ASSERT_EQ(panel.keys.size(), 1u) << c.key;
        EXPECT_EQ(panel.keys[0].message, c.message);
        EXPECT_EQ(panel.keys[0].virtualKey, c.vk);
        const auto expected = KeyDownMessage(press);
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(panel.keys[0].lParam, expected->lParam); // repeat count and flags as made
        EXPECT_EQ(LOWORD(static_cast<DWORD>(panel.keys[0].lParam)), 1);
        EXPECT_NE(HIWORD(static_cast<DWORD>(panel.keys[0].lParam)), 0);
    }
}

TEST_F(VideoWnd, CreatedWindowHasNoFrameAndTheMinimumSize) {
    MakeWindow(50, 40);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->minimumSize(), QSize(128, 100));
    EXPECT_GE(window->width(), 128);
    EXPECT_GE(window->height(), 100);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vondra Tuner( WIN2000 )"));
}

} // namespace
