// The capture settings, progress and About dialogs: their rules, driven without a modal loop
// (but for the About dialog as the panel's logo button opens it).

#include "tuner/video/AboutDlg.h"
#include "tuner/panel/PanelLayout.h"
#include "tuner/panel/PanelWnd.h"
#include "tuner/video/CaptureFileSetting.h"
#include "tuner/video/CaptureSetupDlg.h"
#include "tuner/video/CaptureStatusDlg.h"
#include "tuner/video/FreeSpace.h"
#include "tuner/video/UpDownCtrl.h"
#include "tuner/video/VideoResources.h"

#include "common/RecordingOptions.h"
#include "platform/store/Registry.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/TempConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The file system as the dialogs see it: a settable free figure (or a failing query), and the
// folder last asked about.
std::uint64_t g_freeBytes = 0;
// When set, FakeStatvfs returns -1 before filling anything; the dialogs must then treat the free
// space as nothing, shown as "0" with start disabled.
bool g_queryFails = false;
// Each query overwrites this, so a test can read only the folder asked about most recently.
std::string g_queried;

// Installed in place of statvfs for every CaptureDialogs test. It records the path before checking
// for failure, so a failed query still leaves its folder in g_queried.
int FakeStatvfs(const char* path, struct statvfs* st) {
    g_queried = path;
    if (g_queryFails)
        return -1;
    *st = {};
    st->f_frsize = 1000; // 64-bit product: bavail x frsize
    // Integer division truncates to whole thousands: 999'999 gives 999 blocks, that is 999'000
    // bytes, still below one million. 10'000'000'000 gives 10'000'000 blocks.
    st->f_bavail = static_cast<fsblkcnt_t>(g_freeBytes / 1000);
    return 0;
}

// Each test starts with 50 GB free, no failing query, and message boxes recorded and answered with
// IDOK. TearDown puts back the statvfs function and box handler that were there before.
class CaptureDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps the previous function so TearDown can restore it; every dialog built in the test
        // sees the fake.
        m_previousStatvfs = freespace::SetStatvfsFunction(FakeStatvfs);
        // Far above the one-million-byte threshold, so start stays enabled unless a test lowers
        // the figure.
        g_freeBytes = 50'000'000'000ull;
        g_queryFails = false;
        // Records each box instead of showing it and answers IDOK, so code that waits on a box
        // goes on without a modal loop.
        m_previousBox = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            m_boxes.push_back(call);
            return IDOK;
        });
    }
    void TearDown() override {
        freespace::SetStatvfsFunction(m_previousStatvfs);
        SetMessageBoxHandler(m_previousBox);
    }

    static QString Stored() { return capturefile::Read().value_or(QStringLiteral("<none>")); }

    testsupport::TempConfig m_config;
    freespace::StatvfsFunction m_previousStatvfs = nullptr;
    MessageBoxHandler m_previousBox;
    std::vector<MessageBoxCall> m_boxes;
};

// Renders a rectangle as "x,y wxh", for example "0,12 320x216", for failure messages.
std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// The bounding box of the pixels that differ from the window's background colour: where a
// picture was painted.
QRect PaintedArea(const QImage& shot, const QColor& background) {
    // Starts null; uniting a 1x1 rect for each differing pixel grows it to their bounding box, and
    // it stays null when no pixel differs.
    QRect area;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The three channel differences are summed and must exceed 24: a pixel off by 9 in
            // each channel (27) counts as painted, one off by 8 (24) does not.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                24)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// Mean difference per colour channel of two pictures of the same size (0..255).
double MeanDifference(const QImage& a, const QImage& b) {
    // A size mismatch or an empty picture gives 255, the largest possible mean, so any threshold
    // comparison fails.
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                   std::abs(p.blue() - q.blue());
        }
    }
    // Example: two 2x2 pictures differing by 6 in every channel give a sum of 4 x 18 = 72, and 72
    // / (3 x 4) = 6.
    return sum / (3.0 * a.width() * a.height());
}

// The widget must be a QLineEdit or a QLabel; anything other than a line edit is cast to QLabel
// unchecked.
QString Text(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return static_cast<QLabel*>(w)->text();
}

