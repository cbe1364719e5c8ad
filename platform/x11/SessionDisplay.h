#pragma once

// Which display a program (the tuner, the receiver) runs on, chosen before the toolkit starts.
//
// An X display named by DISPLAY that answers comes first, with Qt's `xcb` platform: the
// receiver looks for the tuner's window and presses keys on that display, and the tuner's
// picture is drawn by X video sinks (on a Wayland desktop that display is its Xwayland server).
// Without one, a Wayland compositor named by WAYLAND_DISPLAY that accepts a connection is used
// with Qt's `wayland` platform. With neither the program has nowhere to run. A platform the
// user set in QT_QPA_PLATFORM is kept; for `xcb` the X display must answer, for `wayland` the
// compositor.

namespace sessiondisplay {

enum class Kind { X11, Wayland, Other, None };

// Picks the platform (sets QT_QPA_PLATFORM when the user did not) and says which it is; None
// when there is no display to run on.
Kind Choose();

// True when WAYLAND_DISPLAY names a compositor socket that accepts a connection (a name is
// looked for in XDG_RUNTIME_DIR, an absolute path taken as it is).
bool WaylandAvailable();

// True when the desktop session is a Wayland one (WAYLAND_DISPLAY or XDG_SESSION_TYPE says
// so), even where the receiver itself runs on Xwayland.
bool WaylandSession();

} // namespace sessiondisplay
