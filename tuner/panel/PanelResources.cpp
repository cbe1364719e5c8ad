/*
 * Looks up the panel's strings and bitmaps by number in the tuner's resources.
 */
#include "tuner/panel/PanelResources.h"

#include "tuner/resources/TunerResources.h"

QString PanelString(int id) {
    return tunerres::LoadString(static_cast<UINT>(id));
}

QPixmap PanelBitmap(int id) {
    const QImage image = tunerres::LoadBitmap(static_cast<UINT>(id));
    // A null image gives a null pixmap without converting it.
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}
