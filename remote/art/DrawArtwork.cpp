// Draws the receiver's artwork: icon 128 (the tray icon) and bitmap 130 (the About picture,
// 350 x 100, 24 bits per pixel), into remote/resources. Run by hand after changing the
// drawing (target remote_artwork); the PNG files are committed.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A hand-held remote with a power button and a few keys, inside `r`.
void DrawRemote(QPainter& p, const QRectF& r) {
    QLinearGradient body(r.topLeft(), r.topRight());
    body.setColorAt(0, QColor(70, 74, 84));
    body.setColorAt(1, QColor(28, 30, 36));
    p.setPen(QPen(QColor(12, 12, 16), r.width() / 16));
    p.setBrush(body);
    p.drawRoundedRect(r, r.width() / 4, r.width() / 4);
    const double k = r.width() / 10;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QPointF(r.center().x(), r.top() + 2.2 * k), 1.3 * k, 1.3 * k);
    p.setBrush(QColor(200, 205, 215));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 2; ++col) {
            const QPointF c(r.left() + (3.2 + 3.6 * col) * k, r.top() + (5.2 + 2.8 * row) * k);
            p.drawEllipse(c, 0.9 * k, 0.9 * k);
        }
    }
}

// Arcs of an infrared beam leaving the remote's top.
void DrawBeam(QPainter& p, const QPointF& from, double size, int arcs) {
    for (int i = 1; i <= arcs; ++i) {
        const double radius = size * i;
        p.setPen(QPen(QColor(255, 120, 60, 230 - 50 * i), size / 2.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(from.x() - radius, from.y() - radius, 2 * radius, 2 * radius), 50 * 16,
                  80 * 16);
    }
}

QImage Icon() {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawRemote(p, QRectF(9, 11, 14, 20));
    DrawBeam(p, QPointF(16, 12), 3.2, 3);
    return image;
}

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
