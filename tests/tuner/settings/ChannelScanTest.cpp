// The channel page's scan on the virtual TV card (real pipelines, the engine's scan worker): the
// scan registers exactly the card's stations, shows its progress, and stops on the button, on a
// band switch and on OK without leaving the sheet or the preview behind.

#include "tests/tuner/settings/SettingsFixture.h"

#include "common/SettingsLayout.h"
#include "tests/support/media/FakeDeviceSet.h"
#include "platform/media/drivers/virtual/VirtualCardTables.h"
#include "tuner/engine/ScanWorker.h"
#include "tuner/resources/TunerResources.h"
#include "platform/media/tv/TvRegions.h"
#include "tuner/settings/ChannelSetup.h"
#include "platform/media/drivers/DriverTable.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstdlib>

namespace settingstest {
namespace {

// Runs `action` once, queued, when the page is told that `channel` is being tried: it runs
// after that report, as a user's click would, while the worker goes on.
class AtChannel : public QObject {
public:
    AtChannel(QWidget* page, int channel, std::function<void()> action)
        : m_channel(channel), m_action(std::move(action)) {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            auto* msg = static_cast<WindowMessageEvent*>(e);
            if (msg->message == WM_SCAN_PROGRESS && static_cast<int>(msg->wParam) == m_channel &&
                m_action) {
                QMetaObject::invokeMethod(this, std::exchange(m_action, nullptr),
                                          Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    int m_channel;
    std::function<void()> m_action;
};

template <size_t N> std::vector<int> Stations(const VirtualStation (&table)[N]) {
    std::vector<int> v;
    for (const VirtualStation& s : table)
        v.push_back(s.channel);
    std::sort(v.begin(), v.end());
    return v;
}

class ChannelScan : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        MakeWindows(SystemDeviceSet());
        ASSERT_TRUE(video->Engine()->Previewing());
    }

    static QPushButton* ScanButton(CChannelSetup& page) {
        return page.Item<QPushButton>(CChannelSetup::IDC_SCAN);
    }
    static bool WaitForEnd(CChannelSetup& page) {
        return ProcessUntil([&] { return !page.Scanning(); });
    }
    bool WaitForWorker() {
        return ProcessUntil([&] { return !video->Engine()->Scanning(); });
    }
};

TEST_F(ChannelScan, EachBandRegistersExactlyTheCardsStations) {
    const struct {
        int radio;
        std::vector<int> stations;
        int channels;
        const char* lastText;
    } bands[] = {
        {CChannelSetup::IDC_TV, Stations(kAntennaStations), 68, "검색 끝 (찾은 채널 7개)"},
        {CChannelSetup::IDC_CATV, Stations(kCableStations), 125, "검색 끝 (찾은 채널 7개)"},
    };
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        QPushButton* scan = ScanButton(page);
        auto* progress = page.Item<QProgressBar>(CChannelSetup::IDC_SCAN_PROGRESS);
        EXPECT_EQ(scan->text(), QStringLiteral("채널검색"));
        for (const auto& band : bands) {
            page.Item<QRadioButton>(band.radio)->click();
            toVideo.commands.clear();
            scan->click();
            EXPECT_TRUE(page.Scanning());
            EXPECT_EQ(scan->text(), QStringLiteral("검색중지"));
            // The band keeps its registrations until the first find replaces them.
            EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{2, 6, 7, 9, 11, 13}));
            ASSERT_TRUE(WaitForEnd(page));
            EXPECT_EQ(Items(page.m_registeredList), band.stations);
            EXPECT_EQ(scan->text(), QStringLiteral("채널검색"));
            EXPECT_TRUE(scan->isEnabled());
            EXPECT_EQ(progress->maximum(), band.channels);
            EXPECT_EQ(progress->value(), band.channels);
            EXPECT_EQ(progress->text(), QString::fromUtf8(band.lastText));
            // The picture goes back to the panel's channel.
            ASSERT_FALSE(toVideo.commands.empty());
            EXPECT_EQ(toVideo.commands.back(), (CommandRecorder::Command{TC_SET_CHANNEL, 11}));
        }
        sheet.OkButton()->click();
    });
    std::string tv(70, '0'), catv(126, '0');
    for (int c : bands[0].stations)
        tv[static_cast<size_t>(c)] = '1';
    for (int c : bands[1].stations)
        catv[static_cast<size_t>(c)] = '1';
    EXPECT_EQ(ReadText(kChannelKey, "TV"), tv);
    EXPECT_EQ(ReadText(kChannelKey, "CATV"), catv);
    EXPECT_TRUE(video->Engine()->Previewing());
}

