// The video page over the fake card: the presets and the order of their commands, slider moves
// sent at once (label 채도 is hue), stored on OK and not on Cancel, and stored values above 255.

#include "tests/tuner/settings/SettingsFixture.h"

#include "tests/support/media/FakeDeviceSet.h"
#include "tuner/settings/VideoSetup.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>

namespace settingstest {
namespace {

class VideoPage : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        fake.AddStandardCard();
        MakeWindows(fake.Set());
    }

    static CVideoSetup& Show(CConfigSheet& sheet) {
        sheet.Tabs()->setCurrentIndex(1);
        return PageOf<CVideoSetup>(sheet, 1);
    }
    static QSlider* Slider(CVideoSetup& page, int row) {
        return page.Item<QSlider>(CVideoSetup::IDC_FIRST_SLIDER + row);
    }
    static std::vector<int> Sliders(CVideoSetup& page) {
        std::vector<int> v;
        for (int row = 0; row < 4; ++row)
            v.push_back(Slider(page, row)->value());
        return v;
    }
    static std::vector<QString> Numbers(CVideoSetup& page) {
        std::vector<QString> v;
        for (int row = 0; row < 4; ++row)
            v.push_back(page.Item<QLabel>(CVideoSetup::IDC_FIRST_NUMBER + row)->text());
        return v;
    }
    std::vector<int> EngineValues() {
        CCaptureEngine* e = video->Engine();
        return {e->GetBrightness(), e->GetContrast(), e->GetHue(), e->GetSaturation()};
    }
    std::vector<long long> Stored() {
        return {ReadNumber(kVideoKey, "Bright"), ReadNumber(kVideoKey, "Contrast"),
                ReadNumber(kVideoKey, "Hue"), ReadNumber(kVideoKey, "Saturation")};
    }

    FakeDeviceSet fake;
};

using Commands = std::vector<CommandRecorder::Command>;

TEST_F(VideoPage, PresetsMoveTheSlidersAndSendAllFourInOrder) {
    RunSheet([&](CConfigSheet& sheet) {
        CVideoSetup& page = Show(sheet);
        EXPECT_EQ(Sliders(page), (std::vector<int>{127, 127, 127, 127}));
        EXPECT_EQ(Numbers(page), (std::vector<QString>{"127", "127", "127", "127"}));
        auto* combo = page.Item<QComboBox>(CVideoSetup::IDC_COLOUR_MODE);
        ASSERT_EQ(combo->count(), 4);
        EXPECT_EQ(combo->currentText(), QStringLiteral("사용자 정의"));
        const struct {
            Qt::Key key;
            QString item;
            std::vector<int> values;
        } steps[] = {
            {Qt::Key_Down, QStringLiteral("기본값 정의"), {127, 127, 127, 127}},
            {Qt::Key_Down, QStringLiteral("주변이 밝을 때"), {100, 89, 123, 128}},
            {Qt::Key_Down, QStringLiteral("주변이 어두울 때"), {185, 120, 110, 128}},
            {Qt::Key_Up, QStringLiteral("주변이 밝을 때"), {100, 89, 123, 128}},
            // The user's own: the sliders stay and their positions are sent again.
            {Qt::Key_Home, QStringLiteral("사용자 정의"), {100, 89, 123, 128}},
        };
        for (const auto& step : steps) {
            toVideo.commands.clear();
            QTest::keyClick(combo, step.key);
            EXPECT_EQ(combo->currentText(), step.item);
            EXPECT_EQ(Sliders(page), step.values) << step.item.toStdString();
            const std::vector<int>& v = step.values;
            EXPECT_EQ(toVideo.commands, (Commands{{TC_SET_BRIGHTNESS, v[0]},
                                                  {TC_SET_CONTRAST, v[1]},
                                                  {TC_SET_HUE, v[2]},
                                                  {TC_SET_SATURATION, v[3]}}))
                << step.item.toStdString();
            EXPECT_EQ(Numbers(page),
                      (std::vector<QString>{QString::number(v[0]), QString::number(v[1]),
                                            QString::number(v[2]), QString::number(v[3])}));
        }
        sheet.OkButton()->click();
    });
    EXPECT_EQ(Stored(), (std::vector<long long>{100, 89, 123, 128}));
    EXPECT_EQ(EngineValues(), (std::vector<int>{100, 89, 123, 128}));
}

// Each slider sends its own row's command at once; the label 채도 belongs to hue (54) and 농도 to
// saturation (55). Cancel stores nothing and leaves the picture as moved.
TEST_F(VideoPage, SliderMovesAreSentAtOnceAndNotStoredOnCancel) {
    const std::vector<long long> before = {127, 127, 127, 127};
    std::vector<int> moved;
    RunSheet([&](CConfigSheet& sheet) {
        CVideoSetup& page = Show(sheet);
        const struct {
            int row;
            const char* label;
            WPARAM code;
        } rows[] = {{0, "밝기", TC_SET_BRIGHTNESS},
                    {1, "명암", TC_SET_CONTRAST},
                    {2, "채도", TC_SET_HUE},
                    {3, "농도", TC_SET_SATURATION}};
        for (const auto& r : rows) {
            QSlider* slider = Slider(page, r.row);
            // The label left of the slider, on its row.
            QString label;
            for (QLabel* l : page.findChildren<QLabel*>())
                if (l->geometry().right() < slider->geometry().left() &&
                    std::abs(l->geometry().center().y() - slider->geometry().center().y()) < 8)
                    label = l->text();
            EXPECT_EQ(label, QString::fromUtf8(r.label));
            toVideo.commands.clear();
            QTest::keyClick(slider, Qt::Key_Right);
            QTest::keyClick(slider, Qt::Key_Right);
            EXPECT_EQ(toVideo.commands, (Commands{{r.code, 128}, {r.code, 129}})) << r.label;
            EXPECT_EQ(page.Item<QLabel>(CVideoSetup::IDC_FIRST_NUMBER + r.row)->text(), "129");
        }
        moved = EngineValues();
        sheet.CancelButton()->click();
    });
    EXPECT_EQ(Stored(), before);
    // The device's steps may round a value by one: the picture stays where the page put it.
    for (int v : moved)
        EXPECT_NEAR(v, 129, 1);
    EXPECT_EQ(EngineValues(), moved);
}

// The page reads the store when it is first shown; a value above 255 stands at 255 and is
// stored as 255.
TEST_F(VideoPage, StoredValueAbove255ShowsAndStoresAs255) {
    RunSheet([&](CConfigSheet& sheet) {
        WriteNumber(kVideoKey, "Bright", 300);
        WriteNumber(kVideoKey, "Hue", 0x10040); // read through its low 16 bits: 64
        toVideo.commands.clear();
        CVideoSetup& page = Show(sheet);
        EXPECT_EQ(Sliders(page), (std::vector<int>{255, 127, 64, 127}));
        EXPECT_EQ(Numbers(page), (std::vector<QString>{"255", "127", "64", "127"}));
        EXPECT_TRUE(toVideo.commands.empty()); // showing the page sends nothing
        sheet.Tabs()->setCurrentIndex(0);      // leaving the page takes the sliders
        sheet.OkButton()->click();
    });
    EXPECT_EQ(Stored(), (std::vector<long long>{255, 127, 64, 127}));
    EXPECT_EQ(EngineValues(), (std::vector<int>{255, 127, 64, 127}));
}

} // namespace
} // namespace settingstest
