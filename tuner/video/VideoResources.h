#pragma once

// The resources the video window and its dialogs take by number: strings and bitmaps.

#include <QImage>
#include <QString>

namespace videores {

QString String(int id);
QImage Bitmap(int id);

} // namespace videores
