// The channel page's scan: started and stopped through the video window, reported to the page
// by the engine's worker (WM_SCAN_PROGRESS, WM_TUNER_COMMAND for each find, WM_SCAN_ENDED).

#include "tuner/settings/ChannelSetup.h"

#include "common/TextNumbers.h"
#include "common/TunerCommand.h"
#include "platform/ui/WindowMessage.h"
#include "tuner/resources/TunerResources.h"
#include "tuner/settings/SettingsLog.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QDeadlineTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr UINT IDS_STOP_SCAN = 156;
constexpr UINT IDS_SCAN_PROGRESS = 157; // channel, place in the band, channels in the band
constexpr UINT IDS_NO_TUNER_INPUT = 158;
constexpr UINT IDS_SCAN_DONE = 159; // channels found

// How long a stop waits for the worker's end report before it gives up on it. The worker ends
// within one channel's tuning; this only keeps a lost report from holding the sheet.
constexpr int kStopDeadlineMs = 30000;

bool IsTunerInput(const Tuning& tuning) {
    return tuning.known && (tuning.input == 0 || tuning.input == 1);
}

QString Format(UINT text, auto... values) {
    return QString::asprintf(tunerres::LoadString(text).toUtf8().constData(), values...);
}

} // namespace

CChannelSetup::~CChannelSetup() {
    // The sheet stops the scan before it lets the page go; this covers a page dropped without
    // its sheet closing. Reports to a page that is gone are not delivered.
    if (m_scan == ScanState::Running && m_videoWnd)
        SendMessage(m_videoWnd.data(), WM_TUNER_COMMAND, TC_SCAN_STOP, 0);
}

Tuning CChannelSetup::CurrentTuning() const {
    // The panel changes input and channel while the sheet is open, and the sheet may have been
    // opened by another program's command: only the video window knows what the picture shows.
    if (!m_videoWnd)
        return {};
    return TuningOf(SendMessage(m_videoWnd.data(), WM_TUNER_COMMAND, TC_GET_TUNING, 0));
}

void CChannelSetup::ShowScanState() {
    if (m_scanText.isEmpty())
        m_scanText = m_scanButton->text(); // the resource's text, shown while idle
    // While a scan runs the button stops it, whatever the input has become meanwhile.
    const bool tuner = m_scan != ScanState::Idle || IsTunerInput(CurrentTuning());
    // The engine tunes the stored region's channels until OK stores the drop-down's.
    const bool region = m_scan != ScanState::Idle || m_region == m_storedRegion;
    m_scanButton->setText(m_scan == ScanState::Idle ? m_scanText
                                                    : tunerres::LoadString(IDS_STOP_SCAN));
    m_scanButton->setEnabled(m_videoWnd && tuner && region && m_scan != ScanState::Stopping);
    m_scanButton->setToolTip(!tuner    ? tunerres::LoadString(IDS_NO_TUNER_INPUT)
                             : !region ? tunerres::LoadString(textnum::kRegionNotApplied)
                                       : QString());
}

void CChannelSetup::OnScan() {
    if (m_scan == ScanState::Running)
        StopScan();
    else if (m_scan == ScanState::Idle)
        StartScan();
}

bool CChannelSetup::StartScan() {
    if (!m_videoWnd || !IsTunerInput(CurrentTuning()) || m_region != m_storedRegion) {
        ShowScanState(); // the panel has switched to an input without a tuner
        return false;
    }
    const WPARAM code = m_cableMode ? TC_SCAN_CATV : TC_SCAN_TV;
    // The video window answers whether the engine started the worker: not without an engine,
    // nor while another scan runs. No report can come before this handler returns.
    if (SendMessage(m_videoWnd.data(), WM_TUNER_COMMAND, code, static_cast<LPARAM>(HwndOf(this))) ==
        0) {
        qCInfo(lcSettings, "the video window started no scan (no engine, or a scan runs)");
        return false;
    }
    // The band keeps its registrations until the first find replaces them.
    m_scan = ScanState::Running;
    m_scanFound = 0;
    m_scanReplaces = RegisteredCount();
    m_scanProgress->setRange(0, LastChannel() - FirstChannel() + 1);
    m_scanProgress->setValue(0);
    m_scanProgress->setTextVisible(false);
    ShowScanState();
    return true;
}

