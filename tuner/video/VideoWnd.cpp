#include "tuner/video/VideoWnd.h"

#include "platform/ui/WindowMessage.h"

#include <QCloseEvent>

namespace {

constexpr int kMinWidth = 128;
constexpr int kMinHeight = 100;

} // namespace

CVideoWnd::CVideoWnd() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

CVideoWnd::~CVideoWnd() {
    OnDestroy();
}

BOOL CVideoWnd::Create(const QString& title, const RECT& rect, QWidget* /*parent*/, UINT /*id*/) {
    setWindowTitle(title);
    setMinimumSize(kMinWidth, kMinHeight);
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    winId(); // the native window exists from here on, so its handle can be passed around
    return TRUE;
}

bool CVideoWnd::event(QEvent* e) {
    if (e->type() == WindowMessageEvent::EventType()) {
        auto* msg = static_cast<WindowMessageEvent*>(e);
        if (msg->message == WM_DESTROY)
            OnDestroy();
        return true;
    }
    return QWidget::event(e);
}

void CVideoWnd::closeEvent(QCloseEvent* e) {
    // The window has no close command: the program ends only through the panel's exit action.
    if (e->spontaneous())
        e->ignore();
}

void CVideoWnd::OnDestroy() {
    if (m_tornDown)
        return;
    m_tornDown = true;
}
