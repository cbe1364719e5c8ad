#pragma once

// The remote control's byte codes and the virtual keys they stand for. The infrared receiver
// sends one byte per key press: the make code of a PS/2 keyboard key (scan code set 2). Every
// byte not listed stands for no key and translates to 0, which is still delivered.

#include "platform/base/VirtualKeys.h"
#include "platform/base/Win32Types.h"

struct RemoteKeyEntry {
    BYTE code;
    WORD virtualKey;
};

// Second column: the set-2 key of the byte, for orientation.
constexpr RemoteKeyEntry RemoteKeyTable[] = {
    {0x07, VK_RETURN},   // F12
    {0x16, VK_NUMPAD1},  // 1
    {0x1E, VK_NUMPAD2},  // 2
    {0x26, VK_NUMPAD3},  // 3
    {0x25, VK_NUMPAD4},  // 4
    {0x2E, VK_NUMPAD5},  // 5
    {0x36, VK_NUMPAD6},  // 6
    {0x3D, VK_NUMPAD7},  // 7
    {0x3E, VK_NUMPAD8},  // 8
    {0x46, VK_NUMPAD9},  // 9
    {0x45, VK_NUMPAD0},  // 0
    {0x4A, VK_DIVIDE},   // /
    {0x6B, VK_LEFT},     // keypad 4
    {0x71, VK_DELETE},   // keypad .
    {0x72, VK_DOWN},     // keypad 2
    {0x74, VK_RIGHT},    // keypad 6
    {0x75, VK_UP},       // keypad 8
    {0x78, VK_MENU},     // F11: the power key
    {0x79, VK_ADD},      // keypad +
    {0x7A, VK_NEXT},     // keypad 3
    {0x7B, VK_SUBTRACT}, // keypad -
    {0x7C, VK_MULTIPLY}, // keypad *
    {0x7D, VK_PRIOR},    // keypad 9
};

// The virtual key of a received byte; 0 when the byte is not in the table.
constexpr WORD RemoteKeyOf(BYTE code) {
    for (const RemoteKeyEntry& entry : RemoteKeyTable) {
        if (entry.code == code)
            return entry.virtualKey;
    }
    return 0;
}
