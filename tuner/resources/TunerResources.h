#pragma once

// The tuner's resources by number: strings from the string table, bitmaps from
// tuner/resources/bitmaps/<id>.png (compiled in as ":/bitmaps/<id>.png").
//
// The language module: on a system whose language is not Korean the application calls
// LoadLanguageResources with its own folder once at start-up, before any window exists.
// When that folder holds "LangDll.rcc" (a data-only Qt resource file) it becomes the current
// resource module for the rest of the run: its entries "string/<id>" (UTF-8 text, taken
// byte for byte) and "bitmap/<id>" (any image format Qt reads) replace the program's own
// resources of the same number; numbers it lacks fall back to the program's own. Nothing in
// the module is executed.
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
// A bitmap of the current resource module; a null image when there is none.
QImage LoadBitmap(UINT id);

// True when the locale's language (LC_ALL, else LC_MESSAGES, else LANG) is Korean ("ko").
bool IsKoreanLocale();
// Makes `folder`/LangDll.rcc the current resource module when it exists and is a valid
// resource file; true when it was loaded. A module once loaded stays for the run.
bool LoadLanguageResources(const QString& folder);
bool LanguageModuleLoaded();

} // namespace tunerres
