#include "tuner/video/VideoWnd.h"

#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"
#include "common/TunerCommand.h"
#include "common/TvOptions.h"
#include "platform/mixer/MixerSystem.h"
#include "platform/ui/KeyEvents.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowTimers.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/settings/AudioSetup.h"
#include "tuner/settings/ChannelSetup.h"
#include "tuner/settings/ConfigSheet.h"
#include "tuner/settings/VideoSetup.h"
#include "tuner/video/BezelTiles.h"
#include "tuner/video/CaptureSetupDlg.h"
#include "tuner/video/CaptureStatusDlg.h"
#include "tuner/video/EngineWindow.h"
#include "tuner/video/ScanRelay.h"
#include "tuner/video/TunerCommandReceiver.h"
#include "tuner/video/VideoResources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

constexpr int kMinWidth = 128;
constexpr int kMinHeight = 100;
constexpr UINT kCaptureTimer = 1;
// The graph's event notification (the engine asks the graph for it on the capture graph).
constexpr UINT kGraphNotify = WM_USER + 1;
// The free-space test of a time-limited capture, once a second as the progress dialog's.
constexpr UINT kCaptureWatch = 1;
constexpr UINT kCaptureWatchMs = 1000;
// Width of the sizing border: a press this close to an edge resizes instead of moving.
constexpr int kSizingBorder = 4;

QRect ToQRect(int x, int y, int w, int h) {
    return QRect(x, y, w, h);
}

QRect Source(const BezelTile& t) {
    return QRect(t.x, t.y, t.width, t.height);
}

// The edges of the sizing border under `pos` in a window of `size`; none inside it.
Qt::Edges SizingEdges(const QPoint& pos, const QSize& size) {
    Qt::Edges edges;
    if (pos.x() < kSizingBorder)
        edges |= Qt::LeftEdge;
    if (pos.x() >= size.width() - kSizingBorder)
        edges |= Qt::RightEdge;
    if (pos.y() < kSizingBorder)
        edges |= Qt::TopEdge;
    if (pos.y() >= size.height() - kSizingBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

// The resize cursor of the border at `edges`: corners diagonal, sides straight.
Qt::CursorShape SizingCursor(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical)
        return edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)
                   ? Qt::SizeFDiagCursor
                   : Qt::SizeBDiagCursor;
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// Counts a box or dialog of a command for as long as it is open.
class CommandLoop {
public:
    explicit CommandLoop(int& count) : m_count(count) { ++m_count; }
    ~CommandLoop() { --m_count; }
    CommandLoop(const CommandLoop&) = delete;
    CommandLoop& operator=(const CommandLoop&) = delete;

private:
    int& m_count;
};

} // namespace

CVideoWnd::CVideoWnd(EngineFactory makeEngine)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_makeEngine(std::move(makeEngine)) {
    // The class background: the highlight-text colour, seen only where nothing else paints.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::HighlightedText));
    setPalette(pal);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_captureWatch = new WindowTimers([this](UINT id) { OnCaptureWatch(id); }, this);
}

CVideoWnd::~CVideoWnd() {
    OnDestroy();
}

BOOL CVideoWnd::Create(const QString& title, const RECT& rect, QWidget* /*parent*/, UINT /*id*/) {
    setWindowTitle(title);
    setWindowIcon(QIcon(QPixmap::fromImage(videores::Bitmap(128))));
    setMinimumSize(kMinWidth, kMinHeight);
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    winId(); // the native window exists from here on, so its handle can be passed around
    m_receiver = std::make_unique<TunerCommandReceiver>(this);

    // The creation sequence.
    m_frameDC = videores::Bitmap(134).convertToFormat(QImage::Format_RGB32);
    m_engine = m_makeEngine(std::make_unique<EngineWindow>(this));
    m_engine->ReadProfile();
    m_engine->Start();
    LoadVideoSettings();
    LoadChannelSettings();
    PlaceVideo();
    return TRUE;
}

