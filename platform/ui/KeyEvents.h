#pragma once

// Qt key events as Win32's key messages: the virtual-key code chosen by the
// X keysym as that platform would choose it (keypad 1 is VK_NUMPAD1 with NumLock on and
// VK_END with it off), WM_SYSKEYDOWN while Alt is held without Ctrl (so Alt + keypad plus
// arrives as a system key), and the lParam of repeat count and key flags.
//
// A key event whose native scan code and native modifier state are both 0 was made inside
// some process (X gives every real or XTest key a keycode); it yields no message.

#include "platform/base/Win32Types.h"

#include <QtGlobal>

#include <optional>

class QKeyEvent;

struct KeyMessage {
    UINT message = 0;      // WM_KEYDOWN or WM_SYSKEYDOWN
    WPARAM virtualKey = 0; // a VK_* code
    // Repeat count (bits 0..15), scan code (16..23), extended key (24), Alt held (29),
    // key already down (30). The high word is never 0 for a message made here.
    LPARAM lParam = 0;
};

// The key-down message for a key press; nullopt for a key without a virtual key and for an
// event carrying neither scan code nor modifier state.
std::optional<KeyMessage> KeyDownMessage(const QKeyEvent& event);

// The virtual key of an X keysym, 0 when it has none.
WORD VirtualKeyFromKeysym(quint32 keysym);
