#pragma once

// Questions about the X display that the programs ask by title or by screen.
// Each call opens its own short connection to $DISPLAY, so it may be used before or without
// a toolkit. With no display they answer "nothing found" and 0.

#include "platform/base/Win32Types.h"

#include <string>

typedef struct _XDisplay Display;

// The first top-level window whose title (_NET_WM_NAME in UTF-8, else WM_NAME) equals `title`
// exactly; 0 when there is none. `className` is accepted for the Win32 call's shape and
// must be null.
HWND FindWindowA(const char* className, const char* title);

// Bits per pixel of the default screen: the depth of its root window. 0 without a display.
int ScreenBitsPerPixel();

// True when $DISPLAY names a display we can connect to.
bool DisplayAvailable();

// The title of a window as FindWindowA compares it ("" when it has none).
std::string WindowTitle(HWND window);
// The same over a connection the caller holds (and whose errors it handles).
std::string WindowTitle(Display* display, HWND window);
