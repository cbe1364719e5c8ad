/*
 * Decides from environment variables which Qt platform a program starts on. It probes the X
 * display through DisplayAvailable and the Wayland socket through unixsocket::Accepts. Choose
 * keeps a QT_QPA_PLATFORM that is already set; otherwise it tries X before Wayland and writes the
 * choice into that variable, so it must run before Qt reads it.
 */
#include "platform/x11/SessionDisplay.h"

#include "platform/base/UnixSocket.h"
#include "platform/x11/WindowSearch.h"

#include <cstdlib>
#include <string>

namespace sessiondisplay {

namespace {

// An unset variable and an empty one both give "", which every caller treats as absent.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

} // namespace

bool WaylandAvailable() {
    std::string path = Env("WAYLAND_DISPLAY");
    if (path.empty())
        return false;
    if (path.front() != '/') {
        const std::string runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        path = runtime + "/" + path;
    }
    return unixsocket::Accepts(path);
}

bool WaylandSession() {
    return !Env("WAYLAND_DISPLAY").empty() || Env("XDG_SESSION_TYPE") == "wayland";
}

Kind Choose() {
    const std::string platform = Env("QT_QPA_PLATFORM");
    if (!platform.empty()) {
        // rfind at position 0 is a prefix test, so a value with arguments such as "xcb:..."
        // matches too.
        if (platform.rfind("xcb", 0) == 0)
            return DisplayAvailable() ? Kind::X11 : Kind::None;
        if (platform.rfind("wayland", 0) == 0)
            return WaylandAvailable() ? Kind::Wayland : Kind::None;
        return Kind::Other;
    }
    if (DisplayAvailable()) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return Kind::X11;
    }
    if (WaylandAvailable()) {
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        return Kind::Wayland;
    }
    return Kind::None;
}

} // namespace sessiondisplay
