/*
 * Holds an integer position kept inside [lower, upper] and moves it one step at a time. Steps come
 * from two auto-repeating arrow buttons or from Up/Down keys caught by an event filter on a buddy
 * line edit. Each step path ends in Step, which clamps the value and emits PositionChanged.
 */
#include "tuner/video/UpDownCtrl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

UpDownCtrl::UpDownCtrl(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        // With no focus the buttons leave keyboard focus in the buddy edit, so its filtered
        // Up/Down keys keep working after a click.
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDownCtrl::SetBuddy(QLineEdit* buddy) {
    // The filter moves from the old buddy to the new one; passing null only detaches.
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy)
        m_buddy->installEventFilter(this);
}

void UpDownCtrl::SetRange(int lower, int upper) {
    // Swapped bounds are accepted: SetRange(10, 0) gives 0..10, and a position of 50 becomes 10.
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
    m_pos = std::clamp(m_pos, m_lower, m_upper);
}

void UpDownCtrl::SetPos(int pos) {
    m_pos = std::clamp(pos, m_lower, m_upper);
}

void UpDownCtrl::Step(int delta) {
    // Buttons and keys both pass through here, so a disabled control ignores both alike.
    if (!isEnabled())
        return;
    m_pos = std::clamp(m_pos + delta, m_lower, m_upper);
    emit PositionChanged(m_pos);
}

bool UpDownCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            // Returning true consumes the key, so the edit never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownCtrl::resizeEvent(QResizeEvent*) {
    // An odd height gives the extra pixel to the down button: height 21 makes 10 and 11.
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

void UpDownCtrl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        m_up->setEnabled(isEnabled());
        m_down->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}