void CChannelSetup::StopScan() {
    if (m_scan != ScanState::Running)
        return;
    m_scan = ScanState::Stopping;
    ShowScanState();
    if (!m_videoWnd) {
        // Its engine went with it, and the engine waited for the worker.
        m_scan = ScanState::Idle;
        ShowScanState();
        return;
    }
    SendMessage(m_videoWnd.data(), WM_TUNER_COMMAND, TC_SCAN_STOP, 0);
    // Inside a report the worker waits for us: its end report completes the stop later.
    if (m_reportDepth > 0)
        return;
    // The worker finishes the channel it is on, reports it and ends; its reports need this
    // thread. The sheet keeps painting meanwhile; clicks and keys wait until the stop is done.
    // Queued work is handed out by hand before each wait: a stop that runs inside the delivery
    // of queued events (a queued click) would otherwise not see the reports queued before it.
    const QDeadlineTimer deadline(kStopDeadlineMs);
    QTimer wake; // ends the last wait at the deadline
    wake.setSingleShot(true);
    wake.start(kStopDeadlineMs);
    while (m_scan == ScanState::Stopping && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        if (m_scan != ScanState::Stopping)
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    }
    if (m_scan != ScanState::Idle) {
        m_scan = ScanState::Idle;
        ShowScanState();
    }
}

void CChannelSetup::OnScanProgress(int channel, int lowest, int highest) {
    if (m_scan == ScanState::Idle)
        return;
    const int count = highest - lowest + 1;
    if (count <= 0 || channel < lowest || channel > highest)
        return;
    const int place = channel - lowest + 1;
    m_scanProgress->setRange(0, count);
    m_scanProgress->setValue(place);
    // Until the first find the line says how many registrations the finds are to replace;
    // after it, how many they replaced.
    if (m_scanReplaces > 0)
        m_scanProgress->setFormat(
            Format(textnum::kScanReplacing, channel, place, count, m_scanReplaces));
    else
        m_scanProgress->setFormat(Format(IDS_SCAN_PROGRESS, channel, place, count));
    m_scanProgress->setTextVisible(true);
}

void CChannelSetup::OnScanEnded() {
    if (m_scan == ScanState::Idle)
        return; // a scan someone else pointed at this page
    m_scan = ScanState::Idle;
    ShowScanState();
    // The bar keeps how far the scan got; its text says it is over, and whether the band kept
    // its registrations.
    m_scanProgress->setFormat(m_scanFound > 0 ? Format(IDS_SCAN_DONE, m_scanFound)
                                              : tunerres::LoadString(textnum::kScanNothingFound));
    m_scanProgress->setTextVisible(true);
    LogRegistered();
    TuneCurrentChannel();
}

void CChannelSetup::LogRegistered() {
    QStringList shown;
    for (int row = 0; row < m_registeredList->count(); ++row)
        shown << m_registeredList->item(row)->text();
    qCInfo(lcSettings, "scan of the %s band in region %s ended, %d found; registered: %s",
           m_cableMode ? "cable" : "antenna", m_region->code, m_scanFound,
           qUtf8Printable(shown.join(QStringLiteral(", "))));
}

void CChannelSetup::TuneCurrentChannel() {
    // The scan leaves the tuner on the last channel it tried, on the scanned band: the picture
    // goes back to the channel the video window was on, which is the one the panel shows.
    const Tuning now = CurrentTuning();
    if (!IsTunerInput(now))
        return;
    SendMessage(m_videoWnd.data(), WM_TUNER_COMMAND, TC_SET_CHANNEL,
                static_cast<LPARAM>(now.channel));
}
