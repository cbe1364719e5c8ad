#include "tuner/panel/PanelWnd.h"

#include "common/TunerCommand.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/KeyEvents.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowTimers.h"
#include "tuner/panel/CoverWnd.h"
#include "tuner/panel/KeyMap.h"
#include "tuner/panel/PanelLayout.h"
#include "tuner/panel/PanelResources.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

using namespace panel;

namespace {

constexpr UINT kDigitTimer = 100;
// How long a key shows its button pressed.
constexpr int kKeyFeedbackMs = 50;

QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QBitmap RoundedFaceMask() {
    QBitmap mask(kWindowWidth, kWindowHeight);
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    p.drawRoundedRect(QRectF(0, 0, kFaceWidth, kFaceHeight), kCornerEllipse / 2.0,
                      kCornerEllipse / 2.0);
    return mask;
}

} // namespace

CPanelWnd::CPanelWnd(std::shared_ptr<MixerDevice> mixerDevice)
    : CPanelWnd(std::vector<std::shared_ptr<MixerDevice>>{std::move(mixerDevice)}) {}

CPanelWnd::CPanelWnd(std::vector<std::shared_ptr<MixerDevice>> mixerDevices)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_mixer(std::move(mixerDevices)),
      m_showAbout([](QWidget*) {}) {
    setAttribute(Qt::WA_OpaquePaintEvent); // display updates never erase the face
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_timers = new WindowTimers([this](UINT id) { OnTimer(id); }, this);
    m_feedbackTimer = new QTimer(this);
    m_feedbackTimer->setSingleShot(true);
    m_feedbackTimer->setInterval(kKeyFeedbackMs);
    connect(m_feedbackTimer, &QTimer::timeout, this, [this] { EndKeyFeedback(); });
    m_storeTimer = new QTimer(this);
    m_storeTimer->setSingleShot(true);
    m_storeTimer->setInterval(0);
    connect(m_storeTimer, &QTimer::timeout, this, [this] { StoreChannelChanges(); });
}

CPanelWnd::~CPanelWnd() {
    QToolTip::hideText();
    m_timers->KillTimer(kDigitTimer);
}

BOOL CPanelWnd::Create(const QString& title, const RECT& rect) {
    setWindowTitle(title);
    setFixedSize(kWindowWidth, kWindowHeight);
    move(rect.left, rect.top);
    winId(); // the native window exists from here on, hidden until the application shows it

    LoadSkin();
    m_cover = new CCoverWnd;
    m_cover->Create(kCoverRect, this, kCoverId);
    m_cover->show();
    m_cover->installEventFilter(this); // the cover's tooltips are the panel's
    setMask(RoundedFaceMask());
    LoadChannelSettings();
    LoadVideoSettings();
    LoadAudioSettings();
    m_mixer.SetMute(3, 0); // the line-in carries the TV sound: never left muted
    return TRUE;
}

void CPanelWnd::LoadSkin() {
    m_faceUp = PanelBitmap(kFaceUpBitmap);
    m_faceDown = PanelBitmap(kFaceDownBitmap);
    m_glyphs = PanelBitmap(kGlyphBitmap);
}

void CPanelWnd::SetVideoWnd(HWND video) {
    m_videoWnd = video;
    // The input the video window started on: the stored one, or the card's first when the card
    // lacks the stored one.
    const Tuning tuning = TuningOf(SendMessage(m_videoWnd, WM_TUNER_COMMAND, TC_GET_TUNING, 0));
    if (tuning.known && tuning.input != m_source && tuning.input >= 0 && tuning.input <= 3) {
        m_source = tuning.input;
        InvalidateDisplay();
    }
}

bool CPanelWnd::DigitTimerRunning() const {
    return m_timers->IsActive(kDigitTimer);
}

int CPanelWnd::HitTest(QPoint point) const {
    for (int i = 0; i < kButtonCount; ++i) {
        const RECT& r = kButtonRects[i];
        if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top &&
            point.y() < r.bottom)
            return i;
    }
    return -1;
}

int CPanelWnd::ButtonFromKey(WORD virtualKey) {
    if (virtualKey == VK_MULTIPLY) {
        SendMessage(m_videoWnd, WM_LBUTTONDBLCLK, 0, 0);
        return -1;
    }
    return ButtonOfKey(virtualKey);
}

void CPanelWnd::DrawButton(bool up) {
    if (m_activeButton < 0 || m_activeButton >= kButtonCount)
        return;
    m_shownPressed = up ? 0 : 1;
    // Painted at once and only the button's rectangle; paintEvent takes that rectangle from
    // the pressed face while m_shownPressed is set.
    repaint(ToQRect(kButtonRects[m_activeButton]));
}

void CPanelWnd::InvalidateDisplay() {
    update(ToQRect(kDisplayRect));
}

void CPanelWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_faceUp.isNull())
        p.fillRect(rect(), palette().button());
    else
        p.drawPixmap(0, 0, m_faceUp);
    PaintDisplay(p);
    if (m_shownPressed && m_activeButton >= 0 && m_activeButton < kButtonCount &&
        !m_faceDown.isNull()) {
        const QRect r = ToQRect(kButtonRects[m_activeButton]);
        p.drawPixmap(r.topLeft(), m_faceDown, r);
    }
}

void CPanelWnd::PaintDisplay(QPainter& p) const {
    if (m_glyphs.isNull())
        return;
    auto copy = [&](POINT at, int sx, int sy, int w, int h) {
        if (w > 0)
            p.drawPixmap(QPoint(at.x, at.y), m_glyphs, QRect(sx, sy, w, h));
    };
    const bool tuner = m_source == 0 || m_source == 1;
    if (m_source >= 0 && m_source <= 3)
        copy({kInputLabelAt.x, kInputLabelAt.y + kLabelPitch * m_source}, 0,
             kInputLabelY + kLabelPitch * m_source, kInputLabelWidth, kLabelHeight);
    copy(kTunerMarkAt, tuner ? 0 : kTunerMarkUnlitX, kTunerMarkY, kMarkWidth, kLabelHeight);
    copy(kVolumeBarAt, 0, kVolumeBarY, std::clamp(m_volume / 2, 0, 10) * kVolumeStepWidth,
         kVolumeBarHeight);
    if (m_muted == 0)
        copy(kSpeakerMarkAt, 0, kSpeakerMarkY, kSpeakerMarkWidth, kLabelHeight);
    if (m_alwaysOnTop != 0)
        copy(kOnTopMarkAt, 0, kOnTopMarkY, kMarkWidth, kLabelHeight);
    if (m_capturing != 0)
        copy(kCaptureMarkAt, 0, kCaptureMarkY, kMarkWidth, kLabelHeight);
    if (m_adjustIndex >= 0 && m_adjustIndex <= 3)
        copy(kAdjustmentNameAt, kAdjustmentNamePitch * m_adjustIndex, kAdjustmentNameY, kMarkWidth,
             kLabelHeight);
    if (!tuner)
        return;
    const int channel = m_source == 0 ? m_tvChannel : m_catvChannel;
    int glyph[3] = {(channel / 100) % 10, (channel / 10) % 10, channel % 10};
    if (glyph[0] == 0) {
        glyph[0] = kUnlitDigit;
        if (glyph[1] == 0)
            glyph[1] = kUnlitDigit;
    }
    for (int i = 0; i < 3; ++i)
        copy({kChannelDigitX[i], kChannelDigitY}, kDigitPitch * glyph[i], 0, kDigitWidth,
             kDigitHeight);
}

// Mouse: the panel does not grab the mouse; a press shows the button pressed, moving off and
// back toggles the feedback, and releasing on the pressed button runs it.
void CPanelWnd::mousePressEvent(QMouseEvent* event) {
    QToolTip::hideText();
    EndKeyFeedback();
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = HitTest(event->position().toPoint());
    if (hit == -1 && m_shownPressed == 0) {
        // The face away from the buttons is the panel's caption: it drags the window. The
        // window manager's move starts only once the mouse moves with the button held: started
        // on the press, a quick click would release before the manager's grab and leave it
        // moving the window (and eating keys) until the next click.
        m_dragPending = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        return;
    }
    m_activeButton = hit;
    if (m_activeButton == -1)
        m_shownPressed = 0;
    else
        DrawButton(false);
}

void CPanelWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_dragPending) {
        m_dragPending = false;
        if (windowHandle() == nullptr || !windowHandle()->startSystemMove())
            m_dragging = true;
    }
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    const int hit = HitTest(event->position().toPoint());
    if (hit != m_activeButton && m_shownPressed == 1)
        DrawButton(true);
    else if (hit == m_activeButton && m_shownPressed == 0 && m_activeButton != -1)
        DrawButton(false);
}

void CPanelWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_dragPending = false;
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    if (m_activeButton != -1 && m_shownPressed) {
        DrawButton(true);
        PressButton(m_activeButton);
    }
}

// The second press of a double click is no button press: a double click acts once. Where
// the toolkit delivered that press before the double click, the double click takes it back.
void CPanelWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_shownPressed)
        DrawButton(true);
    event->accept();
}

void CPanelWnd::keyPressEvent(QKeyEvent* event) {
    const auto message = KeyDownMessage(*event);
    if (!message)
        return;
    if (message->message == WM_SYSKEYDOWN) {
        // Alt+F4 cannot close the panel.
        if (message->virtualKey != VK_F4)
            OnSysKeyDown(static_cast<WORD>(message->virtualKey));
        return;
    }
    OnKeyDown(static_cast<WORD>(message->virtualKey), message->lParam);
}

