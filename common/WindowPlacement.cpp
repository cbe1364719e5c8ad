#include "common/WindowPlacement.h"

#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"

namespace settings {
namespace {

// A coordinate: the stored value's low 16 bits when it lies within [low, high], else `def`.
LONG Coordinate(const std::optional<DWORD>& stored, LONG def, LONG low, LONG high) {
    if (!stored)
        return def;
    const LONG value = LOWORD(*stored);
    return value < low || value > high ? def : value;
}

// A size: the stored value's low 16 bits unless above `max`; `def` when missing or too big.
LONG Size(const std::optional<DWORD>& stored, LONG def, LONG max) {
    if (!stored)
        return def;
    const LONG value = LOWORD(*stored);
    return value > max ? def : value;
}

} // namespace

WindowPlacement ComputePlacement(const RECT& desktop, const PositionReader& read) {
    const LONG width = desktop.right - desktop.left;
    const LONG height = desktop.bottom - desktop.top;
    WindowPlacement p;
    // The defaults centre on the desktop wherever it lies: a primary monitor need not start at
    // the origin of the X screen.
    p.panel.left = Coordinate(read(kPanelLeft), desktop.left + (width - kPanelWidth) / 2,
                              desktop.left, desktop.right);
    p.panel.top = Coordinate(read(kPanelTop), desktop.top + (height - kPanelHeight) / 2,
                             desktop.top, desktop.bottom);
    const LONG w = Size(read(kVideoWidthRead), kDefaultVideoWidth, kMaxVideoWidth);
    const LONG h = Size(read(kVideoHeightRead), kDefaultVideoHeight, kMaxVideoHeight);
    p.video.left =
        Coordinate(read(kVideoLeft), desktop.left + (width - w) / 2, desktop.left, desktop.right);
    p.video.top =
        Coordinate(read(kVideoTop), desktop.top + (height - h) / 2, desktop.top, desktop.bottom);
    p.video.right = p.video.left + w;
    p.video.bottom = p.video.top + h;
    return p;
}

WindowPlacement LoadPlacement(const RECT& desktop) {
    SettingsKey key(kPositionKey);
    return ComputePlacement(desktop, [&](const char* name) { return key.ReadRaw(name); });
}

void SavePlacement(const RECT& panel, bool panelMinimised, const RECT& video, bool videoMaximised) {
    SettingsKey key(kPositionKey);
    if (!panelMinimised) {
        key.WriteNumber(kPanelLeft, static_cast<DWORD>(panel.left));
        key.WriteNumber(kPanelTop, static_cast<DWORD>(panel.top));
    }
    if (!videoMaximised) {
        key.WriteNumber(kVideoLeft, static_cast<DWORD>(video.left));
        key.WriteNumber(kVideoTop, static_cast<DWORD>(video.top));
        key.WriteNumber(kVideoWidthWritten, static_cast<DWORD>(video.right - video.left));
        key.WriteNumber(kVideoHeightWritten, static_cast<DWORD>(video.bottom - video.top));
    }
}

} // namespace settings