void CVideoWnd::SetOutsideRoute(std::function<bool(WPARAM code, LPARAM argument)> route) {
    if (m_receiver)
        m_receiver->SetRoute(std::move(route));
}

void CVideoWnd::CommandFromOutside(WPARAM code, LPARAM argument) {
    if (m_receiver)
        m_receiver->Deliver(code, argument);
}

void CVideoWnd::ScanFromOutside(std::unique_ptr<ScanReportTarget> target, int band) {
    // Queued behind the commands sent before it, as a scan's client message would be.
    auto* relay = new ScanRelay(this, std::move(target));
    QPointer<ScanRelay> guard = relay;
    QMetaObject::invokeMethod(
        this,
        [this, guard, band] {
            if (guard && (!m_engine || !m_engine->StartScan(guard->Handle(), band)))
                delete guard.data();
        },
        Qt::QueuedConnection);
}

bool CVideoWnd::CloseCaptureStatus() {
    if (!m_statusDlg)
        return false;
    m_statusDlg->reject();
    return true;
}

RECT CVideoWnd::PictureRect(int w, int h, bool maximised) {
    // RECT used as (left, top, width, height) here, the four numbers SetVideoPosition takes.
    if (maximised)
        return RECT{0, 0, w, h};
    return RECT{bezel::kMarginLeft, bezel::kMarginTop, w - bezel::kMarginLeft - bezel::kMarginRight,
                h - bezel::kMarginTop - bezel::kMarginBottom};
}

void CVideoWnd::SetVideoPosition(const RECT& r) {
    if (m_engine)
        m_engine->SetVideoPosition(r.left, r.top, r.right, r.bottom);
}

void CVideoWnd::PlaceVideo() {
    SetVideoPosition(PictureRect(width(), height(), isMaximized()));
}

// ---- Window messages -------------------------------------------------------------------------

bool CVideoWnd::event(QEvent* e) {
    if (e->type() == WindowMessageEvent::EventType()) {
        auto* msg = static_cast<WindowMessageEvent*>(e);
        msg->result = OnWindowMessage(msg->message, msg->wParam, msg->lParam);
        return true;
    }
    return QWidget::event(e);
}

LRESULT CVideoWnd::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TUNER_COMMAND:
        return OnTunerCommand(wParam, lParam);
    case WM_TIMER:
        OnTimer(static_cast<UINT>(wParam));
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_LBUTTONDBLCLK: // the panel's maximise key
        ToggleMaximised();
        break;
    case kGraphNotify:
        OnGraphNotify();
        break;
    default:
        break;
    }
    return 0;
}

// The report window named by a scan command (an X id) is the settings sheet's channel page, or
// a window of another program, whose reports go through a relay. The sender learns whether the
// scan started.
LRESULT CVideoWnd::StartScan(HWND target, int band) {
    if (WidgetFromHwnd(target) != nullptr || target == 0)
        return m_engine->StartScan(target, band) ? 1 : 0;
    auto* relay = new ScanRelay(this, target);
    if (m_engine->StartScan(relay->Handle(), band))
        return 1;
    delete relay;
    return 0;
}