// Stopped at channel 30: what was found below stays, nothing above is tried; the sheet goes on
// working (a new scan included) and Cancel stores nothing.
TEST_F(ChannelScan, StopMidwayLeavesTheSheetUsableAndThePreviewRunning) {
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        QPushButton* scan = ScanButton(page);
        auto* progress = page.Item<QProgressBar>(CChannelSetup::IDC_SCAN_PROGRESS);
        QString shownAt30;
        AtChannel stop(&page, 30, [&] {
            shownAt30 = progress->text();
            scan->click();
        });
        scan->click();
        ASSERT_TRUE(WaitForEnd(page));
        ASSERT_TRUE(WaitForWorker());
        const std::vector<int> found = Items(page.m_registeredList);
        EXPECT_EQ(found, (std::vector<int>{4, 6, 9, 11, 13, 24}));
        EXPECT_EQ(shownAt30, QStringLiteral("채널 30 검색중 (29/68), 찾으면 등록채널 6개를 바꿈"));
        EXPECT_LT(progress->value(), progress->maximum());
        EXPECT_EQ(progress->text(), QStringLiteral("검색 끝 (찾은 채널 6개)"));
        EXPECT_EQ(scan->text(), QStringLiteral("채널검색"));
        EXPECT_TRUE(scan->isEnabled());
        EXPECT_TRUE(video->Engine()->Previewing());

        page.Item<QPushButton>(CChannelSetup::IDC_REGISTER_ALL)->click();
        EXPECT_EQ(page.m_registeredList->count(), 68);
        scan->click();
        ASSERT_TRUE(WaitForEnd(page));
        EXPECT_EQ(Items(page.m_registeredList), Stations(kAntennaStations));
        sheet.CancelButton()->click();
    });
    EXPECT_EQ(ReadText(kChannelKey, "TV"), settings::kDefaultTV);
    EXPECT_TRUE(video->Engine()->Previewing());
}

// Switching the band stops the scan before the other band is shown: no terrestrial find lands
// in the cable list. OK during a scan stops it before the page stores and goes.
TEST_F(ChannelScan, BandSwitchAndOkStopTheScan) {
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        QPushButton* scan = ScanButton(page);
        auto* cable = page.Item<QRadioButton>(CChannelSetup::IDC_CATV);
        {
            // Channel 4, the next one tried, has a station the cable list does not have.
            AtChannel atThree(&page, 3, [cable] { cable->click(); });
            scan->click();
            ASSERT_TRUE(WaitForEnd(page));
        }
        EXPECT_TRUE(cable->isChecked());
        EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{2, 6, 7, 9, 11, 13}));
        ASSERT_TRUE(WaitForWorker());

        AtChannel atTwenty(&page, 20, [&sheet] { sheet.OkButton()->click(); });
        scan->click();
        ASSERT_TRUE(ProcessUntil([&] { return !sheet.isVisible(); }));
        EXPECT_FALSE(page.Scanning());
    });
    ASSERT_TRUE(WaitForWorker());
    // Terrestrial: channel 4, being tried when the switch came, replaced the registrations if
    // it was found before the stop; otherwise they stayed.
    const std::string tv = ReadText(kChannelKey, "TV");
    EXPECT_TRUE(tv == Registered(70, {4}) || tv == settings::kDefaultTV) << tv;
    // Cable: cleared, found up to channel 20 (3, 8, 12), nothing beyond.
    EXPECT_EQ(ReadText(kChannelKey, "CATV"), Registered(126, {3, 8, 12}));
    EXPECT_TRUE(video->Engine()->Previewing());
}

