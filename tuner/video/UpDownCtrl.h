#pragma once

// An up-down control: two arrow buttons holding a position within a range. Attached to a
// buddy edit it sits at the edit's right and takes the Up and Down keys pressed in it, but it
// never writes the edit's text: its owner decides what the edit shows. Positions stop at the
// ends of the range.

#include <QWidget>

class QLineEdit;
class QToolButton;

class UpDownCtrl : public QWidget {
    Q_OBJECT
public:
    explicit UpDownCtrl(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy);
    void SetRange(int lower, int upper);
    // Clamped into the range.
    void SetPos(int pos);
    int Pos() const { return m_pos; }
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }

    // One step as the arrow buttons and keys take it: +1 up, -1 down.
    void Step(int delta);

signals:
    // After every step (also one that stayed at an end of the range): the new position.
    void PositionChanged(int pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
    QLineEdit* m_buddy = nullptr;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};
