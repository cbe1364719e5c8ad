// Draws the video window's artwork: the frame bitmap 134 (a 78 x 72 grid of bezel tiles whose
// positions the window relies on) and the About picture 140 (320 x 240).
// Usage: draw_DrawVideoArt [output folder]   (default: the current folder)
//
// The edge tiles change only across the direction they are stretched in, so a stretched edge
// looks the same at any window size.

#include "tuner/video/BezelTiles.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>

namespace {

const QColor kFill(bezel::kFillRed, bezel::kFillGreen, bezel::kFillBlue);
const QColor kGridLine(40, 48, 36);

// Width of the metal rim seen outside the picture on each side.
constexpr int kRimTop = 16;
constexpr int kRimBottom = 14;
constexpr int kRimSide = 7;

// The rim's colour at `d` pixels from the outer edge of a rim `depth` pixels deep: a bevel
// light at the outside, darker toward the picture, with a dark line where it meets it.
QColor Rim(int d, int depth) {
    if (d >= depth)
        return kFill;
    if (d == depth - 1)
        return QColor(52, 62, 46);
    if (d == 0)
        return QColor(28, 34, 26);
    const double t = static_cast<double>(d - 1) / std::max(1, depth - 2);
    const int r = static_cast<int>(196 - 96 * t);
    const int g = static_cast<int>(206 - 90 * t);
    const int b = static_cast<int>(186 - 100 * t);
    return QColor(r, g, b);
}

// The darker of two rim colours, for corners where the two rims meet.
QColor Darker(const QColor& a, const QColor& b) {
    return a.lightness() <= b.lightness() ? a : b;
}

void DrawTile(QImage& img, const BezelTile& t, QColor (*pixel)(int x, int y, int w, int h)) {
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            img.setPixelColor(t.x + x, t.y + y, pixel(x, y, t.width, t.height));
}

QColor TopEdge(int, int y, int, int) {
    return Rim(y, kRimTop);
}
QColor BottomEdge(int, int y, int, int h) {
    return Rim(h - 1 - y, kRimBottom);
}
QColor LeftEdge(int x, int, int, int) {
    return Rim(x, kRimSide);
}
QColor RightEdge(int x, int, int w, int) {
    return Rim(w - 1 - x, kRimSide);
}

QColor TopLeft(int x, int y, int, int) {
    if (x < kRimSide + 1 || y < kRimTop)
        return Darker(Rim(y, kRimTop), Rim(x, kRimSide));
    return kFill;
}
QColor TopRight(int x, int y, int w, int h) {
    // A small green lamp on the top right of the rim.
    const int dx = x - 13, dy = y - 8;
    if (dx * dx + dy * dy <= 9)
        return dx * dx + dy * dy <= 2 ? QColor(170, 255, 140) : QColor(60, 170, 60);
    return TopLeft(w - 1 - x, y, w, h);
}
QColor BottomLeft(int x, int y, int, int h) {
    const int up = h - 1 - y;
    if (x < kRimSide + 1 || up < kRimBottom)
        return Darker(Rim(up, kRimBottom), Rim(x, kRimSide));
    return kFill;
}
QColor BottomRight(int x, int y, int w, int h) {
    return BottomLeft(w - 1 - x, y, w, h);
}

QImage DrawFrame() {
    QImage img(bezel::kBitmapWidth, bezel::kBitmapHeight, QImage::Format_RGB888);
    img.fill(kGridLine);
    DrawTile(img, bezel::kTopLeft, TopLeft);
    DrawTile(img, bezel::kTop, TopEdge);
    DrawTile(img, bezel::kTopRight, TopRight);
    DrawTile(img, bezel::kLeft, LeftEdge);
    DrawTile(img, bezel::kRight, RightEdge);
    DrawTile(img, bezel::kBottomLeft, BottomLeft);
    DrawTile(img, bezel::kBottom, BottomEdge);
    DrawTile(img, bezel::kBottomRight, BottomRight);
    return img;
}

QImage DrawAbout() {
    QImage img(320, 240, QImage::Format_RGB888);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(32, 44, 30));
    sky.setColorAt(1, QColor(96, 120, 82));
    p.fillRect(img.rect(), sky);

    // A television set with its antenna, the screen in the bezel's fill colour.
    p.setPen(QPen(QColor(210, 220, 200), 3));
    p.drawLine(160, 62, 128, 22);
    p.drawLine(160, 62, 196, 18);
    QPainterPath body;
    body.addRoundedRect(70, 60, 180, 124, 14, 14);
    p.fillPath(body, QColor(60, 70, 54));
    p.setPen(QPen(QColor(196, 206, 186), 2));
    p.drawPath(body);
    QPainterPath screen;
    screen.addRoundedRect(84, 72, 132, 98, 10, 10);
    p.fillPath(screen, kFill);
    p.setBrush(QColor(60, 170, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(233, 90), 5, 5);
    p.setBrush(QColor(150, 160, 140));
    p.drawEllipse(QPoint(233, 118), 7, 7);
    p.drawEllipse(QPoint(233, 146), 7, 7);

    QFont font(QStringLiteral("Sans"), 20, QFont::Bold);
    p.setFont(font);
    p.setPen(QColor(30, 40, 28));
    p.drawText(QRect(84, 72, 132, 98), Qt::AlignCenter, QStringLiteral("TV"));
    p.setPen(QColor(230, 236, 222));
    p.drawText(QRect(0, 192, 320, 40), Qt::AlignCenter, QStringLiteral("VondraTuner"));
    return img;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const bool ok = DrawFrame().save(out.filePath(QStringLiteral("134.png"))) &&
                    DrawAbout().save(out.filePath(QStringLiteral("140.png")));
    if (!ok) {
        std::fprintf(stderr, "cannot write the bitmaps into %s\n", qPrintable(out.path()));
        return 1;
    }
    return 0;
}
