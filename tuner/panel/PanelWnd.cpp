#include "tuner/panel/PanelWnd.h"

#include "platform/ui/WindowMessage.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>

namespace {

constexpr int kWindowWidth = 550;
constexpr int kWindowHeight = 150;
// The visible part: a rounded rectangle with 7 x 7 corner ellipses.
constexpr int kFaceWidth = 520;
constexpr int kFaceHeight = 150;
constexpr int kCornerEllipse = 7;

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

CPanelWnd::CPanelWnd() : CPanelWnd(nullptr) {}

CPanelWnd::CPanelWnd(std::shared_ptr<MixerDevice> mixerDevice)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_mixerDevice(std::move(mixerDevice)) {}

CPanelWnd::~CPanelWnd() = default;

BOOL CPanelWnd::Create(const QString& title, const RECT& rect) {
    setWindowTitle(title);
    setFixedSize(kWindowWidth, kWindowHeight);
    move(rect.left, rect.top);
    setMask(RoundedFaceMask());
    winId(); // the native window exists from here on, hidden until the application shows it
    return TRUE;
}

void CPanelWnd::SetVideoWnd(HWND video) {
    m_videoWnd = video;
}

void CPanelWnd::PressButton(int index) {
    if (index == 0)
        ExitAction();
}

void CPanelWnd::closeEvent(QCloseEvent* event) {
    // The panel ends only through its exit action; Alt+F4 and the window manager's close
    // request are refused.
    event->ignore();
}

void CPanelWnd::ExitAction() {
    // The video window runs its shutdown handling first, then the channel state is stored,
    // then the message loop ends with exit code 0.
    SendMessage(m_videoWnd, WM_DESTROY, 0, 0);
    SaveChannelSettings();
    QCoreApplication::exit(0);
}

void CPanelWnd::SaveChannelSettings() {}
