#pragma once

// What tests of the built VondraTV on a private X server share: the titles of its two windows,
// the session they run it in, and a few looks at and presses into its windows.

#include "platform/base/Win32Types.h"

#include <functional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace testsupport {

// The titles VondraTV gives its video window and its panel (the built-in Korean module).
inline constexpr const char* kVideoTitle = "Vondra Tuner( WIN2000 )";
inline constexpr const char* kPanelTitle = "판넬 윈도";

// The built VondraTV (<build>/bin/VondraTV).
std::string TunerPath();

// The built vondra-command run with `words` to its end: its exit code (-1 when it did not end
// within two minutes) and what it wrote.
struct CommandResult {
    int code;
    std::string out, err;
};
CommandResult RunVondraCommand(const std::vector<std::string>& words);

// Programs started from now on show their windows through X (xcb) and speak Korean:
// LANG=ko_KR.UTF-8, with no LC_ALL or LC_MESSAGES to override it.
void UseKoreanDesktop();

// Whether `window` is mapped and viewable on $DISPLAY.
bool Viewable(HWND window);

// Gives the window the keyboard focus and presses `keys` (xdotool's names) into it.
void PressKeys(HWND window, const std::string& keys);

// The WM_TUNER_COMMAND client message any program on the desktop may send the video window,
// sent over `display` and synced.
void SendTunerCommand(Display* display, HWND window, WPARAM code, long argument);

// Depth-first search of the window tree from `window` (itself included) for the first window
// `match` accepts; 0 when none does.
unsigned long FindWindowBelow(Display* display, unsigned long window,
                              const std::function<bool(unsigned long)>& match);

// What a picture window shows, judged by its roughness: the mean difference of horizontally
// adjacent pixels in the top-left band of the picture (which fills the window). Snow is noise
// (rough), every station's picture mostly smooth; a reading between the two thresholds (a
// frame torn between two pictures, a partial grab) decides nothing, nor does an unreadable
// window (roughness -1).
enum class Shows { Station, Snow, Unclear };
inline constexpr int kStationBelow = 20, kSnowAbove = 40;
int Roughness(Display* display, unsigned long window);
Shows Classify(int roughness);

} // namespace testsupport
