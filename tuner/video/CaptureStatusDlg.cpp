/*
 * Shows a running capture's elapsed time and ends the capture. exec() first runs OnInitDialog,
 * which starts timer 1 and reads the capture file name. Each one-second tick in OnTimer then
 * checks the free space at that file and either stops or adds one second to the label. The stop
 * button, Escape and Alt with keypad plus all kill the timer before the dialog closes, so no tick
 * follows; only that key sets ExitRequested.
 */
#include "tuner/video/CaptureStatusDlg.h"

#include "common/TextNumbers.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/KeyEvents.h"
#include "platform/ui/WindowTimers.h"
#include "tuner/video/CaptureFileSetting.h"
#include "tuner/video/DialogFont.h"
#include "tuner/video/FreeSpace.h"
#include "tuner/video/VideoResources.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kWidth = 140;
constexpr int kHeight = 117;
constexpr UINT kTickMs = 1000;

// The dialog's texts by the dialog rule (controls in creation order: 1 stop, the group, 1010
// the state, 1012 the elapsed time).
constexpr UINT kDialog = textnum::kCaptureStatusDialog;
// Looks up a control's text by the dialog's number, the control id and its creation index; for
// example, the stop button is id 1 at index 0.
QString ControlText(int id, int creationIndex) {
    return videores::String(static_cast<int>(textnum::DialogControl(kDialog, id, creationIndex)));
}

} // namespace

CCaptureStatusDlg::CCaptureStatusDlg(QWidget* parent)
    : QDialog(parent), m_timers(new WindowTimers([this](UINT id) { OnTimer(id); }, this)) {
    setWindowTitle(videores::String(static_cast<int>(textnum::DialogCaption(kDialog))));
    setFont(dialogfont::Font());
    // Dialog units are measured from the font set just above, so setFont must come before any size
    // or geometry is taken from them.
    const DialogUnits du(font());
    setFixedSize(du.X(kWidth), du.Y(kHeight));

    auto* group = new QGroupBox(this);
    group->setGeometry(du.Rect(7, 7, 126, 103));
    auto* state = new QLabel(ControlText(1010, 2), this);
    state->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    state->setGeometry(du.Rect(11, 23, 120, 18));
    m_elapsed = new QLabel(m_elapsedText, this);
    m_elapsed->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_elapsed->setGeometry(du.Rect(9, 50, 120, 18));
    m_stop = new QPushButton(ControlText(1, 0), this);
    m_stop->setDefault(true);
    m_stop->setGeometry(du.Rect(48, 78, 41, 28));
    connect(m_stop, &QPushButton::clicked, this, &CCaptureStatusDlg::OnStop);
}

CCaptureStatusDlg::~CCaptureStatusDlg() = default;

int CCaptureStatusDlg::exec() {
    OnInitDialog();
    return QDialog::exec();
}

void CCaptureStatusDlg::OnInitDialog() {
    m_timers->SetTimer(kTimerId, kTickMs);
    // In the capture sequence the settings dialog has always stored the name by now; should
    // it be missing, the space is watched where the default capture file would go.
    m_fileName = capturefile::Read().value_or(capturefile::DefaultPath());
}

// Hours are taken modulo 60: 3725 seconds give 01:02:05, and 219600 seconds (61 hours) give
// 01:00:00.
QString CCaptureStatusDlg::ElapsedText(DWORD seconds) {
    return QString::asprintf("%02u:%02u:%02u", (seconds / 3600) % 60, (seconds / 60) % 60,
                             seconds % 60);
}

void CCaptureStatusDlg::OnTimer(UINT id) {
    if (id != kTimerId)
        return;
    // The check comes before the count, so a tick that finds the disk nearly full stops the
    // capture without adding a second.
    if (DiskNearlyFull(m_fileName)) {
        OnStop();
        return;
    }
    ++m_seconds;
    m_elapsedText = ElapsedText(m_seconds);
    m_elapsed->setText(m_elapsedText);
}

bool CCaptureStatusDlg::TimerRunning() const {
    return m_timers->IsActive(kTimerId);
}

void CCaptureStatusDlg::OnStop() {
    m_timers->KillTimer(kTimerId);
    done(QDialog::Accepted);
}

// A failed query counts as 0 bytes and therefore as nearly full; 999,999 free bytes is nearly
// full, while 1,000,000 is not.
bool CCaptureStatusDlg::DiskNearlyFull(const QString& file) {
    return freespace::FreeBytes(file) < kMinimumFreeBytes;
}

void CCaptureStatusDlg::keyPressEvent(QKeyEvent* e) {
    const auto message = KeyDownMessage(*e);
    // Only Alt with keypad plus arrives as a system key-down with VK_ADD; every other key, Escape
    // and Enter among them, goes on to QDialog.
    if (message && message->message == WM_SYSKEYDOWN && message->virtualKey == VK_ADD) {
        m_exitRequested = true;
        OnStop();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CCaptureStatusDlg::reject() {
    // Escape: the dialog closes and the capture ends as with the stop button.
    m_timers->KillTimer(kTimerId);
    QDialog::reject();
}
