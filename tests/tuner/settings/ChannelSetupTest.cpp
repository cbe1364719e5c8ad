// The sheet itself and the channel page, opened from the panel's settings button over the fake
// card: tabs and buttons, what OK and Cancel store, and the list editing of both bands.

#include "tests/tuner/settings/SettingsFixture.h"

#include "common/SettingsLayout.h"
#include "platform/base/VirtualKeys.h"
#include "tests/support/media/FakeDeviceSet.h"
#include "tuner/settings/AudioSetup.h"
#include "tuner/settings/ChannelSetup.h"
#include "tuner/settings/VideoSetup.h"
#include "common/TextNumbers.h"
#include "platform/media/tv/TvRegions.h"
#include "tuner/resources/TunerResources.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

namespace settingstest {
namespace {

const std::string kDefaultTV = settings::kDefaultTV;
const std::string kDefaultCATV = settings::kDefaultCATV;

class ChannelPage : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        fake.AddStandardCard();
        MakeWindows(fake.Set());
    }

    static void Click(CPropertyPage& page, int id) {
        auto* button = page.Item<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // A user's click on the item showing `channel`: it toggles the item's selection.
    static void ClickItem(QListWidget* list, int channel) {
        const auto found = list->findItems(QString::number(channel), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << channel;
        list->scrollToItem(found.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(found.front()).center());
    }

    // The centre of panel button `index`, in the panel's client coordinates.
    static QPoint ButtonCentre(int index) {
        const RECT& r = panel::kButtonRects[index];
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    FakeDeviceSet fake;
};

// Counts the mouse presses a widget is given.
class PressCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
            ++presses;
        return false;
    }
};

// Clicks go through the window system's delivery, which drops them at a window that a modal
// one blocks: the panel takes them while the sheet is open, the video window does not.
TEST_F(ChannelPage, WhileTheSheetIsOpenThePanelWorksAndTheVideoWindowIsBlocked) {
    video->show();
    panel->show();
    ASSERT_TRUE(video->windowHandle() && panel->windowHandle());
    PressCounter toVideoWindow;
    video->installEventFilter(&toVideoWindow);
    const QPoint inPicture(video->width() / 2, video->height() / 2);
    QTest::mouseClick(video->windowHandle(), Qt::LeftButton, Qt::NoModifier, inPicture);
    ASSERT_EQ(toVideoWindow.presses, 1); // without the sheet the click arrives

    RunSheet([&](CConfigSheet& sheet) {
        sheet.move(400, 300); // aside, as a user would
        ASSERT_EQ(panel->TvChannel(), 11);
        toVideo.commands.clear();
        QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          ButtonCentre(panel::kChannelUp));
        EXPECT_EQ(panel->TvChannel(), 13);
        EXPECT_EQ(toVideo.commands, (std::vector<CommandRecorder::Command>{{TC_CHANNEL_UP, 13}}));

        // The panel's volume button moves the audio page's master slider.
        sheet.Tabs()->setCurrentIndex(2);
        auto* master = PageOf<CAudioSetup>(sheet, 2).Item<QSlider>(1000);
        ASSERT_NE(master, nullptr);
        const int before = master->value();
        ASSERT_LT(before, 20);
        QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          ButtonCentre(panel::kVolumeUp));
        EXPECT_TRUE(ProcessUntil([&] { return master->value() == before + 1; })) << master->value();

        toVideoWindow.presses = 0;
        QTest::mouseClick(video->windowHandle(), Qt::LeftButton, Qt::NoModifier, inPicture);
        QTest::mouseDClick(video->windowHandle(), Qt::LeftButton, Qt::NoModifier, inPicture);
        EXPECT_EQ(toVideoWindow.presses, 0);
        EXPECT_TRUE(sheet.isVisible());

        // The panel's settings button (under its cover) brings the open sheet forward; no
        // second sheet opens (one that does is closed again, so the test goes on).
        bool second = false;
        QTimer closeSecond;
        QObject::connect(&closeSecond, &QTimer::timeout, [&] {
            for (CConfigSheet* other : video->findChildren<CConfigSheet*>())
                if (other != &sheet && other->isVisible()) {
                    second = true;
                    other->reject();
                }
        });
        closeSecond.start(10);
        panel->PressButton(panel::kSettings);
        EXPECT_FALSE(second);
        EXPECT_EQ(video->findChildren<CConfigSheet*>().size(), 1);
        EXPECT_EQ(QApplication::activeModalWidget(), &sheet);
        sheet.CancelButton()->click();
    });
    EXPECT_EQ(panel->TvChannel(), 13);
}

