#pragma once

// The panel's sliding cover: a child window showing bitmap 133 over the digit keys and the
// less used buttons. While it is visible it takes the mouse over its rectangle, so the buttons
// beneath cannot be clicked (their keys still work); a double click hides it, which opens the
// cover. It never takes the keyboard focus. User-interface thread only.

#include "platform/base/Win32Types.h"

#include <QPixmap>
#include <QWidget>

class CCoverWnd : public QWidget {
public:
    CCoverWnd();

    // Creates the cover (hidden) as child `id` of `parent` at `rect`.
    virtual BOOL Create(const RECT& rect, QWidget* parent, UINT id);

    UINT Id() const { return m_id; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap m_face; // bitmap 133
    UINT m_id = 0;
};