// OnInitDialog is called directly, with no modal loop. With nothing stored, the default name is
// written back to the store, shown in a disabled field, and the seconds start at 1.
TEST_F(CaptureDialogs, OpeningStoresTheDefaultFileInTheVideosFolderWhenNoneIsStored) {
    CCaptureSetupDlg dlg(nullptr);
    dlg.OnInitDialog();
    const QString expected =
        QDir(QString::fromStdString(m_config.VideosDir())).filePath(QStringLiteral("Capture.avi"));
    EXPECT_EQ(dlg.m_fileName, expected);
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(Text(dlg.Control(CCaptureSetupDlg::IDC_FILENAME)), expected);
    EXPECT_FALSE(dlg.Control(CCaptureSetupDlg::IDC_FILENAME)->isEnabled());
    // The free space is asked of the nearest existing folder: the videos folder.
    EXPECT_EQ(g_queried, m_config.VideosDir());
    // The up-down and the seconds field both start at 1.
    EXPECT_EQ(dlg.Spin()->Pos(), 1);
    EXPECT_EQ(Text(dlg.Control(CCaptureSetupDlg::IDC_SECONDS)), QStringLiteral("1"));
}

// The lengths 254 and 255 sit on either side of the 255-byte limit.
TEST_F(CaptureDialogs, StoredNameIsUsedAndOneTooLongForTheBufferIsReplaced) {
    const struct {
        QString stored;
        bool kept;
    } cases[] = {
        {QStringLiteral("/tmp/somewhere/else.avi"), true},
        {QString(254, u'x'), true},  // 254 + terminating zero fit the 255 bytes
        {QString(255, u'x'), false}, // does not fit: unreadable, so replaced
    };
    // Each case writes its name before building a fresh dialog, so OnInitDialog reads that case's
    // value.
    for (const auto& c : cases) {
        capturefile::Write(c.stored);
        CCaptureSetupDlg dlg(nullptr);
        dlg.OnInitDialog();
        // A replaced name must be the default and must also be written back to the store.
        const QString expected = c.kept ? c.stored : capturefile::DefaultPath();
        EXPECT_EQ(dlg.m_fileName, expected) << c.stored.size();
        EXPECT_EQ(Stored(), expected);
    }
}

