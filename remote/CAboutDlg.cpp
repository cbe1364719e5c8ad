#include "remote/CAboutDlg.h"

#include "platform/ui/DialogUnits.h"
#include "remote/RemoteArtwork.h"
#include "remote/RemoteResources.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    QFont font("MS Sans Serif");
    font.setPointSize(8);
    setFont(font);
    const DialogUnits units(font);
    setFixedSize(units.X(kAboutWidthDlu), units.Y(kAboutHeightDlu));
    LoadRemoteArtwork();
    m_bitmap = QPixmap(QStringLiteral(":/remote/bitmap130.png"));
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    FitPicture();
    // Presses go to the box itself, which moves with the mouse.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CAboutDlg::FitPicture() {
    // The box's size follows its font, 200 x 64 dialog units: with an average character of
    // 6 pixels it is 300 pixels wide, narrower than the 350 x 100 bitmap. The picture fills
    // the box and shows the whole bitmap, scaled to fit in its own proportions, centred.
    m_picture->setGeometry(rect());
    m_picture->setPixmap(m_bitmap.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CAboutDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitPicture();
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    // The box has no button to be the default one, which is what Enter presses in a dialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void CAboutDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_grab);
    QDialog::mouseMoveEvent(event);
}

void CAboutDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void CAboutDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        accept();
    QDialog::mouseDoubleClickEvent(event);
}