void CPanelWnd::OnKeyDown(WORD virtualKey, LPARAM lParam) {
    // A key-down without scan code and key-state bits was made up inside some program, not
    // typed: it is not taken.
    if (HIWORD(static_cast<DWORD>(lParam)) == 0)
        return;
    EndKeyFeedback();
    m_activeButton = ButtonFromKey(virtualKey);
    if (m_activeButton != -1 &&
        (m_cover == nullptr || m_cover->isHidden() || m_activeButton <= kLogo)) {
        // The press is shown first and drawn up again by a timer: the key's action follows at
        // once, and the keys of a fast stream (the remote's) are never held up by a wait.
        DrawButton(false);
        m_feedbackButton = m_activeButton;
        m_feedbackTimer->start();
    }
    PressButton(m_activeButton);
}

void CPanelWnd::EndKeyFeedback() {
    m_feedbackTimer->stop();
    const int button = m_feedbackButton;
    m_feedbackButton = -1;
    // Unless the mouse has taken the button over meanwhile.
    if (button != -1 && button == m_activeButton && m_shownPressed)
        DrawButton(true);
}

void CPanelWnd::OnSysKeyDown(WORD virtualKey) {
    // Alt with keypad plus: the exit key (the remote's power key while the tuner runs).
    if (virtualKey == VK_ADD)
        ExitAction();
}

void CPanelWnd::closeEvent(QCloseEvent* event) {
    // The panel ends only through its exit action; Alt+F4 and the window manager's close
    // request are refused.
    event->ignore();
}

bool CPanelWnd::event(QEvent* event) {
    if (event->type() == WindowMessageEvent::EventType()) {
        auto* m = static_cast<WindowMessageEvent*>(event);
        switch (m->message) {
        case WM_TUNER_COMMAND:
            OnTunerCommand(m->wParam, m->lParam);
            break;
        case WM_KEYDOWN:
            OnKeyDown(static_cast<WORD>(m->wParam), m->lParam);
            break;
        case WM_SYSKEYDOWN:
            if (m->wParam != VK_F4)
                OnSysKeyDown(static_cast<WORD>(m->wParam));
            break;
        case MM_MIXM_CONTROL_CHANGE:
            OnMixerChange();
            break;
        default:
            break;
        }
        m->result = 0;
        return true;
    }
    if (event->type() == QEvent::ToolTip)
        return ShowToolTip(this, static_cast<QHelpEvent*>(event));
    return QWidget::event(event);
}

bool CPanelWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_cover) {
        if (event->type() == QEvent::ToolTip)
            return ShowToolTip(watched, static_cast<QHelpEvent*>(event));
        if (event->type() == QEvent::MouseButtonPress)
            QToolTip::hideText();
    }
    return QWidget::eventFilter(watched, event);
}

// Over a button the tooltip shows that button's text; over no button it hides.
bool CPanelWnd::ShowToolTip(QObject* watched, QHelpEvent* help) {
    const QPoint at = mapFromGlobal(help->globalPos());
    const int hit = HitTest(at);
    if (hit == -1) {
        QToolTip::hideText();
        return true;
    }
    auto* widget = static_cast<QWidget*>(watched);
    const QRect area = ToQRect(kButtonRects[hit]).translated(widget->mapFrom(this, QPoint(0, 0)));
    QToolTip::showText(help->globalPos(), PanelString(kFirstTooltipString + hit), widget, area);
    return true;
}

void CPanelWnd::OnTimer(UINT id) {
    if (id == kDigitTimer) {
        m_timers->KillTimer(kDigitTimer);
        if (m_source == 0) {
            if (m_tvChannel < 2)
                m_tvChannel = m_savedChannel;
            SendTunerCommand(TC_SET_CHANNEL, m_tvChannel);
        } else if (m_source == 1) {
            if (m_catvChannel < 1)
                m_catvChannel = m_savedChannel;
            SendTunerCommand(TC_SET_CHANNEL, m_catvChannel);
        }
        m_digitState = 0;
        m_storeTimer->start();
    }
    InvalidateDisplay();
}

void CPanelWnd::OnTunerCommand(WPARAM code, LPARAM) {
    switch (code) {
    case TC_SETTINGS:
        LoadChannelSettings();
        LoadAudioSettings();
        LoadVideoSettings();
        break;
    case TC_ALWAYS_ON_TOP:
        m_alwaysOnTop = 0;
        update();
        break;
    case TC_CAPTURE:
        m_capturing = 0;
        update();
        break;
    default:
        break;
    }
}

void CPanelWnd::OnMixerChange() {
    m_volume = m_mixer.GetVolume(LineSelector());
    m_muted = m_mixer.GetMute(LineSelector()) ? 1 : 0;
    InvalidateDisplay();
}

void CPanelWnd::SendTunerCommand(WPARAM code, LPARAM argument) {
    SendMessage(m_videoWnd, WM_TUNER_COMMAND, code, argument);
}

int CPanelWnd::LineSelector() const {
    return m_audioSelection != 0 ? 3 : -1;
}
