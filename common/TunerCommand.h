#pragma once

// The private command message between the tuner's windows, and its command codes.
// wParam carries the code, lParam the argument (a channel, an index, a value 0..255, a flag or
// a window handle). Every sender sends synchronously and ignores the result; a receiver acts on
// the codes it knows and ignores every other.

#include "platform/base/Win32Types.h"

constexpr UINT WM_TUNER_COMMAND = WM_USER + 10; // 0x040A

constexpr WPARAM TC_CHANNEL_UP = 4;
constexpr WPARAM TC_CHANNEL_DOWN = 5;
constexpr WPARAM TC_SELECT_SOURCE = 9;
constexpr WPARAM TC_SET_CHANNEL = 20;
constexpr WPARAM TC_SELECT_ADJUSTMENT = 21;
constexpr WPARAM TC_ADJUSTMENT_DOWN = 22;
constexpr WPARAM TC_ADJUSTMENT_VALUE = 23;
constexpr WPARAM TC_SETTINGS = 24;
constexpr WPARAM TC_ALWAYS_ON_TOP = 26;
constexpr WPARAM TC_CAPTURE = 27;
constexpr WPARAM TC_SCAN_TV = 50;       // to the video window: scan the terrestrial band
constexpr WPARAM TC_CHANNEL_FOUND = 50; // from the scan worker: a channel with a signal
constexpr WPARAM TC_SCAN_CATV = 51;
constexpr WPARAM TC_SET_BRIGHTNESS = 52;
constexpr WPARAM TC_SET_CONTRAST = 53;
constexpr WPARAM TC_SET_HUE = 54;
constexpr WPARAM TC_SET_SATURATION = 55;
constexpr WPARAM TC_SCAN_STOP = 56;
constexpr WPARAM TC_EMPTY_NOTICE = 57;
// To the video window: which input the picture comes from and the channel last tuned on it.
// The answer reads with TuningOf; 0 when the window has no engine.
constexpr WPARAM TC_GET_TUNING = 58;
// To the video window: whether the card has the input of source lParam (0..3). The answer is
// kSourcePresent, kSourceMissing, or kSourceUnknown (0, also the answer of a window without an
// engine) when the card shows no inputs to tell.
constexpr WPARAM TC_SOURCE_STATE = 59;
constexpr LRESULT kSourceUnknown = 0;
constexpr LRESULT kSourcePresent = 1;
constexpr LRESULT kSourceMissing = 2;

struct Tuning {
    bool known = false; // the window answered
    int input = 0;      // 0 terrestrial TV, 1 cable TV, 2 composite, 3 S-video
    int channel = 0;    // the channel last tuned (0 before any)
};
constexpr LRESULT TuningAnswer(int input, int channel) {
    return static_cast<LRESULT>((static_cast<DWORD>(input + 1) & 0xFFFF) << 16 |
                                (static_cast<DWORD>(channel) & 0xFFFF));
}
constexpr Tuning TuningOf(LRESULT answer) {
    const DWORD a = static_cast<DWORD>(answer);
    if (HIWORD(a) == 0)
        return {};
    return {true, HIWORD(a) - 1, LOWORD(a)};
}

// The running tuner's per-user local socket (platform/ui/UserChannel): a connection tells that
// a tuner of this user runs; the request "quit" ends it as its exit key does.
constexpr const char* kTunerChannelName = "tuner";
constexpr const char* kTunerQuitRequest = "quit";
