#pragma once

// The panel's key map: the one place where keyboard keys, the remote's keys (which arrive as
// the same virtual keys) and the panel's buttons meet. Keys not listed map to no button.
// VK_MULTIPLY maps to none too; the panel treats it as the maximise key of the video window.

#include "platform/base/VirtualKeys.h"

namespace panel {

struct KeyBinding {
    WORD virtualKey;
    int button;
};

inline constexpr KeyBinding kKeyMap[] = {
    {VK_END, 22},     {VK_HOME, 23},    {VK_LEFT, 3},     {VK_UP, 4},       {VK_RIGHT, 2},
    {VK_DOWN, 5},     {VK_INSERT, 21},  {VK_DELETE, 8},   {0x30, 20},       {VK_NUMPAD0, 20},
    {0x31, 11},       {0x32, 12},       {0x33, 13},       {0x34, 14},       {0x35, 15},
    {0x36, 16},       {0x37, 17},       {0x38, 18},       {0x39, 19},       {VK_NUMPAD1, 11},
    {VK_NUMPAD2, 12}, {VK_NUMPAD3, 13}, {VK_NUMPAD4, 14}, {VK_NUMPAD5, 15}, {VK_NUMPAD6, 16},
    {VK_NUMPAD7, 17}, {VK_NUMPAD8, 18}, {VK_NUMPAD9, 19}, {VK_ADD, 6},      {VK_SUBTRACT, 7},
    {VK_DIVIDE, 9},
};

// The button of `virtualKey`, -1 for none.
constexpr int ButtonOfKey(WORD virtualKey) {
    for (const auto& b : kKeyMap)
        if (b.virtualKey == virtualKey)
            return b.button;
    return -1;
}

} // namespace panel
