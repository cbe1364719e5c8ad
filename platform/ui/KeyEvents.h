#pragma once

// Qt key events as Win32's key messages: the virtual-key code chosen as that platform chooses
// it, by the key and not by the character it types (Shift+1 is VK_1; on a layout whose digit
// row types symbols unshifted, as French AZERTY, the plain keys are VK_0..VK_9; keypad 1 is
// VK_NUMPAD1 with NumLock on and VK_END with it off), WM_SYSKEYDOWN while Alt is held without
// Ctrl (so Alt + keypad plus arrives as a system key), and the lParam of repeat count and key
// flags.
//
// The key's own keysyms come from the X server's keyboard mapping (the event's keycode in the
// group its state names), asked at each press so that a layout change applies at once. Without
// an X connection (another Qt platform) the keysym the press produced decides.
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

// The key-down message of a press of `keysym` (with Alt held when `alt`) that another program
// of the user asks for by name rather than by key: no scan code, so the key-state bits mark it
// as a key (the high word is never 0). Nullopt for a keysym without a virtual key.
std::optional<KeyMessage> KeyDownMessageOfKeysym(quint32 keysym, bool alt);

// The virtual key of an X keysym, 0 when it has none.
WORD VirtualKeyFromKeysym(quint32 keysym);

// One key's keysyms in the keyboard's current group: without Shift and with it (X's first two
// levels); 0 where the key has none.
struct KeyLevels {
    quint32 plain = 0;
    quint32 shifted = 0;
};

// The virtual key of a press that produced `keysym` on the key whose keysyms are `levels`: the
// key's plain keysym decides (its shifted one when that is the digit, as on AZERTY's digit
// row), except on the keypad, where the produced keysym does (NumLock and Shift applied). With
// `levels` all 0 (not known), `keysym` decides. 0 for a key without a virtual key.
WORD VirtualKeyOfKey(quint32 keysym, const KeyLevels& levels);
