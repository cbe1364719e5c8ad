#pragma once

// The receiver's About box (dialog 100): a caption-less, borderless box whose only control, a
// picture filling the box, shows bitmap 130. Dragging with the left button moves it; a double
// click closes it as OK; Enter closes it as OK and Escape as Cancel, as any dialog.

#include <QDialog>
#include <QPixmap>
#include <QPoint>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* Picture() const { return m_picture; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void FitPicture();

    QPixmap m_bitmap; // bitmap 130 at its own size
    QLabel* m_picture = nullptr;
    bool m_dragging = false;
    QPoint m_grab; // where the box was grabbed, relative to its top left corner
};
