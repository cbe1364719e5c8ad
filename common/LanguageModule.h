#pragma once

// The language module both programs share: "LangDll.rcc", a data-only Qt resource file beside
// the program, used on a system whose language is not Korean. Its entries "string/<number>"
// (UTF-8, taken byte for byte) and "bitmap/<number>" (any image Qt reads) replace the built-in
// text or picture of the same number (common/TextNumbers.h); numbers it lacks keep the built-in
// ones. Nothing in the module is executed.
//
// Thread: the user-interface thread (a module is loaded before any other thread exists).

#include "platform/base/Win32Types.h"

#include <QImage>
#include <QString>

#include <optional>

namespace langmodule {

// True when the locale's language (LC_ALL, else LC_MESSAGES, else LANG) is Korean ("ko").
bool IsKoreanLocale();

// Makes `folder`/LangDll.rcc the module for the rest of the run when it exists and is a valid
// resource file; true when it was loaded (or one already is).
bool Load(const QString& folder);
bool Loaded();

// Entry `number` of the module in `folder` without making it the module in use (for a look
// before the choice is made); nothing when there is no such module or entry.
std::optional<QString> PeekString(const QString& folder, UINT number);

// Texts of more than 4096 bytes (UTF-8) count as missing: the built-in text stays.

// The module's own entry, as it stands; nothing when no module is loaded or it lacks `number`.
std::optional<QString> ModuleString(UINT number);
QImage ModuleBitmap(UINT number);

// Text `number`: the module's when it has one whose printf conversions are those of `builtIn`,
// else `builtIn`.
QString Text(UINT number, const QString& builtIn);

// Whether two texts have the same printf conversions in the same order, each written exactly
// alike: flags, width, precision and length included ("%%" is no conversion). A '%' that
// starts no valid conversion, or a positional one, matches nothing.
bool SameConversions(const QString& text, const QString& builtIn);

} // namespace langmodule
