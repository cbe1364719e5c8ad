// Draws the desktop's icons of both programs into a hicolor icon tree, at build time:
//   make_icons OUTPUT_FOLDER TUNER_PICTURE
// writes OUTPUT_FOLDER/<n>x<n>/apps/vondratv.png (the television of the tuner's start picture,
// cut square and scaled) and sigwake.png (the receiver's tray icon drawn at that size) for
// every size below. Exit code 1 when the picture cannot be read or a file cannot be written.

#include "remote/art/RemoteDrawing.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128};
// The television set with its aerial in the 320 x 240 start picture.
constexpr QRect kTelevision(64, 6, 192, 192);

bool Save(const QImage& image, const QString& folder, int size, const char* name) {
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    if (!QDir().mkpath(dir))
        return false;
    return image.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons OUTPUT_FOLDER TUNER_PICTURE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QImage picture(QString::fromLocal8Bit(argv[2]));
    if (picture.isNull() || !picture.rect().contains(kTelevision)) {
        std::fprintf(stderr, "make_icons: cannot read the tuner picture %s\n", argv[2]);
        return 1;
    }
    const QImage television = picture.copy(kTelevision);
    for (const int size : kSizes) {
        const QImage tuner =
            television.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!Save(tuner, folder, size, "vondratv") ||
            !Save(remoteart::Icon(size), folder, size, "sigwake")) {
            std::fprintf(stderr, "make_icons: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