LRESULT CVideoWnd::OnTunerCommand(WPARAM code, LPARAM argument) {
    // After the teardown no engine operation is called.
    if (!m_engine)
        return 0;
    const int arg = static_cast<int>(argument);
    switch (code) {
    case TC_CHANNEL_UP:
    case TC_CHANNEL_DOWN:
    case TC_SET_CHANNEL:
        m_engine->Tune(LOBYTE(static_cast<DWORD>(arg)));
        break;
    case TC_SELECT_SOURCE:
        m_engine->SetSource(arg);
        PlaceVideo();
        break;
    case TC_SELECT_ADJUSTMENT:
        m_adjustIndex = arg;
        break;
    case TC_ADJUSTMENT_DOWN:
    case TC_ADJUSTMENT_VALUE:
        SetAdjustment(m_adjustIndex, arg);
        break;
    case TC_SETTINGS:
        if (ModalCommandAllowed()) {
            const CommandLoop loop(m_commandLoops);
            OpenSettings();
        }
        break;
    case TC_ALWAYS_ON_TOP:
        m_alwaysOnTop = arg;
        SetTopmost(arg != 0);
        break;
    case TC_CAPTURE:
        if (ModalCommandAllowed()) {
            const CommandLoop loop(m_commandLoops);
            RunCapture();
        } else if (m_capture == CaptureRun::None) {
            // Answered as a cancelled settings dialog, so a panel that set its capture mark
            // clears it; a running capture keeps its mark until it ends.
            SendToPanel(TC_CAPTURE, 0);
        }
        break;
    case TC_SCAN_TV:
    case TC_SCAN_CATV:
        return StartScan(static_cast<HWND>(static_cast<DWORD>(arg)), code == TC_SCAN_TV ? 0 : 1);
    case TC_SET_BRIGHTNESS:
    case TC_SET_CONTRAST:
    case TC_SET_HUE:
    case TC_SET_SATURATION:
        SetAdjustment(static_cast<int>(code - TC_SET_BRIGHTNESS), arg);
        break;
    case TC_SCAN_STOP:
        m_engine->StopScan();
        break;
    case TC_EMPTY_NOTICE:
        // At most one notice at a time: further ones while it is open are dropped.
        if (ModalCommandAllowed()) {
            const CommandLoop loop(m_commandLoops);
            MessageBox(this, QString(), QCoreApplication::applicationName(), MB_OK);
        }
        break;
    case TC_GET_TUNING:
        return TuningAnswer(m_engine->Source(), m_engine->Channel());
    case TC_SOURCE_STATE:
        return m_engine->SourceState(arg);
    default:
        break; // 0..3, 6..8, 10..19, 25, 28..49 and above 59
    }
    return 0;
}

// A box or dialog runs its own event loop, in which further commands (from any program on the
// display) are carried out. Commands that would open one while a box or dialog of a command,
// or any other modal window, is open are not carried out, so commands never nest those loops:
// a flood of them leaves at most one open.
bool CVideoWnd::ModalCommandAllowed() const {
    return m_commandLoops == 0 && QApplication::activeModalWidget() == nullptr;
}

void CVideoWnd::SetAdjustment(int index, int value) {
    switch (index) {
    case 0:
        m_engine->SetBrightness(value);
        break;
    case 1:
        m_engine->SetContrast(value);
        break;
    case 2:
        m_engine->SetHue(value);
        break;
    case 3:
        m_engine->SetSaturation(value);
        break;
    default:
        break; // an index outside 0..3 changes nothing
    }
}

void CVideoWnd::SendToPanel(WPARAM code, LPARAM argument) {
    SendMessage(m_panelWnd, WM_TUNER_COMMAND, code, argument);
}

void CVideoWnd::SetTopmost(bool on) {
    // Through the native window, so the window stays mapped where it is (no move, no resize).
    winId();
    if (QWindow* w = windowHandle())
        w->setFlag(Qt::WindowStaysOnTopHint, on);
}

void CVideoWnd::OnTimer(UINT id) {
    if (id != kCaptureTimer || !m_engine || m_capture != CaptureRun::Limited)
        return;
    if (!m_engine->LimitReached())
        return;
    EndCapture(PictureRect(width(), height(), isMaximized()), CaptureEnd::Tell);
}

// ---- Capture and settings sequences ----------------------------------------------------------

