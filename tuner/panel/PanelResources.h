#pragma once

// The panel's resources by number: tooltip strings 109..136 and skin bitmaps 130..133, taken
// from the tuner's resources (and so from the language module when one is in use). A missing
// bitmap gives a null pixmap; the panel then paints what it can.

#include <QPixmap>
#include <QString>

QString PanelString(int id);
QPixmap PanelBitmap(int id);
