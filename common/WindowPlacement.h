#pragma once

// Where the tuner's two windows go at start, and what is stored of them at exit.
//
// Reading: every stored number counts by its low 16 bits (0..65535). A position outside the
// desktop's [left, right] or [top, bottom] (inclusive) takes its centred default; a video
// width above 1600 takes 640, a height above 1200 takes 480. Defaults centre the windows on
// the desktop (its left + (width - w) / 2, its top + (height - h) / 2) with divisions
// truncating toward zero; the panel's default counts its fixed 550 x 150. The desktop is the
// primary monitor's rectangle.

#include "platform/base/Win32Types.h"

#include <functional>
#include <optional>

namespace settings {

struct WindowPlacement {
    RECT panel; // (x, y, 0, 0): the panel uses only its top-left corner
    RECT video; // (x, y, x + w, y + h)
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// A stored Position value by name (the raw 32 bits), or nullopt when it cannot be read.
using PositionReader = std::function<std::optional<DWORD>(const char* name)>;

// The placement rules on `desktop` (left, top, right, bottom) over stored values.
WindowPlacement ComputePlacement(const RECT& desktop, const PositionReader& read);

// Opens the Position key and computes the placement from it.
WindowPlacement LoadPlacement(const RECT& desktop);

// Stores the panel's left and top unless it is minimised, and the video window's left, top,
// width and height (from its outer rectangle) unless it is maximised.
void SavePlacement(const RECT& panel, bool panelMinimised, const RECT& video, bool videoMaximised);

} // namespace settings
