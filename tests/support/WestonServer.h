#pragma once

// A private Wayland compositor for one test: Weston's headless back end with its software
// renderer at the given size, no desktop panel, a plain background of kBackground, and its
// screenshooter open to any client (--debug). The constructor waits until the compositor's
// socket takes connections (or the compositor has ended) and points WAYLAND_DISPLAY and
// XDG_RUNTIME_DIR at it for this process and its children; DISPLAY is unset meanwhile, so
// nothing reaches an X server. The destructor ends it and puts the variables back.

#include "tests/support/Subprocess.h"

#include <memory>
#include <string>

namespace testsupport {

class WestonServer {
public:
    // The desktop's colour (0xRRGGBB), which no window of the tests paints.
    static constexpr unsigned kBackground = 0x123457;

    explicit WestonServer(int width = 1024, int height = 768);
    ~WestonServer();
    WestonServer(const WestonServer&) = delete;
    WestonServer& operator=(const WestonServer&) = delete;

    // Empty once it runs; else why it did not start (the compositor's exit and its log).
    const std::string& Error() const { return m_error; }

    // Saves a screenshot of the whole output as a PNG file and returns its path; an empty path
    // and `error` set (the screenshooter's exit and output) when it failed.
    std::string Capture(std::string* error);

private:
    std::string m_dir; // the compositor's XDG_RUNTIME_DIR, holding its socket and configuration
    std::unique_ptr<Subprocess> m_weston;
    std::string m_error;
    int m_captures = 0;
    std::string m_saved[3]; // WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DISPLAY before
    bool m_had[3] = {};
};

} // namespace testsupport