// Enter on a focused push button presses that button and leaves the sheet open; Enter on the
// list presses OK.
TEST_F(ChannelPage, ReturnPressesTheFocusedButtonElseOk) {
    bool openAfterRegister = false;
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        sheet.activateWindow();
        ClickItem(page.m_unregisteredList, 3);
        auto* add = page.Item<QPushButton>(CChannelSetup::IDC_REGISTER);
        add->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(ProcessUntil([&] { return add->hasFocus(); }));
        QTest::keyClick(add, Qt::Key_Return);
        openAfterRegister = sheet.isVisible();
        EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{2, 3, 6, 7, 9, 11, 13}));

        ClickItem(page.m_unregisteredList, 4);
        ASSERT_TRUE(ProcessUntil([&] { return page.m_unregisteredList->hasFocus(); }));
        QTest::keyClick(page.m_unregisteredList, Qt::Key_Return);
        EXPECT_FALSE(sheet.isVisible());
    });
    EXPECT_TRUE(openAfterRegister);
    // OK stored the band with 3 (registered by Enter) and without 4 (only selected).
    EXPECT_EQ(ReadText(kChannelKey, "TV"), Registered(70, {2, 3, 6, 7, 9, 11, 13}));
}

// However the band radio is switched (a click, the arrow keys in the group, an assistive
// tool's toggle action), the lists show that band: the cable band ends at 125, the
// terrestrial one at 69.
TEST_F(ChannelPage, BandSwitchByMouseKeyboardAndAccessibilityFillsTheLists) {
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        auto* tv = page.Item<QRadioButton>(CChannelSetup::IDC_TV);
        auto* cable = page.Item<QRadioButton>(CChannelSetup::IDC_CATV);
        auto lastShown = [&] { return Items(page.m_unregisteredList).back(); };
        auto toggle = [](QRadioButton* radio) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(radio);
            ASSERT_TRUE(a && a->actionInterface());
            const QString action = QAccessibleActionInterface::toggleAction();
            ASSERT_TRUE(a->actionInterface()->actionNames().contains(action));
            a->actionInterface()->doAction(action);
        };
        auto key = [&](QRadioButton* from, Qt::Key k) {
            sheet.activateWindow();
            from->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(ProcessUntil([&] { return from->hasFocus(); }));
            QTest::keyClick(from, k);
        };
        const struct {
            const char* way;
            std::function<void()> toCable, toTv;
        } ways[] = {
            {"accessibility", [&] { toggle(cable); }, [&] { toggle(tv); }},
            {"keyboard", [&] { key(tv, Qt::Key_Right); }, [&] { key(cable, Qt::Key_Left); }},
            {"mouse", [&] { ClickBox(cable); }, [&] { ClickBox(tv); }},
        };
        for (const auto& way : ways) {
            way.toCable();
            EXPECT_TRUE(cable->isChecked()) << way.way;
            EXPECT_EQ(page.m_cableMode, 1) << way.way;
            EXPECT_EQ(lastShown(), 125) << way.way;
            way.toTv();
            EXPECT_TRUE(tv->isChecked()) << way.way;
            EXPECT_EQ(lastShown(), 69) << way.way;
        }
        sheet.CancelButton()->click();
    });
}

// A style that answers as a desktop's theme does: its dialog button order, with icons.
class DesktopStyle : public QProxyStyle {
public:
    DesktopStyle(int layout)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_layout(layout) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonLayout)
            return m_layout;
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    int m_layout;
};