// Choosing another region stops the scan before the lists show the new plan: no find of the
// old region's scan lands after the switch, and the button waits for OK.
TEST_F(ChannelScan, RegionChangeStopsTheScan) {
    const int germany = static_cast<int>(&RegionByCode("DE") - TvRegions().data());
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        auto* region = page.Item<QComboBox>(CChannelSetup::IDC_REGION);
        {
            // Channel 4, the next one tried, has a station; 6, 9, 11, 13, 24 and 46 after it.
            AtChannel atThree(&page, 3, [region, germany] { region->setCurrentIndex(germany); });
            ScanButton(page)->click();
            ASSERT_TRUE(WaitForEnd(page));
        }
        ASSERT_TRUE(WaitForWorker());
        EXPECT_EQ(&page.Region(), &RegionByCode("DE"));
        // Channel 4, being tried when the switch came, replaced the registrations if it was
        // found before the stop; otherwise they stayed (13 is no channel in Germany).
        const QStringList shown = [&] {
            QStringList texts;
            for (int row = 0; row < page.m_registeredList->count(); ++row)
                texts << page.m_registeredList->item(row)->text();
            return texts;
        }();
        EXPECT_TRUE(shown == QStringList{"4 (E4)"} ||
                    shown == (QStringList{"2 (E2)", "6 (E6)", "7 (E7)", "9 (E9)", "11 (E11)"}))
            << shown.join(", ").toStdString();
        EXPECT_FALSE(ScanButton(page)->isEnabled());
        sheet.CancelButton()->click();
    });
    EXPECT_TRUE(video->Engine()->Previewing());
}

// What the page is told, on the recording fake tuner: the progress before each channel, each
// find after its progress, and the end once, last, also when there is no tuner to scan with.
class ChannelScanReports : public SettingsFixture {
protected:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        friend bool operator==(const Message&, const Message&) = default;
    };
    class Recorder : public QObject {
    public:
        std::vector<Message> received;

    protected:
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == WindowMessageEvent::EventType()) {
                auto* m = static_cast<WindowMessageEvent*>(e);
                received.push_back({m->message, m->wParam, m->lParam});
            }
            return false;
        }
    };

    void SetUp() override {
        SettingsFixture::SetUp();
        fake.AddStandardCard();
        fake.Filter("tuner").stations = {5, 40};
        MakeWindows(fake.Set());
    }

    FakeDeviceSet fake;
};

TEST_F(ChannelScanReports, ProgressBeforeEachChannelAndTheEndOnceLast) {
    std::vector<Message> expected;
    for (WPARAM c = 2; c <= 69; ++c) {
        expected.push_back({WM_SCAN_PROGRESS, c, ScanRange(2, 69)});
        if (c == 5 || c == 40)
            expected.push_back({WM_TUNER_COMMAND, TC_CHANNEL_FOUND, static_cast<LPARAM>(c)});
    }
    expected.push_back({WM_SCAN_ENDED, 0, 0});
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        Recorder recorder;
        page.installEventFilter(&recorder);
        page.Item<QPushButton>(CChannelSetup::IDC_SCAN)->click();
        ASSERT_TRUE(ProcessUntil([&] { return !page.Scanning(); }));
        EXPECT_EQ(recorder.received, expected);
        EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{5, 40}));

        // Without a tuner the worker ends at once, and says so.
        fake.Script("builder.FindInterface(CAPTURE, vcap, IAMTVTuner", E_NOINTERFACE);
        recorder.received.clear();
        page.Item<QPushButton>(CChannelSetup::IDC_SCAN)->click();
        EXPECT_TRUE(page.Scanning());
        ASSERT_TRUE(ProcessUntil([&] { return !page.Scanning(); }));
        EXPECT_EQ(recorder.received, (std::vector<Message>{{WM_SCAN_ENDED, 0, 0}}));
        EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{5, 40})); // nothing replaced
        fake.Unscript("builder.FindInterface(CAPTURE, vcap, IAMTVTuner");
        sheet.CancelButton()->click();
    });
}

// A scan that finds nothing keeps the user's registrations, edits of the open page included,
// and says so; OK stores them.
TEST_F(ChannelScanReports, NothingFoundKeepsTheRegistrations) {
    fake.Filter("tuner").stations = {};
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        auto* progress = page.Item<QProgressBar>(CChannelSetup::IDC_SCAN_PROGRESS);
        page.m_unregisteredList->item(0)->setSelected(true); // channel 3
        page.Item<QPushButton>(CChannelSetup::IDC_REGISTER)->click();
        QString shownAt30;
        AtChannel at30(&page, 30, [&] { shownAt30 = progress->text(); });
        page.Item<QPushButton>(CChannelSetup::IDC_SCAN)->click();
        ASSERT_TRUE(ProcessUntil([&] { return !page.Scanning(); }));
        EXPECT_EQ(shownAt30, QStringLiteral("채널 30 검색중 (29/68), 찾으면 등록채널 7개를 바꿈"));
        EXPECT_EQ(progress->text(), QStringLiteral("검색 끝 (찾은 채널 없음, 등록채널 그대로)"));
        EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{2, 3, 6, 7, 9, 11, 13}));
        sheet.OkButton()->click();
    });
    EXPECT_EQ(ReadText(kChannelKey, "TV"), Registered(70, {2, 3, 6, 7, 9, 11, 13}));
}

