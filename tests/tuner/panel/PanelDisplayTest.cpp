/*
 * Checks how the panel looks and reacts to the mouse by grabbing its window and comparing
 * rectangles pixel for pixel with tiles of three bitmaps: the raised face, the pressed face and
 * the glyph sheet. A rectangle left as plain face means nothing is drawn there. The tests cover
 * button hit testing, the channel digits, input labels, the volume bar and marks, how presses are
 * drawn for mouse and keys, the cover over some buttons, and tooltips. PanelMouse shows the window
 * and waits for it to be exposed before injecting QTest mouse events.
 */
#include "PanelFixture.h"

#include "platform/base/VirtualKeys.h"
#include "tuner/panel/CoverWnd.h"
#include "tuner/panel/PanelLayout.h"
#include "tuner/resources/TunerResources.h"

#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>
#include <QWindow>

using namespace paneltest;

namespace {

// Converted so the grab and the bitmap compare in one pixel format.
QImage Rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// True when the grab at `at` shows exactly the pixels of `source` inside `from`.
bool Shows(const QImage& grab, QPoint at, const QImage& source, QRect from) {
    return Rgb(grab.copy(QRect(at, from.size()))) == Rgb(source.copy(from));
}

// Integer midpoint of a button's rectangle from the layout table; for example, left 100 and right
// 111 give x 105.
QPoint Center(int button) {
    const RECT& r = panel::kButtonRects[button];
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

} // namespace

// A panel built with no devices only for HitTest; TempConfig keeps its settings out of the user's.
// Per the cases, x 103 hits button 11 and x 104 hits 12. Points between buttons or outside the
// panel give -1.
TEST(PanelHitTest, EdgesBelongToTheButtonOnTheRightOrBelow) {
    testsupport::TempConfig config;
    CPanelWnd panel(nullptr);
    const std::pair<QPoint, int> cases[] = {
        {{9, 115}, 0},    {{51, 139}, 0},   {{52, 120}, -1},  {{30, 140}, -1}, {{103, 130}, 11},
        {{104, 130}, 12}, {{120, 117}, 13}, {{261, 130}, -1}, {{2, 2}, 10},    {{117, 24}, 10},
        {{118, 24}, -1},  {{475, 30}, 4},   {{474, 47}, 5},   {{509, 140}, 9}, {{510, 140}, -1},
        {{300, 60}, -1},  {{0, 0}, -1},     {{549, 149}, -1}, {{-1, 120}, -1}, {{345, 121}, 27},
    };
    for (auto [point, button] : cases)
        EXPECT_EQ(panel.HitTest(point), button) << point.x() << "," << point.y();
}

class PanelDisplay : public PanelTest {
protected:
    // Loads the three bitmaps the comparisons use and stops the test if any fails to load. The
    // panel itself is created by each test.
    void SetUp() override {
        m_face = tunerres::LoadBitmap(panel::kFaceUpBitmap);
        m_pressed = tunerres::LoadBitmap(panel::kFaceDownBitmap);
        m_glyphs = tunerres::LoadBitmap(panel::kGlyphBitmap);
        ASSERT_FALSE(m_face.isNull() || m_pressed.isNull() || m_glyphs.isNull());
    }

    QImage Grab() { return m_panel->grab().toImage(); }

    // The glyph sheet's tile at (x, y) of the given size.
    bool ShowsGlyph(const QImage& grab, QPoint at, int x, int y, int w, int h) {
        return Shows(grab, at, m_glyphs, QRect(x, y, w, h));
    }
    bool ShowsFace(const QImage& grab, QRect area) {
        return Shows(grab, area.topLeft(), m_face, area);
    }