// OK | Cancel, in that order at the right edge, without icons, whatever the desktop orders its
// own dialogs' buttons.
TEST_F(ChannelPage, OkThenCancelAtTheRightWithoutIconsOnEveryDesktop) {
    const QString previous = QApplication::style()->name();
    for (const auto layout : {QDialogButtonBox::GnomeLayout, QDialogButtonBox::KdeLayout,
                              QDialogButtonBox::WinLayout, QDialogButtonBox::MacLayout}) {
        QApplication::setStyle(new DesktopStyle(layout));
        // The desktop's own order, as a stock button box shows it.
        QDialogButtonBox stock(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        stock.resize(300, 40);
        stock.layout()->activate();
        const bool cancelFirst =
            stock.button(QDialogButtonBox::Cancel)->x() < stock.button(QDialogButtonBox::Ok)->x();
        EXPECT_EQ(cancelFirst,
                  layout == QDialogButtonBox::GnomeLayout || layout == QDialogButtonBox::MacLayout)
            << layout;
        RunSheet([&](CConfigSheet& sheet) {
            QPushButton* ok = sheet.OkButton();
            QPushButton* cancel = sheet.CancelButton();
            const QRect okRect(ok->mapTo(&sheet, QPoint(0, 0)), ok->size());
            const QRect cancelRect(cancel->mapTo(&sheet, QPoint(0, 0)), cancel->size());
            EXPECT_LT(okRect.right(), cancelRect.left()) << layout;
            EXPECT_GE(cancelRect.right(), sheet.Tabs()->geometry().right() - 2) << layout;
            EXPECT_TRUE(ok->icon().isNull()) << layout;
            EXPECT_TRUE(cancel->icon().isNull()) << layout;
            sheet.CancelButton()->click();
        });
    }
    QApplication::setStyle(previous);
}

// A list shows its scroll bar only while its items overflow it.
TEST_F(ChannelPage, ScrollBarsOnlyWhenTheItemsOverflow) {
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        Click(page, CChannelSetup::IDC_UNREGISTER_ALL);
        auto bar = [](QListWidget* list) { return list->verticalScrollBar()->isVisible(); };
        EXPECT_TRUE(ProcessUntil(
            [&] { return bar(page.m_unregisteredList) && !bar(page.m_registeredList); }));
        Click(page, CChannelSetup::IDC_REGISTER_ALL);
        EXPECT_TRUE(ProcessUntil(
            [&] { return !bar(page.m_unregisteredList) && bar(page.m_registeredList); }));
        sheet.CancelButton()->click();
    });
}

TEST_F(ChannelPage, SheetHasThreeTabsTheFirstSelectedAndOnlyOkAndCancel) {
    RunSheet([&](CConfigSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("환경설정"));
        ASSERT_EQ(sheet.Tabs()->count(), 3);
        EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("채널설정"));
        EXPECT_EQ(sheet.Tabs()->tabText(1), QStringLiteral("비디오설정"));
        EXPECT_EQ(sheet.Tabs()->tabText(2), QStringLiteral("오디오설정"));
        EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);
        EXPECT_TRUE(sheet.GetPage(0)->Initialised());
        EXPECT_FALSE(sheet.GetPage(1)->Initialised());
        EXPECT_FALSE(sheet.GetPage(2)->Initialised());

        // Every push button outside the pages that a user can see.
        QStringList visible;
        for (QPushButton* b : sheet.findChildren<QPushButton*>())
            if (b->isVisible() && !sheet.Tabs()->isAncestorOf(b))
                visible << b->text();
        visible.sort();
        EXPECT_EQ(visible, (QStringList{QStringLiteral("취소"), QStringLiteral("확인")}));
        EXPECT_EQ(sheet.Button(CConfigSheet::IDHELP), nullptr);
        EXPECT_EQ(sheet.Button(CConfigSheet::ID_APPLY_NOW), nullptr);
        // Bottom right: below the tabs, ending at the sheet's right margin.
        for (QPushButton* b : {sheet.OkButton(), sheet.CancelButton()}) {
            const QRect r(b->mapTo(&sheet, QPoint(0, 0)), b->size());
            EXPECT_GT(r.top(), sheet.Tabs()->geometry().bottom());
            EXPECT_GT(r.left(), sheet.width() / 2);
        }
        const int rightmost = std::max(
            sheet.OkButton()->mapTo(&sheet, QPoint(0, 0)).x() + sheet.OkButton()->width(),
            sheet.CancelButton()->mapTo(&sheet, QPoint(0, 0)).x() + sheet.CancelButton()->width());
        EXPECT_GE(rightmost, sheet.Tabs()->geometry().right() - 2);
        sheet.CancelButton()->click();
    });
}