// Opened by another program's command while the panel shows a channel it has not stored: the
// scan's end tunes the channel the picture was on, the one the panel shows, not the stored one.
TEST_F(ChannelScan, OpenedByAnotherProgramTheScanReturnsToThePanelsChannel) {
    ASSERT_EQ(ReadNumber(kChannelKey, "TVChannel"), -1); // the stored channel reads as 11
    panel->PressButton(4);                               // channel up: 11 -> 13
    ASSERT_EQ(panel->TvChannel(), 13);
    RunSheet(
        [&](CConfigSheet& sheet) {
            auto& page = PageOf<CChannelSetup>(sheet, 0);
            ScanButton(page)->click();
            ASSERT_TRUE(WaitForEnd(page));
            sheet.CancelButton()->click();
        },
        [&] { SendMessage(video.get(), WM_TUNER_COMMAND, TC_SETTINGS, 0); });
    ASSERT_TRUE(WaitForWorker());
    IAMTVTuner* tuner = nullptr;
    ASSERT_EQ(video->Engine()->FindTuner(&tuner), S_OK);
    LONG channel = 0, video_ = 0, audio = 0;
    tuner->get_Channel(&channel, &video_, &audio);
    tuner->Release();
    EXPECT_EQ(channel, 13);
    EXPECT_EQ(panel->TvChannel(), 13);
}

TEST_F(ChannelScan, NoScanOnCompositeOrSVideo) {
    while (panel->Source() != 2)
        panel->PressButton(9); // the input button: 0, 1, 2, 3, 0, ...
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        QPushButton* scan = ScanButton(page);
        EXPECT_FALSE(scan->isEnabled());
        EXPECT_EQ(scan->toolTip(), tunerres::LoadString(158));
        EXPECT_FALSE(scan->toolTip().isEmpty());
        scan->click(); // a disabled button does nothing
        EXPECT_FALSE(page.Scanning());
        sheet.CancelButton()->click();
    });
    EXPECT_FALSE(video->Engine()->Scanning());
}

// A region chosen on the page is put on the card when the sheet closes with OK, not before and
// not on Cancel; the page's scan then runs on it and lists its named channels.
TEST_F(ChannelScan, RegionChosenOnThePageIsPutOnTheCardOnOk) {
    const auto countryCode = [&] {
        IAMTVTuner* tuner = nullptr;
        LONG code = 0;
        if (video->Engine()->FindTuner(&tuner) == S_OK) {
            tuner->get_CountryCode(&code);
            tuner->Release();
        }
        return code;
    };
    const int germany = static_cast<int>(&RegionByCode("DE") - TvRegions().data());
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        RunSheet([&](CConfigSheet& sheet) {
            auto& page = PageOf<CChannelSetup>(sheet, 0);
            page.Item<QComboBox>(CChannelSetup::IDC_REGION)->setCurrentIndex(germany);
            EXPECT_EQ(countryCode(), 82); // not before the sheet closes
            (ok ? sheet.OkButton() : sheet.CancelButton())->click();
        });
        EXPECT_EQ(countryCode(), ok ? 49 : 82);
    }
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        EXPECT_EQ(page.Item<QComboBox>(CChannelSetup::IDC_REGION)->currentIndex(), germany);
        ScanButton(page)->click();
        ASSERT_TRUE(WaitForEnd(page));
        ASSERT_GT(page.m_registeredList->count(), 0);
        bool named = false;
        for (int row = 0; row < page.m_registeredList->count(); ++row) {
            const QString text = page.m_registeredList->item(row)->text();
            EXPECT_NE(ChannelOf(RegionByCode("DE").antenna, std::atoi(text.toLatin1())), nullptr)
                << text.toStdString();
            named = named || text.contains(QStringLiteral(" (E"));
        }
        EXPECT_TRUE(named) << "no station on E2..E12";
        sheet.CancelButton()->click();
    });
}

} // namespace
} // namespace settingstest