    QImage m_face, m_pressed, m_glyphs;
};

// Each of the three digit places is a 16x28 glyph tile at x 17 times the digit. Tile 10 is blank,
// so 7 shows as two blanks and a 7, while 0 still shows its last digit.
TEST_F(PanelDisplay, ChannelDigitsBlankLeadingZeros) {
    struct Case {
        int source;
        int channel;
        int glyphs[3];
    };
    const Case cases[] = {
        {0, 0, {10, 10, 0}},
        {0, 7, {10, 10, 7}},
        {0, 11, {10, 1, 1}},
        {1, 105, {1, 0, 5}},
    };
    Create();
    for (const auto& c : cases) {
        WriteNumber(kChannelKey, "Source", static_cast<DWORD>(c.source));
        WriteNumber(kChannelKey, c.source == 0 ? "TVChannel" : "CATVChannel",
                    static_cast<DWORD>(c.channel));
        m_panel->LoadChannelSettings();
        const QImage grab = Grab();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(ShowsGlyph(grab, {panel::kChannelDigitX[i], panel::kChannelDigitY},
                                   17 * c.glyphs[i], 0, 16, 28))
                << "channel " << c.channel << " digit " << i;
    }
}

TEST_F(PanelDisplay, InputLabelAndTunerMarkAndNoDigitsForVideoInputs) {
    Create();
    // Each input highlights only its own 50x11 label: the glyph at row 43 + 12 * input, drawn at y
    // 30 + 12 * input. The other labels stay plain face.
    for (int input = 0; input < 4; ++input) {
        SetSource(input);
        const QImage grab = Grab();
        for (int other = 0; other < 4; ++other) {
            const QPoint at(269, 30 + 12 * other);
            if (other == input) {
                EXPECT_TRUE(ShowsGlyph(grab, at, 0, 43 + 12 * input, 50, 11)) << input;
            } else {
                EXPECT_TRUE(ShowsFace(grab, QRect(at, QSize(50, 11)))) << input << " " << other;
            }
        }
        // The mark at (320, 30) uses tile x 0 for inputs 0 and 1 and tile x 24 for the video
        // inputs. The video inputs leave the channel digit area blank.
        EXPECT_TRUE(ShowsGlyph(grab, {320, 30}, input < 2 ? 0 : 24, 125, 23, 11)) << input;
        if (input >= 2) {
            EXPECT_TRUE(ShowsFace(grab, QRect(345, 51, 56, 28))) << "digits drawn for " << input;
        }
    }
}

TEST_F(PanelDisplay, VolumeBarAndMarksFollowTheState) {
    Create();
    const size_t master = static_cast<size_t>(m_device->Find("Master"));
    const std::pair<int, int> volumes[] = {{0, 0}, {5, 12}, {20, 60}, {1, 0}};
    for (auto [level, width] : volumes) {
        // Raw value for a level, rounded to the nearest: level 5 gives (655350 + 20) / 40 = 16384.
        // The table's widths show the bar's pixels for each level; level 1 draws none.
        const long raw = (level * 65535L * 2 + 20) / 40;
        m_device->SetVolume(master, {raw, raw});
        // The device change reaches the panel asynchronously, so the test waits for the new level.
        ASSERT_TRUE(ProcessUntil([&] { return m_panel->Volume() == level; })) << level;
        const QImage grab = Grab();
        // Drawn part of the bar from glyph row 105; the rest of the 60-pixel slot must be plain
        // face.
        if (width > 0) {
            EXPECT_TRUE(ShowsGlyph(grab, {353, 84}, 0, 105, width, 7)) << level;
        }
        if (width < 60) {
            EXPECT_TRUE(ShowsFace(grab, QRect(353 + width, 84, 60 - width, 7))) << level;
        }
    }

    const QRect speaker(320, 79, 24, 11), onTop(368, 30, 23, 11), capture(344, 30, 23, 11);
    QImage grab = Grab();
    EXPECT_TRUE(ShowsGlyph(grab, speaker.topLeft(), 0, 113, 24, 11));
    EXPECT_TRUE(ShowsFace(grab, onTop));
    EXPECT_TRUE(ShowsFace(grab, capture));
    // The adjustment label uses tile x 0 for the first adjustment. After two presses of 21 it uses
    // tile x 48.
    EXPECT_TRUE(ShowsGlyph(grab, {392, 30}, 0, 161, 23, 11));
    m_panel->PressButton(8);  // mute
    m_panel->PressButton(26); // always on top
    m_panel->PressButton(27); // capture
    m_panel->PressButton(21); // contrast
    m_panel->PressButton(21); // hue
    grab = Grab();
    // Muted shows no speaker, while the on-top and capture marks appear once turned on.
    EXPECT_TRUE(ShowsFace(grab, speaker));
    EXPECT_TRUE(ShowsGlyph(grab, onTop.topLeft(), 0, 149, 23, 11));
    EXPECT_TRUE(ShowsGlyph(grab, capture.topLeft(), 0, 137, 23, 11));
    EXPECT_TRUE(ShowsGlyph(grab, {392, 30}, 48, 161, 23, 11));
}

class PanelMouse : public PanelDisplay {
protected:
    // The window must be shown and exposed for QTest mouse events and pressed drawing.
    void SetUp() override {
        PanelDisplay::SetUp();
        Create();
        m_panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    }
    QWindow* Window() { return m_panel->windowHandle(); }
    // Compares the button's whole rectangle with the pressed-face bitmap.
    bool ShowsPressed(int button) {
        const RECT& r = panel::kButtonRects[button];
        const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
        return Shows(Grab(), area.topLeft(), m_pressed, area);
    }
};

// A press draws the button down. Leaving it draws it up, and returning draws it down again. Only a
// release over the button sends a command, exactly one.
TEST_F(PanelMouse, PressShowsTheButtonAndOnlyAReleaseOnItActs) {
    QTest::mousePress(Window(), Qt::LeftButton, {}, Center(4));
    EXPECT_TRUE(ShowsPressed(4));
    QTest::mouseMove(Window(), QPoint(300, 60));
    EXPECT_FALSE(ShowsPressed(4));
    EXPECT_FALSE(m_panel->ShownPressed());
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(300, 60));
    EXPECT_TRUE(m_video.Commands().empty());

