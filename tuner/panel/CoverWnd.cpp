/*
 * Creates the cover hidden as a child at the given rectangle and paints bitmap 133, or a fill in
 * the button colour when the bitmap did not load. It accepts every mouse event, so nothing beneath
 * it is clicked, and only a left double click hides it.
 */
#include "tuner/panel/CoverWnd.h"

#include "tuner/panel/PanelLayout.h"
#include "tuner/panel/PanelResources.h"

#include <QMouseEvent>
#include <QPainter>

CCoverWnd::CCoverWnd() : QWidget(nullptr) {
    setFocusPolicy(Qt::NoFocus);
    // With opaque painting, Qt does not clear the background first, so paintEvent must paint every
    // pixel the cover shows.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BOOL CCoverWnd::Create(const RECT& rect, QWidget* parent, UINT id) {
    setParent(parent);
    setObjectName(QStringLiteral("COVER"));
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_id = id;
    m_face = PanelBitmap(panel::kCoverBitmap);
    hide();
    return TRUE;
}

void CCoverWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_face.isNull())
        p.fillRect(rect(), palette().button());
    else
        p.drawPixmap(0, 0, m_face);
}

// The cover keeps every mouse event to itself: nothing beneath it can be pressed.
void CCoverWnd::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void CCoverWnd::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void CCoverWnd::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void CCoverWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        hide();
    event->accept();
}
