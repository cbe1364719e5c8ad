#include "platform/media/render/VideoWidget.h"

#include "platform/ui/WindowMessage.h"

#include <QMouseEvent>
#include <QPainter>

VideoWidget::VideoWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void VideoWidget::SetDrain(HWND owner, HWND drain) {
    m_drain = drain;
    setAttribute(Qt::WA_TransparentForMouseEvents, drain != 0 && drain == owner);
    setMouseTracking(drain != 0 && drain != owner);
}

void VideoWidget::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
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
