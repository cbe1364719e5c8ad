#pragma once

// The tuner's resources by number: texts from its own table (StringTable.h) and the dialog
// templates, bitmaps from tuner/resources/bitmaps/<id>.png (compiled in as
// ":/bitmaps/<id>.png"). Every number is listed in common/TextNumbers.h.
//
// The language module: on a system whose language is not Korean the application calls
// LoadLanguageResources with its own folder once at start-up, before any window exists.
// When that folder holds "LangDll.rcc" (a data-only Qt resource file) it becomes the current
// resource module for the rest of the run: its entries "string/<id>" (UTF-8 text, taken
// byte for byte) and "bitmap/<id>" (any image format Qt reads) replace the program's own
// resources of the same number; numbers it lacks fall back to the program's own, and so does
// a printf-style text whose conversions differ from the program's own (common/LanguageModule.h).
// Nothing in the module is executed.
//
// Thread: the user-interface thread.

#include "platform/base/Win32Types.h"

#include <QImage>
#include <QString>

namespace tunerres {

// A string of the current resource module; "" when neither the module nor the program has it.
QString LoadString(UINT id);
// A string of the program's own table, whatever module is current.
QString OwnString(UINT id);
// Text `number` of the current module, `builtIn` when the module has none (for texts kept
// outside the string table, such as the dialog templates').
QString Text(UINT number, const QString& builtIn);
// String `id` as UTF-8 for code that hands printf-style formats on as C strings: the reference
// stays valid for the run, and its value follows the module (it is rewritten when one loads).
const char* const& StringRef(UINT id);
// A bitmap of the current resource module; a null image when there is none.
QImage LoadBitmap(UINT id);

// True when the locale's language (LC_ALL, else LC_MESSAGES, else LANG) is Korean ("ko").
bool IsKoreanLocale();
// Makes `folder`/LangDll.rcc the current resource module when it exists and is a valid
// resource file; true when it was loaded. A module once loaded stays for the run.
bool LoadLanguageResources(const QString& folder);
bool LanguageModuleLoaded();

} // namespace tunerres
