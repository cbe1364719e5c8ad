#include "tuner/video/AboutDlg.h"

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
constexpr const char* kProductLine = "VondraTuner for Win2000 버전 1.0";
constexpr const char* kSecondLine = "X11 데스크톱용 TV 수신 프로그램";

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("VondraTuner 정보"));
    setFont(dialogfont::Font());
    const DialogUnits du(font());
    setFixedSize(du.X(kWidth), du.Y(kHeight));

    // The picture fills its control's rectangle, inside a thin sunken edge.
    m_picture = new QLabel(this);
    m_picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_picture->setLineWidth(1);
    m_picture->setScaledContents(true);
    m_picture->setPixmap(QPixmap::fromImage(videores::Bitmap(kPictureId)));
    m_picture->setGeometry(du.Rect(8, 7, 160, 148));

    auto* product = new QLabel(QString::fromUtf8(kProductLine), this);
    product->move(du.X(34), du.Y(160));
    product->adjustSize();
    auto* second = new QLabel(QString::fromUtf8(kSecondLine), this);
    second->move(du.X(35), du.Y(174));
    second->adjustSize();

    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setDefault(true);
    ok->setGeometry(du.Rect(63, 187, 50, 28));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
