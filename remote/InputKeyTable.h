#pragma once

// The keys of remote controls read through the kernel (rc-core receivers, as input devices) or
// through LIRC (its button names), and the remote's functions they stand for: each maps onto
// the virtual key the serial receiver's byte of the same function gives, so every receiver
// presses the same keys into the tuner. One table serves both: LIRC's names are the kernel's
// KEY_* names. Every key not listed stands for nothing and is dropped.

#include "platform/base/VirtualKeys.h"
#include "platform/base/Win32Types.h"

#include <linux/input-event-codes.h>

#include <cstring>
#include <string_view>

struct InputKeyEntry {
    unsigned short code; // KEY_* of linux/input-event-codes.h
    const char* name;    // its name, as LIRC's lircd reports a button
    WORD virtualKey;
};

inline constexpr InputKeyEntry kInputKeyTable[] = {
    // Channel and volume: the panel's channel-up/down and volume keys.
    {KEY_CHANNELUP, "KEY_CHANNELUP", VK_UP},
    {KEY_CHANNELDOWN, "KEY_CHANNELDOWN", VK_DOWN},
    {KEY_UP, "KEY_UP", VK_UP},
    {KEY_DOWN, "KEY_DOWN", VK_DOWN},
    {KEY_VOLUMEUP, "KEY_VOLUMEUP", VK_RIGHT},
    {KEY_VOLUMEDOWN, "KEY_VOLUMEDOWN", VK_LEFT},
    {KEY_RIGHT, "KEY_RIGHT", VK_RIGHT},
    {KEY_LEFT, "KEY_LEFT", VK_LEFT},
    {KEY_MUTE, "KEY_MUTE", VK_DELETE},
    // Digits: remotes send the numeric keys, some keyboards' digit row.
    {KEY_NUMERIC_0, "KEY_NUMERIC_0", VK_NUMPAD0},
    {KEY_NUMERIC_1, "KEY_NUMERIC_1", VK_NUMPAD1},
    {KEY_NUMERIC_2, "KEY_NUMERIC_2", VK_NUMPAD2},
    {KEY_NUMERIC_3, "KEY_NUMERIC_3", VK_NUMPAD3},
    {KEY_NUMERIC_4, "KEY_NUMERIC_4", VK_NUMPAD4},
    {KEY_NUMERIC_5, "KEY_NUMERIC_5", VK_NUMPAD5},
    {KEY_NUMERIC_6, "KEY_NUMERIC_6", VK_NUMPAD6},
    {KEY_NUMERIC_7, "KEY_NUMERIC_7", VK_NUMPAD7},
    {KEY_NUMERIC_8, "KEY_NUMERIC_8", VK_NUMPAD8},
    {KEY_NUMERIC_9, "KEY_NUMERIC_9", VK_NUMPAD9},
    {KEY_0, "KEY_0", VK_NUMPAD0},
    {KEY_1, "KEY_1", VK_NUMPAD1},
    {KEY_2, "KEY_2", VK_NUMPAD2},
    {KEY_3, "KEY_3", VK_NUMPAD3},
    {KEY_4, "KEY_4", VK_NUMPAD4},
    {KEY_5, "KEY_5", VK_NUMPAD5},
    {KEY_6, "KEY_6", VK_NUMPAD6},
    {KEY_7, "KEY_7", VK_NUMPAD7},
    {KEY_8, "KEY_8", VK_NUMPAD8},
    {KEY_9, "KEY_9", VK_NUMPAD9},
    // Power: starts the tuner or ends it.
    {KEY_POWER, "KEY_POWER", VK_MENU},
    {KEY_POWER2, "KEY_POWER2", VK_MENU},
    {KEY_SLEEP, "KEY_SLEEP", VK_MENU},
    // Inputs: the panel's input key steps to the next input.
    {KEY_TV, "KEY_TV", VK_DIVIDE},
    {KEY_VIDEO, "KEY_VIDEO", VK_DIVIDE},
    {KEY_AUX, "KEY_AUX", VK_DIVIDE},
    {KEY_SWITCHVIDEOMODE, "KEY_SWITCHVIDEOMODE", VK_DIVIDE},
    // Channel registration, the picture's size, and the remote's other keys of the serial one.
    {KEY_KPPLUS, "KEY_KPPLUS", VK_ADD},
    {KEY_KPMINUS, "KEY_KPMINUS", VK_SUBTRACT},
    {KEY_ZOOM, "KEY_ZOOM", VK_MULTIPLY},
    {KEY_SCREEN, "KEY_SCREEN", VK_MULTIPLY},
    {KEY_OK, "KEY_OK", VK_RETURN},
    {KEY_ENTER, "KEY_ENTER", VK_RETURN},
    {KEY_PAGEUP, "KEY_PAGEUP", VK_PRIOR},
    {KEY_PAGEDOWN, "KEY_PAGEDOWN", VK_NEXT},
};

// The virtual key of a kernel key code; 0 when it stands for nothing.
constexpr WORD InputKeyOf(unsigned short code) {
    for (const InputKeyEntry& entry : kInputKeyTable)
        if (entry.code == code)
            return entry.virtualKey;
    return 0;
}

// The virtual key of a LIRC button name; 0 when it stands for nothing.
inline WORD InputKeyOfName(std::string_view name) {
    for (const InputKeyEntry& entry : kInputKeyTable)
        if (name == entry.name)
            return entry.virtualKey;
    return 0;
}
