#pragma once

// The receiver's icon as a drawing: a hand-held remote sending an infrared beam, drawn at any
// size, so the tray icon and the desktop's icons of every size come from one picture.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace remoteart {

// A hand-held remote with a power button and a few keys, inside `r`.
inline void DrawRemote(QPainter& p, const QRectF& r) {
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
inline void DrawBeam(QPainter& p, const QPointF& from, double size, int arcs) {
    for (int i = 1; i <= arcs; ++i) {
        const double radius = size * i;
        p.setPen(QPen(QColor(255, 120, 60, 230 - 50 * i), size / 2.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(from.x() - radius, from.y() - radius, 2 * radius, 2 * radius), 50 * 16,
                  80 * 16);
    }
}

// The icon, `size` pixels square; laid out on a 32-pixel grid and scaled.
inline QImage Icon(int size = 32) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    DrawRemote(p, QRectF(9, 11, 14, 20));
    DrawBeam(p, QPointF(16, 12), 3.2, 3);
    return image;
}

} // namespace remoteart
