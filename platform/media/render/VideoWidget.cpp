#include "platform/media/render/VideoWidget.h"

#include "platform/media/render/FrameMailbox.h"
#include "platform/ui/WindowMessage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

VideoWidget::VideoWidget(QWidget* parent, const FrameMailbox* frames)
    : QWidget(parent), m_frames(frames) {
    setFocusPolicy(Qt::NoFocus);
    // The sink's X window needs a native window to sit in; painted frames need none.
    if (!m_frames)
        setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void VideoWidget::SetDrain(HWND owner, HWND drain) {
    m_drain = drain;
    const bool through = drain != 0 && drain == owner;
    // The attribute keeps Qt's own search for the widget under the pointer off the picture, but
    // the X server hands a press to the deepest window under the pointer that takes input, and
    // that is this widget's native window (the overlay window inside it selects none). Only an
    // empty input region lets the press reach the owner's window: Qt gives a native window one
    // for Qt::WindowTransparentForInput. Qt turns the attribute into that flag only when it makes
    // or reparents the widget, so a drain set later needs the flag here, on the widget for a
    // native window made from now on and on the window that exists now.
    setAttribute(Qt::WA_TransparentForMouseEvents, through);
    if (testAttribute(Qt::WA_NativeWindow)) {
        setWindowFlag(Qt::WindowTransparentForInput, through);
        if (QWindow* window = windowHandle())
            window->setFlag(Qt::WindowTransparentForInput, through);
    }
    setMouseTracking(drain != 0 && drain != owner);
}

void VideoWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Shares the frame's buffer, kept mapped until the paint is over, whatever arrives meanwhile.
    const QImage frame = m_frames ? m_frames->Latest() : QImage();
    if (frame.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), frame);
}

void VideoWidget::Forward(UINT message, QMouseEvent* event) {
    if (!m_drain)
        return;
    const QPoint p = event->position().toPoint();
    const LPARAM lParam = (static_cast<LPARAM>(p.y() & 0xFFFF) << 16) | (p.x() & 0xFFFF);
    WPARAM keys = 0;
    if (event->buttons() & Qt::LeftButton)
        keys |= 0x0001; // MK_LBUTTON
    if (event->buttons() & Qt::RightButton)
        keys |= 0x0002; // MK_RBUTTON
    if (QWidget* target = WidgetFromHwnd(m_drain))
        PostMessage(target, message, keys, lParam);
}

void VideoWidget::mousePressEvent(QMouseEvent* event) {
    Forward(event->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, event);
}

void VideoWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Forward(WM_LBUTTONUP, event);
}

void VideoWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Forward(WM_LBUTTONDBLCLK, event);
}

void VideoWidget::mouseMoveEvent(QMouseEvent* event) {
    Forward(WM_MOUSEMOVE, event);
}