// OK at once: only the page that was shown (the channel page) stores, and it stores the strings
// it read at opening, whatever the store holds by then.
TEST_F(ChannelPage, OkAtOnceStoresOnlyTheChannelStrings) {
    RunSheet([&](CConfigSheet& sheet) {
        WriteString(kChannelKey, "TV", std::string(70, '1'));
        WriteString(kChannelKey, "CATV", std::string(126, '1'));
        WriteNumber(kVideoKey, "Bright", 33);
        sheet.OkButton()->click();
    });
    EXPECT_EQ(ReadText(kChannelKey, "TV"), kDefaultTV);
    EXPECT_EQ(ReadText(kChannelKey, "CATV"), kDefaultCATV);
    EXPECT_EQ(ReadNumber(kVideoKey, "Bright"), 33);
    EXPECT_EQ(ReadRaw(kAudioKey, "Selection"), "");
}

TEST_F(ChannelPage, DefaultListsOfBothBands) {
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        EXPECT_TRUE(page.Item<QRadioButton>(CChannelSetup::IDC_TV)->isChecked());
        EXPECT_FALSE(page.Item<QRadioButton>(CChannelSetup::IDC_CATV)->isChecked());
        const std::vector<int> six{2, 6, 7, 9, 11, 13};
        const struct {
            int radio;
            int first, last;
        } bands[] = {{CChannelSetup::IDC_CATV, 1, 125}, {CChannelSetup::IDC_TV, 2, 69}};
        for (const auto& band : bands) {
            ClickBox(page.Item<QRadioButton>(band.radio));
            EXPECT_EQ(Items(page.m_registeredList), six) << band.first;
            std::vector<int> rest;
            for (int c = band.first; c <= band.last; ++c)
                if (std::find(six.begin(), six.end(), c) == six.end())
                    rest.push_back(c);
            EXPECT_EQ(Items(page.m_unregisteredList), rest) << band.first;
        }
        EXPECT_EQ(page.m_unregisteredList->count(), 62);
        sheet.CancelButton()->click();
    });
}

TEST_F(ChannelPage, SelectedChannelsMoveAndNothingSelectedMovesNothing) {
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        // Nothing selected: neither button changes anything.
        Click(page, CChannelSetup::IDC_REGISTER);
        Click(page, CChannelSetup::IDC_UNREGISTER);
        EXPECT_EQ(std::string(page.m_tvRegistered), kDefaultTV);

        ClickItem(page.m_unregisteredList, 3);
        ClickItem(page.m_unregisteredList, 5);
        ClickItem(page.m_unregisteredList, 8);
        ClickItem(page.m_unregisteredList, 8); // a second click deselects
        EXPECT_EQ(page.m_unregisteredList->selectedItems().size(), 2);
        Click(page, CChannelSetup::IDC_REGISTER);
        EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{2, 3, 5, 6, 7, 9, 11, 13}));
        EXPECT_TRUE(page.m_registeredList->selectedItems().isEmpty());
        EXPECT_TRUE(page.m_unregisteredList->selectedItems().isEmpty());

        ClickItem(page.m_registeredList, 11);
        Click(page, CChannelSetup::IDC_UNREGISTER);
        EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{2, 3, 5, 6, 7, 9, 13}));
        sheet.OkButton()->click();
    });
    EXPECT_EQ(ReadText(kChannelKey, "TV"), Registered(70, {2, 3, 5, 6, 7, 9, 13}));
    EXPECT_EQ(ReadText(kChannelKey, "CATV"), kDefaultCATV);
}

TEST_F(ChannelPage, UnregisterAllThenOkStoresSeventyZeros) {
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        Click(page, CChannelSetup::IDC_UNREGISTER_ALL);
        EXPECT_EQ(page.m_registeredList->count(), 0);
        EXPECT_EQ(page.m_unregisteredList->count(), 68);
        sheet.OkButton()->click();
    });
    EXPECT_EQ(ReadText(kChannelKey, "TV"), std::string(70, '0'));
    EXPECT_EQ(ReadText(kChannelKey, "CATV"), kDefaultCATV);
}

