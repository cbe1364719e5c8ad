// Draws the control panel's skin: the face with every button up (130) and pressed (131), the
// display's glyph sheet (132) and the cover (133). Every position comes from the panel's own
// layout table, so the pictures always match the buttons and the display the panel draws.
// Usage: draw_DrawPanelSkin [--lang ko|en] [output folder]   (default: Korean, the current folder)
//
// The language names the picture controls on the display (the only words on it that are not
// English in the Korean artwork): brightness, contrast, hue and saturation.
//
// The display on the face shows every segment, label and mark unlit; the glyph sheet holds the
// lit ones on the same background, so a copied glyph sits seamlessly on the face.

#include "tuner/panel/PanelLayout.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

using namespace panel;

namespace {

const QColor kLcdBack(22, 40, 30);
const QColor kLit(140, 255, 150);
const QColor kUnlit(40, 64, 48);
const QColor kBodyTop(70, 78, 92);
const QColor kBodyBottom(34, 38, 48);
const QColor kCaption(214, 220, 228);
const QColor kCapBack(58, 62, 74); // the cover plate

QFont LatinFont(int pixels, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

QFont KoreanFont(int pixels) {
    QFont f(QStringLiteral("Noto Sans CJK KR"));
    f.setPixelSize(pixels);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

QRect Rect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// ---- Display glyphs, drawn lit or unlit at a given place.

// Seven segments a..g of a 16 x 28 digit; bit i of the mask lights segment i.
constexpr unsigned kSegments[11] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D,
                                    0x7D, 0x07, 0x7F, 0x6F, 0x00};

void DrawDigit(QPainter& p, int x, int y, int glyph) {
    const QRect seg[7] = {
        {x + 3, y + 1, 10, 3},   // a
        {x + 12, y + 3, 3, 10},  // b
        {x + 12, y + 15, 3, 10}, // c
        {x + 3, y + 24, 10, 3},  // d
        {x + 1, y + 15, 3, 10},  // e
        {x + 1, y + 3, 3, 10},   // f
        {x + 3, y + 12, 10, 3},  // g
    };
    for (int s = 0; s < 7; ++s)
        p.fillRect(seg[s], (kSegments[glyph] >> s) & 1 ? kLit : kUnlit);
}

void DrawLabel(QPainter& p, const QRect& r, const QString& text, bool lit, const QFont& font) {
    p.fillRect(r, kLcdBack);
    p.setFont(font);
    p.setPen(lit ? kLit : kUnlit);
    p.drawText(r, Qt::AlignCenter, text);
}

const QString kInputLabels[5] = {QStringLiteral("TV"), QStringLiteral("CATV"),
                                 QStringLiteral("VIDEO"), QStringLiteral("S-VIDEO"),
                                 QStringLiteral("AUX")};
// The picture controls' names on the display, in the language drawn.
struct AdjustmentNames {
    QString names[4];
    bool latin; // drawn in the display's Latin face, else in the Korean one
};
const AdjustmentNames kKoreanNames = {{QStringLiteral("밝기"), QStringLiteral("명암"),
                                       QStringLiteral("채도"), QStringLiteral("농도")},
                                      false};
const AdjustmentNames kEnglishNames = {
    {QStringLiteral("BRI"), QStringLiteral("CON"), QStringLiteral("HUE"), QStringLiteral("SAT")},
    true};
const AdjustmentNames* g_names = &kKoreanNames;

QFont AdjustmentFont() {
    return g_names->latin ? LatinFont(9, true) : KoreanFont(10);
}

void DrawVolumeBar(QPainter& p, int x, int y, bool lit) {
    p.fillRect(x, y, 10 * kVolumeStepWidth, kVolumeBarHeight, kLcdBack);
    for (int step = 0; step < 10; ++step) {
        const int h = 1 + (step * (kVolumeBarHeight - 1)) / 9; // rising left to right
        p.fillRect(x + step * kVolumeStepWidth, y + kVolumeBarHeight - h, kVolumeStepWidth - 1, h,
                   lit ? kLit : kUnlit);
    }
}

void DrawSpeaker(QPainter& p, int x, int y, bool lit) {
    p.fillRect(x, y, kSpeakerMarkWidth, kLabelHeight, kLcdBack);
    const QColor c = lit ? kLit : kUnlit;
    p.fillRect(x + 3, y + 3, 4, 5, c);
    QPolygon cone;
    cone << QPoint(x + 7, y + 3) << QPoint(x + 12, y) << QPoint(x + 12, y + 10)
         << QPoint(x + 7, y + 7);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(cone);
    p.fillRect(x + 15, y + 4, 2, 3, c);
    p.fillRect(x + 18, y + 2, 2, 7, c);
    p.setBrush(Qt::NoBrush);
}

// Everything the display can show, lit or unlit, at its place on the display.
void DrawDisplayContents(QPainter& p, bool lit) {
    const QFont small = LatinFont(9, true);
    for (int input = 0; input < 4; ++input)
        DrawLabel(p,
                  QRect(kInputLabelAt.x, kInputLabelAt.y + kLabelPitch * input, kInputLabelWidth,
                        kLabelHeight),
                  kInputLabels[input], lit, small);
    DrawLabel(p, QRect(kTunerMarkAt.x, kTunerMarkAt.y, kMarkWidth, kLabelHeight),
              QStringLiteral("CH"), lit, small);
    DrawLabel(p, QRect(kCaptureMarkAt.x, kCaptureMarkAt.y, kMarkWidth, kLabelHeight),
              QStringLiteral("REC"), lit, small);
    DrawLabel(p, QRect(kOnTopMarkAt.x, kOnTopMarkAt.y, kMarkWidth, kLabelHeight),
              QStringLiteral("TOP"), lit, small);
    DrawSpeaker(p, kSpeakerMarkAt.x, kSpeakerMarkAt.y, lit);
    DrawVolumeBar(p, kVolumeBarAt.x, kVolumeBarAt.y, lit);
    for (int i = 0; i < 3; ++i)
        DrawDigit(p, kChannelDigitX[i], kChannelDigitY, kUnlitDigit);
}

// ---- The glyph sheet (132).

QImage DrawGlyphSheet() {
    QImage img(kGlyphSheetWidth, kGlyphSheetHeight, QImage::Format_RGB888);
    img.fill(kLcdBack);
    QPainter p(&img);
    for (int g = 0; g <= kUnlitDigit; ++g)
        DrawDigit(p, kDigitPitch * g, 0, g);
    // A row of small digits (not used by the panel).
    p.setFont(LatinFont(8, true));
    p.setPen(kLit);
    for (int d = 0; d < 10; ++d)
        p.drawText(QRect(8 * d, 30, 8, 11), Qt::AlignCenter, QString::number(d));
    const QFont small = LatinFont(9, true);
    for (int input = 0; input < 5; ++input) {
        const int y = kInputLabelY + kLabelPitch * input;
        DrawLabel(p, QRect(0, y, kInputLabelWidth, kLabelHeight), kInputLabels[input], true, small);
        DrawLabel(p, QRect(60, y, kInputLabelWidth, kLabelHeight), kInputLabels[input], false,
                  small);
    }
    DrawVolumeBar(p, 0, kVolumeBarY, true);
    DrawVolumeBar(p, 70, kVolumeBarY, false);
    DrawSpeaker(p, 0, kSpeakerMarkY, true);
    DrawSpeaker(p, 30, kSpeakerMarkY, false);
    DrawLabel(p, QRect(0, kTunerMarkY, kMarkWidth, kLabelHeight), QStringLiteral("CH"), true,
              small);
    DrawLabel(p, QRect(kTunerMarkUnlitX, kTunerMarkY, kMarkWidth, kLabelHeight),
              QStringLiteral("CH"), false, small);
    DrawLabel(p, QRect(0, kCaptureMarkY, kMarkWidth, kLabelHeight), QStringLiteral("REC"), true,
              small);
    DrawLabel(p, QRect(24, kCaptureMarkY, kMarkWidth, kLabelHeight), QStringLiteral("REC"), false,
              small);
    DrawLabel(p, QRect(0, kOnTopMarkY, kMarkWidth, kLabelHeight), QStringLiteral("TOP"), true,
              small);
    DrawLabel(p, QRect(24, kOnTopMarkY, kMarkWidth, kLabelHeight), QStringLiteral("TOP"), false,
              small);
    for (int a = 0; a < 4; ++a)
        DrawLabel(p, QRect(kAdjustmentNamePitch * a, kAdjustmentNameY, kMarkWidth, kLabelHeight),
                  g_names->names[a], true, AdjustmentFont());
    return img;
}

// ---- The face (130 up, 131 pressed).

// What each button shows on its cap.
const QString kCapText[kButtonCount] = {
    QStringLiteral("Close"),
    QStringLiteral("_"),
    QStringLiteral("▲"),
    QStringLiteral("▼"),
    QStringLiteral("▲"),
    QStringLiteral("▼"),
    QStringLiteral("+"),
    QStringLiteral("−"),
    QStringLiteral("Mute"),
    QStringLiteral("Src"),
    QString(),
    QStringLiteral("1"),
    QStringLiteral("2"),
    QStringLiteral("3"),
    QStringLiteral("4"),
    QStringLiteral("5"),
    QStringLiteral("6"),
    QStringLiteral("7"),
    QStringLiteral("8"),
    QStringLiteral("9"),
    QStringLiteral("0"),
    QStringLiteral("Sel"),
    QStringLiteral("◀"),
    QStringLiteral("▶"),
    QStringLiteral("Conf"),
    QStringLiteral("Cls"),
    QStringLiteral("Top"),
    QStringLiteral("Rec"),
};

void DrawButtonCap(QPainter& p, int index, bool pressed) {
    const QRect r = Rect(kButtonRects[index]).adjusted(1, 1, -1, -1);
    if (index == kLogo) {
        // The product logo: pressing it darkens the plate.
        p.fillRect(r, pressed ? QColor(24, 28, 36) : QColor(40, 46, 58));
        p.setFont(LatinFont(15, true));
        p.setPen(pressed ? QColor(150, 180, 220) : QColor(190, 214, 250));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("VONDRA"));
        return;
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, pressed ? QColor(60, 66, 80) : QColor(170, 178, 196));
    g.setColorAt(1, pressed ? QColor(96, 104, 120) : QColor(92, 100, 118));
    p.setPen(pressed ? QColor(20, 22, 28) : QColor(210, 216, 228));
    p.setBrush(g);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(pressed ? QColor(200, 206, 216) : QColor(24, 26, 34));
    p.setFont(LatinFont(r.height() > 20 ? 10 : 9, true));
    p.drawText(r.translated(pressed ? 1 : 0, pressed ? 1 : 0), Qt::AlignCenter, kCapText[index]);
}

QImage DrawFace(bool pressed) {
    QImage img(kFaceWidth, kFaceHeight, QImage::Format_RGB888);
    QPainter p(&img);
    QLinearGradient body(0, 0, 0, kFaceHeight);
    body.setColorAt(0, kBodyTop);
    body.setColorAt(1, kBodyBottom);
    p.fillRect(img.rect(), body);
    // The display window with its bezel.
    const QRect display = Rect(kDisplayRect);
    p.fillRect(display.adjusted(-3, -3, 3, 3), QColor(14, 16, 20));
    p.fillRect(display, kLcdBack);
    DrawDisplayContents(p, false);
    DrawLabel(p, QRect(kAdjustmentNameAt.x, kAdjustmentNameAt.y, kMarkWidth, kLabelHeight),
              g_names->names[0], false, AdjustmentFont());
    // Captions next to the buttons.
    p.setPen(kCaption);
    p.setFont(LatinFont(8, true));
    p.drawText(QRect(430, 20, 80, 10), Qt::AlignCenter, QStringLiteral("Channel"));
    p.drawText(QRect(430, 49, 80, 10), Qt::AlignCenter, QStringLiteral("Volume"));
    p.drawText(QRect(430, 78, 80, 10), Qt::AlignCenter, QStringLiteral("Erase / Add"));
    p.drawText(QRect(436, 109, 39, 10), Qt::AlignCenter, QStringLiteral("Mute"));
    p.drawText(QRect(475, 109, 35, 10), Qt::AlignCenter, QStringLiteral("Source"));
    p.drawText(QRect(9, 104, 43, 10), Qt::AlignCenter, QStringLiteral("Close"));
    p.drawText(QRect(56, 104, 30, 10), Qt::AlignCenter, QStringLiteral("Top"));
    // Under the cover: the captions of the adjustment, capture and settings keys.
    p.drawText(QRect(262, 111, 67, 10), Qt::AlignCenter, QStringLiteral("Select Img-Adj"));
    p.drawText(QRect(336, 111, 40, 10), Qt::AlignCenter, QStringLiteral("Capture"));
    p.drawText(QRect(375, 111, 27, 10), Qt::AlignCenter, QStringLiteral("Conf."));
    p.drawText(QRect(404, 111, 22, 10), Qt::AlignCenter, QStringLiteral("Close"));
    for (int i = 0; i < kButtonCount; ++i)
        DrawButtonCap(p, i, pressed);
    return img;
}

// ---- The cover (133): a plain plate with a small grip in the middle.

QImage DrawCover() {
    const int w = kCoverRect.right - kCoverRect.left;
    const int h = kCoverRect.bottom - kCoverRect.top;
    QImage img(w, h, QImage::Format_RGB888);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, kCapBack.lighter(130));
    g.setColorAt(1, kCapBack.darker(130));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(110, 116, 132));
    p.drawRect(0, 0, w - 1, h - 1);
    for (int i = 0; i < 5; ++i) {
        p.setPen(QColor(30, 32, 40));
        p.drawLine(w / 2 - 20, 12 + 4 * i, w / 2 + 20, 12 + 4 * i);
        p.setPen(QColor(120, 126, 140));
        p.drawLine(w / 2 - 20, 13 + 4 * i, w / 2 + 20, 13 + 4 * i);
    }
    return img;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() >= 2 && args[0] == QStringLiteral("--lang")) {
        if (args[1] == QStringLiteral("en")) {
            g_names = &kEnglishNames;
        } else if (args[1] != QStringLiteral("ko")) {
            std::fprintf(stderr, "unknown language %s (ko or en)\n", qPrintable(args[1]));
            return 1;
        }
        args = args.mid(2);
    }
    const QDir out(args.isEmpty() ? QStringLiteral(".") : args[0]);
    const bool ok = DrawFace(false).save(out.filePath(QStringLiteral("130.png"))) &&
                    DrawFace(true).save(out.filePath(QStringLiteral("131.png"))) &&
                    DrawGlyphSheet().save(out.filePath(QStringLiteral("132.png"))) &&
                    DrawCover().save(out.filePath(QStringLiteral("133.png")));
    if (!ok) {
        std::fprintf(stderr, "cannot write the bitmaps into %s\n", qPrintable(out.path()));
        return 1;
    }
    return 0;
}