    QTest::mousePress(Window(), Qt::LeftButton, {}, Center(4));
    QTest::mouseMove(Window(), Center(5));
    QTest::mouseMove(Window(), Center(4));
    EXPECT_TRUE(m_panel->ShownPressed());
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, Center(4));
    EXPECT_FALSE(ShowsPressed(4));
    EXPECT_EQ(m_video.Commands().size(), 1u);

    m_video.received.clear();
    // A double click on button 26 yields one toggle command, not two.
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, Center(26));
    EXPECT_EQ(m_video.Commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{TC_ALWAYS_ON_TOP, 1}}));
}

// A key shows its button pressed and its command follows at once; a timer draws the button
// up again, so handling a key never waits. A key while a press is still shown draws that one
// up first.
TEST_F(PanelMouse, KeyShowsThePressFirstAndATimerDrawsItUp) {
    // Records, at each message the panel sends, whether a press was being drawn, to show that the
    // press appears before its command.
    struct Probe : RecordingWindow {
        CPanelWnd* panel = nullptr;
        std::vector<bool> pressedAtCommand;
        bool event(QEvent* e) override {
            if (e->type() == WindowMessageEvent::EventType())
                pressedAtCommand.push_back(panel->ShownPressed());
            return RecordingWindow::event(e);
        }
    } probe;
    probe.panel = m_panel.get();
    m_panel->SetVideoWnd(HwndOf(&probe));
    // SetVideoWnd has already made the panel query the new window, so that record is dropped.
    probe.pressedAtCommand.clear(); // the panel's question for the window's input
    Key(VK_UP);
    EXPECT_EQ(probe.Commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{TC_CHANNEL_UP, 13}}));
    EXPECT_EQ(probe.pressedAtCommand, std::vector<bool>{true});
    EXPECT_TRUE(ShowsPressed(4)); // still, once the key has been handled
    // A second key draws the first button up before showing its own.
    Key(VK_DOWN);
    EXPECT_FALSE(ShowsPressed(4));
    EXPECT_TRUE(ShowsPressed(5));
    EXPECT_TRUE(ProcessUntil([&] { return !m_panel->ShownPressed(); }));
    EXPECT_FALSE(ShowsPressed(5));
    // Detaches the probe, a local that goes out of scope when the test ends.
    m_panel->SetVideoWnd(0);
}

TEST_F(PanelMouse, CoverTakesClicksButNotKeysAndOpensOnADoubleClick) {
    CCoverWnd* cover = m_panel->Cover();
    ASSERT_TRUE(cover->isVisible());
    // The cover spans the buttons at 84..434 across and 110..150 down.
    EXPECT_EQ(cover->geometry(), QRect(84, 110, 350, 40));
    // Clicks on covered buttons reach the cover, not the buttons: no entry starts and capture
    // stays off.
    QTest::mouseClick(Window(), Qt::LeftButton, {}, Center(11));
    QTest::mouseClick(Window(), Qt::LeftButton, {}, Center(27));
    EXPECT_EQ(m_panel->DigitState(), 0);
    EXPECT_FALSE(m_panel->Capturing());
    Key(0x31); // the key of a covered button still works
    EXPECT_EQ(m_panel->DigitState(), 1);
    m_panel->FireTimer(100);

    // A double click inside the cover hides it, after which clicks reach the buttons. Button 25
    // shows the cover again.
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, QPoint(84 + 175, 110 + 20));
    EXPECT_FALSE(cover->isVisible());
    QTest::mouseClick(Window(), Qt::LeftButton, {}, Center(11));
    EXPECT_EQ(m_panel->DigitState(), 1);
    m_panel->FireTimer(100);
    m_panel->PressButton(25);
    EXPECT_TRUE(cover->isVisible());
}

TEST_F(PanelMouse, TooltipNamesTheButtonUnderTheCursor) {
    // Sends a tooltip help event straight to the panel at a point in its own coordinates.
    auto help = [&](QPoint at) {
        QHelpEvent e(QEvent::ToolTip, at, m_panel->mapToGlobal(at));
        QCoreApplication::sendEvent(m_panel.get(), &e);
    };
    help(Center(4));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("채널증가"));
    help(Center(0));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("프로그램종료"));
    // A mouse press hides the visible tooltip, as does asking for help over a point without a
    // button.
    QTest::mousePress(Window(), Qt::RightButton, {}, Center(0));
    EXPECT_TRUE(ProcessUntil([] { return !QToolTip::isVisible(); }));
    help(Center(1));
    EXPECT_TRUE(QToolTip::isVisible());
    help(QPoint(300, 10)); // no button
    EXPECT_TRUE(ProcessUntil([] { return !QToolTip::isVisible(); }));
}
