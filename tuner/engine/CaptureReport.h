#pragma once

// The texts of the capture engine's boxes that a language module may replace: the capture
// report (format string 154, caption string 155) and the caption of the error boxes (string
// 101), taken from the resource module in use (tuner/resources).
//
// A module's report format is used only when it is safe to format with the two frame counts:
// text with exactly two "%d" and no other conversion ("%%" stands for a percent sign). Any
// other text falls back to the program's own string 154.
//
// Thread: user-interface thread.

#include <QString>

namespace capturereport {

// Whether `format` holds exactly two "%d", and "%%" besides, but no other '%'.
bool IsSafeFormat(const QString& format);

// `format` with `captured` and `dropped` in place of its two "%d" (and '%' for "%%"); the
// program's own string 154 instead when `format` is not safe.
QString Format(const QString& format, int captured, int dropped);

// The report (string 154 with the two counts) and its caption (string 155).
QString Text(int captured, int dropped);
QString Caption();

// Caption of the engine's error boxes (string 101).
QString ErrorCaption();

} // namespace capturereport