void CVideoWnd::RunCapture() {
    CCaptureSetupDlg setup(this);
    if (setup.exec() != QDialog::Accepted || !m_engine || m_capture != CaptureRun::None) {
        SendToPanel(TC_CAPTURE, 0);
        return;
    }
    const bool limited = setup.m_useLimit != 0;
    const bool started = m_engine->StartCapture(QFile::encodeName(setup.m_fileName).constData(),
                                                limited, static_cast<int>(setup.m_limitSeconds));
    m_capturePicture = PictureRect(width(), height(), isMaximized());
    SetVideoPosition(m_capturePicture);
    if (!started) {
        // The engine has said why; no timer tick or progress dialog is coming to end it.
        SendToPanel(TC_CAPTURE, 0);
        return;
    }
    m_captureFile = setup.m_fileName;
    if (limited) {
        m_capture = CaptureRun::Limited; // timer 1, the free-space test or a failure ends it
        m_captureWatch->SetTimer(kCaptureWatch, kCaptureWatchMs);
        return;
    }

    m_capture = CaptureRun::Unlimited;
    CCaptureStatusDlg status(nullptr);
    m_statusDlg = &status;
    status.exec();
    m_statusDlg = nullptr;
    const bool exiting = status.ExitRequested();
    // Unless the window's teardown has ended it meanwhile.
    if (m_capture == CaptureRun::Unlimited)
        EndCapture(m_capturePicture, exiting ? CaptureEnd::Silently : CaptureEnd::Tell);
    if (exiting && m_requestExit)
        m_requestExit();
}

void CVideoWnd::EndCapture(const RECT& picture, CaptureEnd how) {
    if (m_capture == CaptureRun::None)
        return;
    m_capture = CaptureRun::None;
    m_captureWatch->KillTimer(kCaptureWatch);
    if (m_engine) {
        m_engine->StopCapture();
        SetVideoPosition(picture);
    }
    SendToPanel(TC_CAPTURE, 0);
    if (!m_engine || how == CaptureEnd::Silently)
        return;
    if (FAILED(m_engine->CaptureFailure()))
        m_engine->ShowCaptureFailure();
    else
        m_engine->ShowCaptureReport();
}

void CVideoWnd::OnGraphNotify() {
    if (!m_engine || !m_engine->ReadGraphEvents())
        return;
    // The capture's file takes no more. With the progress dialog open, closing it ends the
    // capture where the sequence waits for it.
    if (m_statusDlg)
        m_statusDlg->OnStop();
    else if (m_capture == CaptureRun::Limited)
        EndCapture(PictureRect(width(), height(), isMaximized()), CaptureEnd::Tell);
}

void CVideoWnd::OnCaptureWatch(UINT id) {
    if (id != kCaptureWatch || m_capture != CaptureRun::Limited)
        return;
    // As when the progress dialog closes itself: a stopped capture, with its report.
    if (CCaptureStatusDlg::DiskNearlyFull(m_captureFile))
        EndCapture(PictureRect(width(), height(), isMaximized()), CaptureEnd::Tell);
}

void CVideoWnd::OpenSettings() {
    // The sheet leaves the panel working, so its settings button can come again while the sheet
    // is open: the open sheet comes to the front instead of a second one.
    if (auto* open = findChild<CConfigSheet*>(QString(), Qt::FindDirectChildrenOnly)) {
        open->raise();
        open->activateWindow();
        return;
    }
    // The pages are made after the sheet so that they go first, once the sheet has closed.
    CConfigSheet sheet(videores::String(133), this, 0);
    CChannelSetup channelPage(this);
    CVideoSetup videoPage(this);
    CAudioSetup audioPage(m_mixerDevices ? *m_mixerDevices : MixerSystem::MachineDevices());
    sheet.AddPage(&channelPage);
    sheet.AddPage(&videoPage);
    sheet.AddPage(&audioPage);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    SaveVideoSettings();
    // A window manager raises this window together with its modal sheet, which can hide the
    // panel behind it; the panel stays usable while the sheet is open, so once the sheet is
    // active the panel comes back on top (without taking the focus).
    sheet.winId();
    QObject::connect(sheet.windowHandle(), &QWindow::activeChanged, &sheet,
                     [&sheet, panel = QPointer<QWidget>(WidgetFromHwnd(m_panelWnd))]() mutable {
                         if (!sheet.windowHandle()->isActive() || !panel)
                             return;
                         panel->raise();
                         panel = nullptr; // once
                     });
    const TvRegion* region = &tvoptions::ReadRegion();
    if (sheet.DoModal() != IDOK)
        return;
    // The channel page stores a region chosen there on OK; the engine puts it on the card and
    // tunes the channel again on the new plan before the panel reloads its registrations.
    if (m_engine && &tvoptions::ReadRegion() != region)
        m_engine->ApplyRegion();
    SendToPanel(TC_SETTINGS, 0);
    LoadVideoSettings();
}

