#pragma once

// The font of the video window's dialogs ("굴림", 10 points). Where the face is missing the
// font system picks the nearest Korean face; dialog units follow whatever face is used.

#include <QFont>
#include <QString>

namespace dialogfont {

inline QFont Font() {
    QFont font(QStringLiteral("굴림"), 10);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace dialogfont