TEST_F(CaptureDialogs, FreeSpaceShownInDecimalMegabytesAndStartEnabledFromOneMillionBytes) {
    const struct {
        std::uint64_t bytes;
        bool fails;
        const char* shown;
        bool startEnabled;
    } cases[] = {
        {999'999, false, "0", false},
        {1'000'000, false, "1", true},
        {10'000'000'000ull, false, "10000", true}, // above 4 GB, in full
        {50'000'000'000ull, true, "0", false},     // a failed query counts as nothing free
    };
    // A fresh dialog per case, since the free space is read when the dialog opens.
    for (const auto& c : cases) {
        g_freeBytes = c.bytes;
        g_queryFails = c.fails;
        CCaptureSetupDlg dlg(nullptr);
        dlg.OnInitDialog();
        // The figure is bytes divided by 1'000'000 and truncated: 999'999 shows "0", and
        // 10'000'000'000 shows "10000".
        EXPECT_EQ(Text(dlg.Control(CCaptureSetupDlg::IDC_FREESPACE)), QString::fromLatin1(c.shown))
            << c.bytes;
        EXPECT_EQ(dlg.StartButton()->isEnabled(), c.startEnabled) << c.bytes;
    }
}

// The box starts unchecked, so the three clicks give on, off, on, with m_useLimit following as 1,
// 0, 1.
TEST_F(CaptureDialogs, LimitCheckBoxEnablesTheSecondsAndTheUpDown) {
    CCaptureSetupDlg dlg(nullptr);
    dlg.OnInitDialog();
    auto* box = static_cast<QCheckBox*>(dlg.Control(CCaptureSetupDlg::IDC_USELIMIT));
    QWidget* seconds = dlg.Control(CCaptureSetupDlg::IDC_SECONDS);
    QWidget* spin = dlg.Control(CCaptureSetupDlg::IDC_SPIN);
    EXPECT_FALSE(seconds->isEnabled());
    EXPECT_FALSE(spin->isEnabled());
    for (const bool on : {true, false, true}) {
        box->click();
        EXPECT_EQ(dlg.m_useLimit, on ? 1 : 0);
        EXPECT_EQ(seconds->isEnabled(), on);
        EXPECT_EQ(spin->isEnabled(), on);
    }
}

// 4294967296 is one past the largest 32-bit unsigned value and is rejected like the empty field;
// 4294967295 is accepted.
TEST_F(CaptureDialogs, LimitCheckBoxChecksTheSecondsAsStartDoes) {
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {{"30", true}, {"", false}, {"4294967296", false}, {"4294967295", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes.clear();
        CCaptureSetupDlg dlg(nullptr);
        dlg.OnInitDialog();
        auto* box = static_cast<QCheckBox*>(dlg.Control(CCaptureSetupDlg::IDC_USELIMIT));
        auto* seconds = static_cast<QLineEdit*>(dlg.Control(CCaptureSetupDlg::IDC_SECONDS));
        // The first click enables the field so it can be typed into; the second click reads it.
        box->click();
        ASSERT_TRUE(seconds->isEnabled());
        seconds->setText(QString::fromLatin1(c.typed));
        box->click(); // unchecking reads the field
        if (c.accepted) {
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(dlg.m_limitSeconds, QString::fromLatin1(c.typed).toUInt());
            EXPECT_EQ(dlg.m_useLimit, 0);
            EXPECT_FALSE(seconds->isEnabled());
            continue;
        }
        // A rejected value raises exactly one box, with the warning text and an exclamation icon.
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, QStringLiteral("부호 없는 정수를 입력하십시오."));
        EXPECT_EQ(m_boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
        // The flag is not read past the bad field: the field stays open to be corrected.
        EXPECT_EQ(dlg.m_useLimit, 1);
        EXPECT_TRUE(seconds->isEnabled());
        // The limit keeps its opening value of 1 when the field is rejected.
        EXPECT_EQ(dlg.m_limitSeconds, 1u);
    }
}

TEST_F(CaptureDialogs, UpDownStopsAtItsEndsAndContinuesFromItsOwnPosition) {
    CCaptureSetupDlg dlg(nullptr);
    dlg.OnInitDialog();
    static_cast<QCheckBox*>(dlg.Control(CCaptureSetupDlg::IDC_USELIMIT))->click();
    auto* seconds = static_cast<QLineEdit*>(dlg.Control(CCaptureSetupDlg::IDC_SECONDS));

    // Stepping down at the lower end keeps 1 in both the member and the field.
    dlg.Spin()->Step(-1); // already at 1
    EXPECT_EQ(dlg.m_limitSeconds, 1u);
    EXPECT_EQ(seconds->text(), QStringLiteral("1"));
    // The Up key in the seconds field steps the control too.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // Sent straight to the field, so it needs no keyboard focus.
    QApplication::sendEvent(seconds, &up);
    EXPECT_EQ(dlg.m_limitSeconds, 2u);

    // Starting at 998, two steps up stop at 999, the control's upper end.
    dlg.Spin()->SetPos(998);
    dlg.Spin()->Step(+1);
    dlg.Spin()->Step(+1);
    EXPECT_EQ(dlg.m_limitSeconds, 999u);
    EXPECT_EQ(seconds->text(), QStringLiteral("999"));

    // A typed number is not limited, and the next click goes on from the control's position.
    seconds->setText(QStringLiteral("5000"));
    // UpdateData(true) reads the field into the members and accepts 5000, beyond the up-down's
    // range.
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_limitSeconds, 5000u);
    // The step goes from the control's own position 999, not from the typed 5000, giving 998.
    dlg.Spin()->Step(-1);
    EXPECT_EQ(dlg.m_limitSeconds, 998u);
}

// Only a name with no extension gains ".avi"; ".mpg" is kept, and a dot in a folder name does not
// count as an extension.
TEST_F(CaptureDialogs, AviExtensionRule) {
    const struct {
        const char* chosen;
        const char* result;
    } cases[] = {
        {"/v/clip", "/v/clip.avi"},
        {"/v/clip.mpg", "/v/clip.mpg"},
        {"/v/clip.avi", "/v/clip.avi"},
        {"/v/my.folder/clip", "/v/my.folder/clip.avi"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCaptureSetupDlg::WithAviExtension(QString::fromUtf8(c.chosen)),
                  QString::fromUtf8(c.result));
}

TEST_F(CaptureDialogs, ChosenFileSetsTheCurrentFolderAndAFolderThatCannotBeEnteredDisablesStart) {
    // OnFileChosen changes the process's current folder, so the test saves it and restores it at
    // the end.
    const QString saved = QDir::currentPath();
    CCaptureSetupDlg dlg(nullptr);
    dlg.OnInitDialog();

    const QString folder = QString::fromStdString(m_config.Root());
    const QString chosen = folder + QStringLiteral("/clip");
    // The chosen name is passed by pointer; a null pointer stands for a cancelled file dialog.
    dlg.OnFileChosen(&chosen);
    EXPECT_EQ(dlg.m_fileName, chosen + QStringLiteral(".avi"));
    EXPECT_EQ(Text(dlg.Control(CCaptureSetupDlg::IDC_FILENAME)), chosen + QStringLiteral(".avi"));
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_TRUE(dlg.StartButton()->isEnabled());

    // Enough space, but a folder that is not there: start stays off until another choice.
    const QString missing = folder + QStringLiteral("/no/such/folder/clip.avi");
    // Enough space is free here, but the folder does not exist, so start turns off.
    dlg.OnFileChosen(&missing);
    EXPECT_FALSE(dlg.StartButton()->isEnabled());
    // The query climbs the missing folders to the temporary root.
    EXPECT_EQ(g_queried, m_config.Root()); // nearest existing folder of the path
    dlg.OnFileChosen(&chosen);
    EXPECT_TRUE(dlg.StartButton()->isEnabled());

    // A cancelled file dialog changes nothing.
    dlg.OnFileChosen(nullptr);
    EXPECT_EQ(dlg.m_fileName, chosen + QStringLiteral(".avi"));
    // Restores the current folder that OnFileChosen changed.
    QDir::setCurrent(saved);
}

// Start stores the chosen name before it checks the seconds, so the name is kept even though the
// dialog stays open with result 0.
TEST_F(CaptureDialogs, StartStoresTheNameFirstAndStaysOpenOnBadSeconds) {
    CCaptureSetupDlg dlg(nullptr);
    dlg.OnInitDialog();
    const QString chosen = QString::fromStdString(m_config.Root()) + QStringLiteral("/a.avi");
    dlg.OnFileChosen(&chosen);
    auto* seconds = static_cast<QLineEdit*>(dlg.Control(CCaptureSetupDlg::IDC_SECONDS));
    // The limit box is still unchecked here, yet start rejects the empty field: start checks the
    // seconds whether or not the limit is on.
    seconds->setText(QString()); // not an unsigned number
    dlg.show();
    dlg.StartButton()->click();
    EXPECT_EQ(Stored(), chosen);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(dlg.result(), 0);

    seconds->setText(QStringLiteral("30"));
    // Checking the limit box with 30 in the field, then pressing start, closes the dialog as
    // accepted with the limit on.
    static_cast<QCheckBox*>(dlg.Control(CCaptureSetupDlg::IDC_USELIMIT))->click();
    dlg.StartButton()->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_limitSeconds, 30u);
    EXPECT_EQ(dlg.m_useLimit, 1);
    // Moves the current folder off the temporary root that OnFileChosen made current.
    QDir::setCurrent(QDir::rootPath());
}

// The recording choices grow the dialog by two rows: every control of the resource keeps its
// place, the three drop-downs lie below the buttons.
TEST_F(CaptureDialogs, RecordingChoicesGrowTheDialogWithoutMovingItsControls) {
    // No OnInitDialog: the sizes and places checked here are set when the dialog is built.
    CCaptureSetupDlg dlg(nullptr);
    // Converts dialog units to pixels for the dialog's own font, so the checks hold at any font
    // size.
    const DialogUnits du(dlg.font());
    EXPECT_EQ(dlg.height(), du.Y(174));
    EXPECT_EQ(dlg.width(), du.X(216));
    EXPECT_EQ(dlg.StartButton()->geometry(), du.Rect(94, 110, 65, 21));
    // Control 2 is the button the cancel tests click.
    EXPECT_EQ(dlg.Control(2)->geometry(), du.Rect(159, 110, 50, 21));
    EXPECT_EQ(dlg.Control(CCaptureSetupDlg::IDC_USELIMIT)->geometry(), du.Rect(11, 113, 74, 10));
    EXPECT_EQ(dlg.Control(CCaptureSetupDlg::IDC_FILENAME)->geometry(), du.Rect(17, 21, 184, 16));
    for (int id : {CCaptureSetupDlg::IDC_FORMAT, CCaptureSetupDlg::IDC_CAPTURERATE,
                   CCaptureSetupDlg::IDC_PREVIEWRATE}) {
        const QRect r = dlg.Control(id)->geometry();
        // Each drop-down starts at or below the bottom of the start button and ends inside the
        // dialog.
        EXPECT_GE(r.top(), du.Rect(94, 110, 65, 21).bottom()) << id;
        EXPECT_LE(r.bottom(), dlg.height()) << id;
    }
}

// The drop-downs open with the stored choices; another format gives the file name its
// extension when it has one of the formats'; start stores all three, cancel none.
TEST_F(CaptureDialogs, RecordingChoicesAreStoredByStartAndTheFileFollowsTheFormat) {
    // Opening then shows these as indices 1, 1 and 0. Other cases below show the format order as
    // avi, mkv, mp4, with Reduced before Full.
    recording::WriteStored(
        {recording::Format::MkvFfv1, recording::Rate::Full, recording::Rate::Reduced});
    // Stored as .avi, but opening with the mkv format stored turns it into .mkv.
    capturefile::Write(QString::fromStdString(m_config.Root()) + QStringLiteral("/tape.avi"));
    CCaptureSetupDlg dlg(nullptr);
    dlg.OnInitDialog();
    auto* format = static_cast<QComboBox*>(dlg.Control(CCaptureSetupDlg::IDC_FORMAT));
    auto* capture = static_cast<QComboBox*>(dlg.Control(CCaptureSetupDlg::IDC_CAPTURERATE));
    auto* preview = static_cast<QComboBox*>(dlg.Control(CCaptureSetupDlg::IDC_PREVIEWRATE));
    EXPECT_EQ(format->currentIndex(), 1);
    EXPECT_EQ(capture->currentIndex(), 1);
    EXPECT_EQ(preview->currentIndex(), 0);
    EXPECT_EQ(dlg.m_fileName, QString::fromStdString(m_config.Root()) + "/tape.mkv");

    const struct {
        int format;
        const char* file;
    } steps[] = {{2, "/tape.mp4"}, {1, "/tape.mkv"}, {0, "/tape.avi"}, {2, "/tape.mp4"}};
    for (const auto& step : steps) {
        format->setCurrentIndex(step.format);
        // setCurrentIndex alone does not emit activated, so the test emits it to run the dialog's
        // handler as a user's choice would.
        emit format->activated(step.format);
        EXPECT_EQ(dlg.m_fileName, QString::fromStdString(m_config.Root()) + step.file);
        EXPECT_EQ(Text(dlg.Control(CCaptureSetupDlg::IDC_FILENAME)), dlg.m_fileName);
    }
    // A name chosen without extension takes the format's.
    const QString chosen = QString::fromStdString(m_config.Root()) + QStringLiteral("/clip");
    // The current format is mp4 (index 2), so a name without an extension takes ".mp4".
    dlg.OnFileChosen(&chosen);
    EXPECT_EQ(dlg.m_fileName, chosen + QStringLiteral(".mp4"));
    // ".mpg" is not one of the formats' extensions, so switching the format leaves it alone.
    EXPECT_EQ(
        CCaptureSetupDlg::SwitchExtension(QStringLiteral("/v/a.mpg"), recording::Format::MkvFfv1),
        QStringLiteral("/v/a.mpg"));

    capture->setCurrentIndex(0);
    preview->setCurrentIndex(1);
    // The rates stay as chosen through the exchanges of other controls.
    dlg.OnFileChosen(nullptr);
    EXPECT_EQ(preview->currentIndex(), 1);
    dlg.show();
    // Cancel leaves the stored format at the mkv written above.
    static_cast<QPushButton*>(dlg.Control(2))->click();
    EXPECT_EQ(recording::ReadStored().format, recording::Format::MkvFfv1) << "cancel stores";

    // A second dialog reads the store again, so it opens with the values cancel left.
    CCaptureSetupDlg again(nullptr);
    again.OnInitDialog();
    auto* format2 = static_cast<QComboBox*>(again.Control(CCaptureSetupDlg::IDC_FORMAT));
    format2->setCurrentIndex(2);
    emit format2->activated(2);
    static_cast<QComboBox*>(again.Control(CCaptureSetupDlg::IDC_CAPTURERATE))->setCurrentIndex(0);
    static_cast<QComboBox*>(again.Control(CCaptureSetupDlg::IDC_PREVIEWRATE))->setCurrentIndex(1);
    again.show();
    // Start writes the format, both rates and the file name.
    again.StartButton()->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    const recording::Options expected{recording::Format::Mp4H264, recording::Rate::Reduced,
                                      recording::Rate::Full};
    EXPECT_EQ(recording::ReadStored(), expected);
    EXPECT_EQ(Stored(), again.m_fileName);
    EXPECT_TRUE(again.m_fileName.endsWith(QStringLiteral(".mp4")));
    QDir::setCurrent(QDir::rootPath());
}

// The stored name stays even though another file was chosen before cancelling.
TEST_F(CaptureDialogs, CancelStoresNothing) {
    capturefile::Write(QStringLiteral("/kept.avi"));
    CCaptureSetupDlg dlg(nullptr);
    dlg.OnInitDialog();
    const QString chosen = QString::fromStdString(m_config.Root()) + QStringLiteral("/b.avi");
    dlg.OnFileChosen(&chosen);
    dlg.show();
    static_cast<QPushButton*>(dlg.Control(2))->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(Stored(), QStringLiteral("/kept.avi"));
    QDir::setCurrent(QDir::rootPath());
}

// 3661 seconds is 1 h 1 min 1 s. 59 x 3600 + 3599 is the last value before 60 hours, which shows
// as 00:00:00.
TEST(CaptureStatus, ElapsedText) {
    const struct {
        DWORD seconds;
        const char* text;
    } cases[] = {
        {1, "00:00:01"},         {59, "00:00:59"},
        {3661, "01:01:01"},      {59 * 3600 + 3599, "59:59:59"},
        {60 * 3600, "00:00:00"}, // the hours wrap after 59
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCaptureStatusDlg::ElapsedText(c.seconds), QString::fromLatin1(c.text));
}

// Each tick of timer 1 counts a second and checks the free space of the stored file's folder. At
// exactly 1'000'000 bytes the dialog stays open; below that it closes.
TEST_F(CaptureDialogs, ProgressCountsSecondsAndClosesItselfWhenTheDiskIsNearlyFull) {
    capturefile::Write(QString::fromStdString(m_config.VideosDir()) + QStringLiteral("/c.avi"));
    CCaptureStatusDlg dlg(nullptr);
    // Before OnInitDialog the label shows a single-digit hour, unlike the text of ElapsedText.
    EXPECT_EQ(dlg.ElapsedLabel()->text(), QStringLiteral("0:00:00"));
    dlg.OnInitDialog();
    dlg.show();
    EXPECT_TRUE(dlg.TimerRunning());
    // A timer id other than 1 is ignored and counts nothing.
    dlg.OnTimer(2); // not its timer
    EXPECT_EQ(dlg.m_seconds, 0u);
    g_freeBytes = 1'000'000;
    dlg.OnTimer(1);
    EXPECT_EQ(dlg.ElapsedLabel()->text(), QStringLiteral("00:00:01"));
    EXPECT_EQ(g_queried, m_config.VideosDir());
    EXPECT_TRUE(dlg.isVisible());

    g_freeBytes = 999'999;
    dlg.OnTimer(1);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.TimerRunning());
    // Two ticks ran but only one second is counted: the tick that closes the dialog does not count
    // its second.
    EXPECT_EQ(dlg.m_seconds, 1u);
}

TEST_F(CaptureDialogs, ProgressStopButtonAndEscapeBothCloseIt) {
    // The same checks run for the stop button and for Escape.
    for (const bool escape : {false, true}) {
        CCaptureStatusDlg dlg(nullptr);
        dlg.OnInitDialog();
        dlg.show();
        if (escape) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent straight to the dialog, with no focus needed.
            QApplication::sendEvent(&dlg, &esc);
        } else {
            dlg.OnStop();
        }
        EXPECT_FALSE(dlg.isVisible()) << escape;
        EXPECT_FALSE(dlg.TimerRunning()) << escape;
    }
}

TEST(AboutDialog, ShowsAllOfBitmap140InItsOwnProportionsAndClosesWithOk) {
    CAboutDlg dlg;
    // Bitmap 140 is 320x240, a 4:3 picture.
    const QImage source = videores::Bitmap(140);
    ASSERT_EQ(source.size(), QSize(320, 240));
    // Inside the control's sunken edge: the whole bitmap, as large as the control allows.
    QLabel* picture = dlg.Picture();
    // contentsRect leaves out the label's frame, so only the picture area is grabbed.
    const QRect inside = picture->contentsRect();
    const QImage shot = picture->grab(inside).toImage();
    const QRect drawn = PaintedArea(shot, dlg.palette().color(QPalette::Window));
    // Scaled as large as the space allows: it fills the full width or the full height.
    EXPECT_TRUE(drawn.width() == inside.width() || drawn.height() == inside.height())
        << Text(drawn) << " in " << Text(inside);
    // Cross-multiplying avoids division. For a drawn area of 300x226, 300 x 240 = 72000 and 226 x
    // 320 = 72320, a difference of 320, which is one pixel of height.
    EXPECT_LE(std::abs(drawn.width() * source.height() - drawn.height() * source.width()),
              source.width())
        << Text(drawn); // within a pixel of 4:3
    // The drawn part must match the source scaled to the same size, with a mean channel difference
    // under 8.
    EXPECT_LT(MeanDifference(shot.copy(drawn), source.scaled(drawn.size(), Qt::IgnoreAspectRatio,
                                                             Qt::SmoothTransformation)),
              8.0);

    dlg.show();
    // The first push button found is taken as OK.
    auto* ok = dlg.findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// PressButton opens the dialog in its own modal loop, so a timer polls every 5 ms for the active
// modal widget and acts from inside that loop.
TEST(AboutDialog, TheLogoButtonOpensItWithoutAParent) {
    testsupport::TempConfig config;
    CPanelWnd panel; // the program's panel, with its About dialog behind the logo
    bool shown = false;
    QWidget* parent = &panel;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* about = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget());
        // Waits until the dialog is actually visible before acting on it.
        if (about == nullptr || !about->isVisible())
            return;
        poll.stop();
        shown = true;
        // The parent is recorded before accept closes the dialog.
        parent = about->parentWidget();
        about->accept();
    });
    poll.start(5);
    panel.PressButton(panel::kLogo);
    EXPECT_TRUE(shown);
    EXPECT_EQ(parent, nullptr);
}

// The path is climbed until a folder that exists is reached; a bare file name and an empty path
// both resolve to ".".
TEST(FreeSpace, NearestExistingFolder) {
    testsupport::TempConfig config;
    const QString root = QString::fromStdString(config.Root());
    EXPECT_EQ(freespace::NearestFolder(root), root);
    EXPECT_EQ(freespace::NearestFolder(root + QStringLiteral("/x.avi")), root);
    EXPECT_EQ(freespace::NearestFolder(root + QStringLiteral("/a/b/x.avi")), root);
    EXPECT_EQ(freespace::NearestFolder(QStringLiteral("x.avi")), QStringLiteral("."));
    EXPECT_EQ(freespace::NearestFolder(QString()), QStringLiteral("."));
    // The real query on a real folder gives something.
    EXPECT_GT(freespace::FreeBytes(root), 0u);
}

} // namespace