TEST_F(ChannelPage, RestoreTakesBackOnlyTheBandShown) {
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        Click(page, CChannelSetup::IDC_CATV);
        Click(page, CChannelSetup::IDC_REGISTER_ALL);
        EXPECT_EQ(page.m_registeredList->count(), 125);
        EXPECT_EQ(Items(page.m_registeredList).back(), 125); // never 126
        Click(page, CChannelSetup::IDC_TV);
        Click(page, CChannelSetup::IDC_UNREGISTER_ALL);
        Click(page, CChannelSetup::IDC_RESTORE);
        EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{2, 6, 7, 9, 11, 13}));
        sheet.OkButton()->click();
    });
    EXPECT_EQ(ReadText(kChannelKey, "TV"), kDefaultTV);
    EXPECT_EQ(ReadText(kChannelKey, "CATV"), std::string(126, '1'));
}

TEST_F(ChannelPage, CancelLeavesTheStoreAsItWas) {
    WriteString(kChannelKey, "TV", Registered(70, {4, 5}));
    panel->LoadChannelSettings(); // the panel saves what it holds when the sheet opens
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{4, 5}));
        Click(page, CChannelSetup::IDC_REGISTER_ALL);
        Click(page, CChannelSetup::IDC_CATV);
        Click(page, CChannelSetup::IDC_UNREGISTER_ALL);
        sheet.CancelButton()->click();
    });
    EXPECT_EQ(ReadText(kChannelKey, "TV"), Registered(70, {4, 5}));
    EXPECT_EQ(ReadText(kChannelKey, "CATV"), kDefaultCATV);
}

// Reports register channels of the band shown; anything else is ignored, and no report writes
// outside the band (the strings keep their lengths).
TEST_F(ChannelPage, ReportsRegisterOnlyChannelsOfTheBandShown) {
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        Click(page, CChannelSetup::IDC_UNREGISTER_ALL);
        for (LPARAM arg : {LPARAM{0}, LPARAM{1}, LPARAM{70}, LPARAM{126}, LPARAM{-5}, LPARAM{40},
                           LPARAM{69}, LPARAM{2}})
            SendMessage(&page, WM_TUNER_COMMAND, TC_CHANNEL_FOUND, arg);
        SendMessage(&page, WM_TUNER_COMMAND, 7, 12); // the code is not looked at
        EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{2, 12, 40, 69}));

        Click(page, CChannelSetup::IDC_CATV);
        Click(page, CChannelSetup::IDC_UNREGISTER_ALL);
        for (LPARAM arg : {LPARAM{0}, LPARAM{126}, LPARAM{127}, LPARAM{1}, LPARAM{125}})
            SendMessage(&page, WM_TUNER_COMMAND, TC_CHANNEL_FOUND, arg);
        EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{1, 125}));
        sheet.OkButton()->click();
    });
    EXPECT_EQ(ReadText(kChannelKey, "TV"), Registered(70, {2, 12, 40, 69}));
    EXPECT_EQ(ReadText(kChannelKey, "CATV"), Registered(126, {1, 125}));
}

// A stored string shorter than its band: the missing channels read unregistered, and a channel
// registered among them is stored.
TEST_F(ChannelPage, ShortStoredStringReadsUnregisteredPastItsEnd) {
    WriteString(kChannelKey, "TV", "0011");
    panel->LoadChannelSettings();
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        EXPECT_EQ(Items(page.m_registeredList), (std::vector<int>{2, 3}));
        ClickItem(page.m_unregisteredList, 50);
        Click(page, CChannelSetup::IDC_REGISTER);
        sheet.OkButton()->click();
    });
    EXPECT_EQ(ReadText(kChannelKey, "TV"), Registered(70, {2, 3, 50}));
}