// ---- Registry exchange -----------------------------------------------------------------------

void CVideoWnd::LoadVideoSettings() {
    if (!m_engine)
        return;
    const settings::SettingsKey key(settings::kVideoKey);
    for (int i = 0; i < 4; ++i)
        SetAdjustment(i, static_cast<int>(key.ReadNumber(settings::kPictureNames[i],
                                                         settings::kDefaultPicture)));
}

void CVideoWnd::SaveVideoSettings() {
    if (!m_engine)
        return;
    const int values[] = {m_engine->GetBrightness(), m_engine->GetContrast(), m_engine->GetHue(),
                          m_engine->GetSaturation()};
    const settings::SettingsKey key(settings::kVideoKey);
    for (int i = 0; i < 4; ++i)
        key.WriteNumber(settings::kPictureNames[i], LOBYTE(static_cast<DWORD>(values[i])));
}

void CVideoWnd::LoadChannelSettings() {
    if (!m_engine)
        return;
    const settings::SettingsKey key(settings::kChannelKey);
    int source = static_cast<int>(key.ReadNumber(settings::kSource, settings::kDefaultSource));
    // A stored source this card lacks (another card's, or none at all) starts on the card's
    // first input instead; the panel takes the input over from the engine.
    if (m_engine->SourceState(source) == kSourceMissing && m_engine->FirstSource() >= 0)
        source = m_engine->FirstSource();
    m_engine->SetSource(source);
    if (source == 0 || source == 1) {
        const DWORD channel =
            source == 0 ? key.ReadNumber(settings::kTVChannel, settings::kDefaultTVChannel)
                        : key.ReadNumber(settings::kCATVChannel, settings::kDefaultCATVChannel);
        m_engine->Tune(LOBYTE(channel));
    }
}

// ---- Teardown --------------------------------------------------------------------------------

void CVideoWnd::OnDestroy() {
    // The panel's exit action runs this while the window still exists; the final destruction
    // of the window does not repeat it.
    if (m_tornDown)
        return;
    m_tornDown = true;
    m_receiver.reset();
    // A capture still running ends first, its file finalised, without a box: the program is
    // ending. An open progress dialog closes; its sequence then finds the capture ended.
    if (m_statusDlg)
        m_statusDlg->OnStop();
    EndCapture(PictureRect(width(), height(), isMaximized()), CaptureEnd::Silently);
    if (!m_engine)
        return;
    SaveVideoSettings();
    m_engine->StopPreview();
    m_engine->WriteProfile();
    m_engine.reset();
}

void CVideoWnd::closeEvent(QCloseEvent* e) {
    // The window has no close command: the program ends only through the panel's exit action.
    if (e->spontaneous())
        e->ignore();
}

// ---- Painting and sizing ---------------------------------------------------------------------

