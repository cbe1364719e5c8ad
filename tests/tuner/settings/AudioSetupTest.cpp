// The audio page on an in-memory sound card shared with the panel: it sets both lines at once,
// follows changes made by the panel's keys and by other programs, and stores only the line
// choice, on OK.

#include "tests/tuner/settings/SettingsFixture.h"

#include "platform/base/VirtualKeys.h"
#include "tests/support/media/FakeDeviceSet.h"
#include "tuner/panel/Mixer.h"
#include "tuner/settings/AudioSetup.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

namespace settingstest {
namespace {

long Raw(int level) {
    return CMixer::MulDiv(level, 65535, 20);
}

class AudioPage : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        fake.AddStandardCard();
        // Master at level 7, line-in at level 5 on the left only: a set of the line writes both
        // channels, which shows it was set.
        SetDevice("Master", {Raw(7), Raw(7)});
        SetDevice("Line", {Raw(5), 0});
        MakeWindows(fake.Set());
    }

    void SetDevice(const char* element, std::vector<long> values) {
        ASSERT_TRUE(sound->SetVolume(static_cast<size_t>(sound->Find(element)), values));
    }
    std::vector<long> Device(const char* element) {
        std::vector<long> values;
        sound->GetVolume(static_cast<size_t>(sound->Find(element)), &values);
        return values;
    }
    bool DeviceOn(const char* element) {
        bool on = false;
        sound->GetSwitch(static_cast<size_t>(sound->Find(element)), &on);
        return on;
    }
    static CAudioSetup& Show(CConfigSheet& sheet) {
        sheet.Tabs()->setCurrentIndex(2);
        return PageOf<CAudioSetup>(sheet, 2);
    }
    static QSlider* Slider(CAudioSetup& page, int id) { return page.Item<QSlider>(id); }

    FakeDeviceSet fake;
};

TEST_F(AudioPage, SlidersAndMuteBoxesSetBothLinesOfTheMixer) {
    RunSheet([&](CConfigSheet& sheet) {
        CAudioSetup& page = Show(sheet);
        EXPECT_EQ(Slider(page, CAudioSetup::IDC_MAIN_VOLUME)->value(), 7);
        EXPECT_EQ(Slider(page, CAudioSetup::IDC_LINE_VOLUME)->value(), 5);
        EXPECT_EQ(Slider(page, CAudioSetup::IDC_MAIN_VOLUME)->maximum(), 20);

        for (int i = 0; i < 3; ++i)
            QTest::keyClick(Slider(page, CAudioSetup::IDC_MAIN_VOLUME), Qt::Key_Right);
        EXPECT_EQ(Device("Master"), (std::vector<long>{Raw(10), Raw(10)}));
        EXPECT_EQ(Device("Line"), (std::vector<long>{Raw(5), Raw(5)}));

        // The line-in box mutes the line-in and sets the master's mute to its own box too.
        const int writes = sound->WriteCount();
        ClickBox(page.Item<QCheckBox>(CAudioSetup::IDC_LINE_MUTE));
        EXPECT_FALSE(DeviceOn("Line"));
        EXPECT_TRUE(DeviceOn("Master"));
        EXPECT_EQ(sound->WriteCount(), writes + 2);
        sheet.CancelButton()->click();
    });
    // Cancel keeps what was set.
    EXPECT_EQ(Device("Master"), (std::vector<long>{Raw(10), Raw(10)}));
    EXPECT_FALSE(DeviceOn("Line"));
    EXPECT_EQ(ReadRaw(kAudioKey, "Selection"), "");
}

TEST_F(AudioPage, FollowsThePanelsKeysAndOtherPrograms) {
    RunSheet([&](CConfigSheet& sheet) {
        CAudioSetup& page = Show(sheet);
        QSlider* master = Slider(page, CAudioSetup::IDC_MAIN_VOLUME);
        auto* mute = page.Item<QCheckBox>(CAudioSetup::IDC_MAIN_MUTE);
        PanelKey(VK_RIGHT); // the panel's volume up on the master line
        EXPECT_TRUE(ProcessUntil([&] { return master->value() == 8; })) << master->value();
        PanelKey(VK_DELETE); // the panel's mute
        EXPECT_TRUE(ProcessUntil([&] { return mute->isChecked(); }));

        // Another program turns the line-in up.
        SetDevice("Line", {65535, 65535});
        QSlider* line = Slider(page, CAudioSetup::IDC_LINE_VOLUME);
        EXPECT_TRUE(ProcessUntil([&] { return line->value() == 20; })) << line->value();
        sheet.CancelButton()->click();
    });
}

TEST_F(AudioPage, LineChoiceIsStoredOnOkOnly) {
    const struct {
        bool ok;
        long long stored;
        int panelSelection;
    } cases[] = {{false, -1, 0}, {true, 1, 1}};
    for (const auto& c : cases) {
        RunSheet([&](CConfigSheet& sheet) {
            CAudioSetup& page = Show(sheet);
            EXPECT_TRUE(page.Item<QRadioButton>(CAudioSetup::IDC_MAIN_LINE)->isChecked());
            ClickBox(page.Item<QRadioButton>(CAudioSetup::IDC_LINE_IN));
            EXPECT_FALSE(page.Item<QRadioButton>(CAudioSetup::IDC_MAIN_LINE)->isChecked());
            (c.ok ? sheet.OkButton() : sheet.CancelButton())->click();
        });
        EXPECT_EQ(ReadNumber(kAudioKey, "Selection"), c.stored) << c.ok;
        EXPECT_EQ(panel->AudioSelection(), c.panelSelection) << c.ok;
    }
    // The panel's volume keys now drive the line-in.
    PanelKey(VK_RIGHT);
    EXPECT_EQ(Device("Line"), (std::vector<long>{Raw(6), Raw(6)}));
    EXPECT_EQ(Device("Master"), (std::vector<long>{Raw(7), Raw(7)}));
}

TEST_F(AudioPage, OtherStoredSelectionChecksNeitherAndIsStoredBack) {
    WriteNumber(kAudioKey, "Selection", 7);
    RunSheet([&](CConfigSheet& sheet) {
        CAudioSetup& page = Show(sheet);
        EXPECT_FALSE(page.Item<QRadioButton>(CAudioSetup::IDC_MAIN_LINE)->isChecked());
        EXPECT_FALSE(page.Item<QRadioButton>(CAudioSetup::IDC_LINE_IN)->isChecked());
        sheet.OkButton()->click();
    });
    EXPECT_EQ(ReadNumber(kAudioKey, "Selection"), 7);
}

} // namespace
} // namespace settingstest