// After OK the panel steps through the new registrations at once.
TEST_F(ChannelPage, RegisterAllAndOkMakeChannelUpStepToTheNextChannel) {
    ASSERT_EQ(panel->TvChannel(), 11);
    RunSheet([&](CConfigSheet& sheet) {
        Click(PageOf<CChannelSetup>(sheet, 0), CChannelSetup::IDC_REGISTER_ALL);
        sheet.OkButton()->click();
    });
    toVideo.commands.clear();
    PanelKey(VK_UP);
    EXPECT_EQ(panel->TvChannel(), 12);
    ASSERT_FALSE(toVideo.commands.empty());
    EXPECT_EQ(toVideo.commands.back(), (CommandRecorder::Command{TC_CHANNEL_UP, 12}));
}

} // namespace
} // namespace settingstest

namespace settingstest {
namespace {

const char* kRegionKey = "Software\\Vondra\\Video";

// The texts of a list box, in list order.
std::vector<std::string> Texts(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->text().toStdString());
    return out;
}

int RegionIndex(const char* code) {
    const auto regions = TvRegions();
    for (std::size_t i = 0; i < regions.size(); ++i)
        if (std::string_view(regions[i].code) == code)
            return static_cast<int>(i);
    return -1;
}

class RegionChoice : public ChannelPage {
protected:
    // A user's choice in the drop-down: it opens, and the key presses move to the region and
    // pick it.
    static void Choose(CChannelSetup& page, const char* code) {
        auto* combo = page.Item<QComboBox>(CChannelSetup::IDC_REGION);
        ASSERT_NE(combo, nullptr);
        const int index = RegionIndex(code);
        ASSERT_GE(index, 0) << code;
        combo->setFocus();
        while (combo->currentIndex() != index)
            QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    // A user's click on the item showing `text`.
    static void ClickText(QListWidget* list, const char* text) {
        const auto found = list->findItems(QString::fromUtf8(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        list->scrollToItem(found.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(found.front()).center());
    }
};

// The drop-down lists every region by its name, the stored one chosen (KR when nothing is
// stored); a region named in Western Europe's plan shows its channels as "number (name)", only
// the channels the plan has, and the scan waits for OK while the choice differs from the
// stored region. OK stores the region and the registrations, without the numbers the region
// has no channel for (13); Cancel, or going back to the stored region, stores no region.
TEST_F(RegionChoice, ListsFollowTheRegionWhichTakesEffectOnOk) {
    struct Case {
        const char* name;
        std::vector<const char*> choices;
        bool ok;
        const char* storedRegion;
        std::string storedTV;
    };
    const Case cases[] = {
        {"DE then OK", {"DE"}, true, "DE", Registered(70, {2, 5, 6, 7, 9, 11, 21})},
        {"DE then Cancel", {"DE"}, false, "", kDefaultTV},
        {"DE, KR again, OK", {"DE", "KR"}, true, "", Registered(70, {2, 5, 6, 7, 9, 11, 13, 21})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteString(kChannelKey, "TV", kDefaultTV);
        WriteString(kChannelKey, "CATV", kDefaultCATV);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRegionKey);
        panel->LoadChannelSettings();
        RunSheet([&](CConfigSheet& sheet) {
            auto& page = PageOf<CChannelSetup>(sheet, 0);
            auto* combo = page.Item<QComboBox>(CChannelSetup::IDC_REGION);
            ASSERT_EQ(combo->count(), static_cast<int>(TvRegions().size()));
            for (int i = 0; i < combo->count(); ++i)
                EXPECT_EQ(combo->itemText(i),
                          tunerres::LoadString(TvRegions()[static_cast<size_t>(i)].nameId));
            EXPECT_EQ(combo->currentIndex(), RegionIndex("KR"));
            auto* scan = page.Item<QPushButton>(CChannelSetup::IDC_SCAN);
            EXPECT_TRUE(scan->isEnabled());

            Choose(page, "DE");
            EXPECT_EQ(&page.Region(), &RegionByCode("DE"));
            EXPECT_EQ(
                Texts(page.m_registeredList),
                (std::vector<std::string>{"2 (E2)", "6 (E6)", "7 (E7)", "9 (E9)", "11 (E11)"}));
            const auto unregistered = Texts(page.m_unregisteredList);
            ASSERT_EQ(unregistered.size(), 55u); // E2..E12 and 21..69, less the five
            EXPECT_EQ(unregistered.front(), "3 (E3)");
            EXPECT_EQ(unregistered[6], "21"); // after E12: 13..20 are no channels here
            EXPECT_EQ(unregistered.back(), "69");
            EXPECT_FALSE(scan->isEnabled());
            EXPECT_EQ(scan->toolTip(), tunerres::LoadString(textnum::kRegionNotApplied));
            EXPECT_TRUE(
                page.Item<QLabel>(CChannelSetup::IDC_REGION_INFO)->text().contains("PAL-BG"));

            // "5 (E5)" and "21" register as channels 5 and 21.
            ClickText(page.m_unregisteredList, "5 (E5)");
            ClickText(page.m_unregisteredList, "21");
            Click(page, CChannelSetup::IDC_REGISTER);
            EXPECT_EQ(Texts(page.m_registeredList),
                      (std::vector<std::string>{"2 (E2)", "5 (E5)", "6 (E6)", "7 (E7)", "9 (E9)",
                                                "11 (E11)", "21"}));
            // The cable band shows the region's cable plan.
            ClickBox(page.Item<QRadioButton>(CChannelSetup::IDC_CATV));
            EXPECT_EQ(page.m_registeredList->count() + page.m_unregisteredList->count(),
                      static_cast<int>(RegionByCode("DE").cable.channels.size()));
            ClickBox(page.Item<QRadioButton>(CChannelSetup::IDC_TV));

            for (std::size_t i = 1; i < c.choices.size(); ++i)
                Choose(page, c.choices[i]);
            if (c.choices.back() == std::string("KR")) {
                EXPECT_TRUE(scan->isEnabled());
            }
            (c.ok ? sheet.OkButton() : sheet.CancelButton())->click();
        });
        EXPECT_EQ(ReadText(kRegionKey, "Region"), c.storedRegion);
        EXPECT_EQ(ReadText(kChannelKey, "TV"), c.storedTV);
        // The cable band keeps what the stored region's cable plan has a channel for.
        std::string catv = kDefaultCATV;
        const TvPlan& cable = RegionByCode(c.ok ? c.choices.back() : "KR").cable;
        for (int n = cable.first; n <= cable.last; ++n)
            if (!ChannelOf(cable, n))
                catv[static_cast<size_t>(n)] = '0';
        EXPECT_EQ(ReadText(kChannelKey, "CATV"), catv);
    }
}

// With a stored region whose plan has gaps, a scan's reports register only the plan's
// channels, and ">>" registers every channel of the plan and none of the gap.
TEST_F(RegionChoice, StoredRegionsPlanBoundsReportsAndRegisterAll) {
    WriteString(kRegionKey, "Region", "DE");
    RunSheet([&](CConfigSheet& sheet) {
        auto& page = PageOf<CChannelSetup>(sheet, 0);
        EXPECT_EQ(page.Item<QComboBox>(CChannelSetup::IDC_REGION)->currentIndex(),
                  RegionIndex("DE"));
        EXPECT_TRUE(page.Item<QPushButton>(CChannelSetup::IDC_SCAN)->isEnabled());
        Click(page, CChannelSetup::IDC_UNREGISTER_ALL);
        for (LPARAM arg : {LPARAM{13}, LPARAM{20}, LPARAM{70}, LPARAM{5}, LPARAM{21}})
            SendMessage(&page, WM_TUNER_COMMAND, TC_CHANNEL_FOUND, arg);
        EXPECT_EQ(Texts(page.m_registeredList), (std::vector<std::string>{"5 (E5)", "21"}));
        Click(page, CChannelSetup::IDC_REGISTER_ALL);
        EXPECT_EQ(page.m_registeredList->count(), 60);
        EXPECT_EQ(page.m_unregisteredList->count(), 0);
        sheet.OkButton()->click();
    });
    std::string all(70, '1');
    for (int gap = 13; gap <= 20; ++gap)
        all[static_cast<size_t>(gap)] = '0';
    EXPECT_EQ(ReadText(kChannelKey, "TV"), all);
    EXPECT_EQ(ReadText(kRegionKey, "Region"), "DE"); // unchanged, so not written again
}

} // namespace
} // namespace settingstest