void CVideoWnd::paintEvent(QPaintEvent*) {
    if (isMaximized())
        return; // the picture covers the client area
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.fillRect(rect(), QColor(bezel::kFillRed, bezel::kFillGreen, bezel::kFillBlue));
    if (m_frameDC.isNull())
        return;
    // Pixels are copied unchanged: stretched tiles are scaled without smoothing.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const struct {
        QRect dest;
        BezelTile tile;
    } steps[] = {
        {ToQRect(25, 0, w - 50, 20), bezel::kTop},
        {ToQRect(25, h - 20, w - 50, 20), bezel::kBottom},
        {ToQRect(0, 20, 24, h - 20), bezel::kLeft},
        {ToQRect(w - 25, 20, 25, h - 40), bezel::kRight},
        {ToQRect(0, 0, 25, 20), bezel::kTopLeft},
        {ToQRect(w - 25, 0, 25, 20), bezel::kTopRight},
        {ToQRect(0, h - 20, 25, 20), bezel::kBottomLeft},
        {ToQRect(w - 25, h - 20, 25, 20), bezel::kBottomRight},
    };
    for (const auto& s : steps)
        if (s.dest.width() > 0 && s.dest.height() > 0)
            p.drawImage(s.dest, m_frameDC, Source(s.tile));
}

void CVideoWnd::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    PlaceVideo();
    update();
}

void CVideoWnd::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Maximising may report the new state before (or without) a new size: the picture
    // rectangle and the bezel depend on the state as well.
    if (e->type() == QEvent::WindowStateChange) {
        if (isMaximized())
            unsetCursor(); // no sizing border
        PlaceVideo();
        update();
    }
}

// ---- Mouse and keys --------------------------------------------------------------------------

void CVideoWnd::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // Dragging anywhere moves the window, except when maximised; the outer few pixels are
        // the sizing border.
        // The window manager's move or resize starts with the first motion, not on the press:
        // started on the press, a quick click releases before the manager's grab and leaves it
        // moving the window (and taking the keys) until the next click.
        if (!isMaximized() && windowHandle()) {
            m_dragPending = true;
            m_dragEdges = SizingEdges(e->position().toPoint(), size());
        }
    } else if (e->button() == Qt::RightButton) {
        OnRightButtonDown();
    }
    QWidget::mousePressEvent(e);
}

void CVideoWnd::mouseMoveEvent(QMouseEvent* e) {
    // Over the sizing border the cursor shows which way it resizes; elsewhere (and while
    // maximised, when there is no border) it is the arrow.
    if (!(e->buttons() & Qt::LeftButton)) {
        const Qt::Edges edges =
            isMaximized() ? Qt::Edges() : SizingEdges(e->position().toPoint(), size());
        if (edges)
            setCursor(SizingCursor(edges));
        else
            unsetCursor();
    }
    if (m_dragPending && (e->buttons() & Qt::LeftButton) && windowHandle()) {
        m_dragPending = false;
        if (m_dragEdges)
            windowHandle()->startSystemResize(m_dragEdges);
        else
            windowHandle()->startSystemMove();
    }
    QWidget::mouseMoveEvent(e);
}

void CVideoWnd::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        m_dragPending = false;
    QWidget::mouseReleaseEvent(e);
}

void CVideoWnd::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        ToggleMaximised();
    QWidget::mouseDoubleClickEvent(e);
}

void CVideoWnd::ToggleMaximised() {
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void CVideoWnd::OnRightButtonDown() {
    if (m_alwaysOnTop) {
        if (MessageBox(this, videores::String(153), videores::String(152),
                       MB_YESNO | MB_ICONQUESTION) == IDYES) {
            m_alwaysOnTop = 0;
            SetTopmost(false);
            SendToPanel(TC_ALWAYS_ON_TOP, 0);
        }
    }
    // Whatever the answer: the panel comes back, restored and active.
    if (QWidget* panel = WidgetFromHwnd(m_panelWnd)) {
        panel->setWindowState(panel->windowState() & ~Qt::WindowMinimized);
        panel->show();
        panel->raise();
        panel->activateWindow();
    }
}

void CVideoWnd::keyPressEvent(QKeyEvent* e) {
    // Key presses go to the panel as the same key-down message (virtual key, repeat count and
    // key flags), sent synchronously; its key map decides what they mean. Releases are not
    // forwarded.
    if (const auto message = KeyDownMessage(*e))
        SendMessage(m_panelWnd, message->message, message->virtualKey, message->lParam);
    QWidget::keyPressEvent(e);
}
