#include "tuner/video/AboutDlg.h"

#include "common/TextNumbers.h"
#include "platform/ui/DialogUnits.h"
#include "tuner/video/DialogFont.h"
#include "tuner/video/VideoResources.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

constexpr int kWidth = 176;
constexpr int kHeight = 222;
constexpr int kPictureId = 140;

// The dialog's texts by the dialog rule (controls in creation order: the picture, the product
// line, the second line, 1 OK).
constexpr UINT kDialog = textnum::kAboutDialog;
QString ControlText(int id, int creationIndex) {
    return videores::String(static_cast<int>(textnum::DialogControl(kDialog, id, creationIndex)));
}

} // namespace

CAboutDlg::CAboutDlg() : QDialog(nullptr) {
    setWindowTitle(videores::String(static_cast<int>(textnum::DialogCaption(kDialog))));
    setFont(dialogfont::Font());
    const DialogUnits du(font());
    setFixedSize(du.X(kWidth), du.Y(kHeight));

    // The picture control keeps its rectangle, inside a thin sunken edge. The rectangle's
    // proportions follow the dialog font (160 x 148 dialog units is taller than wide with most
    // faces), so the 320 x 240 bitmap is scaled to fit it in its own proportions, centred.
    m_picture = new QLabel(this);
    m_picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_picture->setLineWidth(1);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setGeometry(du.Rect(8, 7, 160, 148));
    const QPixmap bitmap = QPixmap::fromImage(videores::Bitmap(kPictureId));
    m_picture->setPixmap(bitmap.scaled(m_picture->contentsRect().size(), Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation));

    auto* product = new QLabel(ControlText(-1, 1), this);
    product->move(du.X(34), du.Y(160));
    product->adjustSize();
    auto* second = new QLabel(ControlText(-1, 2), this);
    second->move(du.X(35), du.Y(174));
    second->adjustSize();

    auto* ok = new QPushButton(ControlText(1, 3), this);
    ok->setDefault(true);
    ok->setGeometry(du.Rect(63, 187, 50, 28));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
