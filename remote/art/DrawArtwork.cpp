// Draws the receiver's artwork: icon 128 (the tray icon) and bitmap 130 (the About picture,
// 350 x 100, 24 bits per pixel), into remote/resources. Run by hand after changing the
// drawing (target remote_artwork); the PNG files are committed.

#include "remote/art/RemoteDrawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

using remoteart::DrawBeam;
using remoteart::DrawRemote;
using remoteart::Icon;

QImage AboutPicture() {
    QImage image(350, 100, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 350, 100);
    sky.setColorAt(0, QColor(14, 28, 64));
    sky.setColorAt(1, QColor(20, 96, 112));
    p.fillRect(image.rect(), sky);
    DrawRemote(p, QRectF(22, 24, 30, 70));
    DrawBeam(p, QPointF(37, 26), 7, 3);
    p.setPen(QColor(240, 244, 250));
    QFont title("DejaVu Sans", 20, QFont::Bold);
    title.setPixelSize(26);
    p.setFont(title);
    p.drawText(QRectF(80, 14, 260, 36), Qt::AlignLeft | Qt::AlignVCenter, "Vondra Sigwake");
    QFont small("DejaVu Sans");
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(QColor(190, 214, 230));
    p.drawText(QRectF(82, 50, 260, 20), Qt::AlignLeft | Qt::AlignVCenter,
               "Vondra Tuner Remote Control");
    p.drawText(QRectF(82, 70, 260, 20), Qt::AlignLeft | Qt::AlignVCenter, "Version 1.0");
    return image;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QStringLiteral(REMOTE_RESOURCE_DIR);
    const bool ok =
        Icon().save(folder + "/icon128.png") && AboutPicture().save(folder + "/bitmap130.png");
    return ok ? 0 : 1;
}
