#pragma once

// A private X server for one test: Xvfb on a free display number at the given size and depth.
// The constructor waits until the server accepts connections; the destructor ends it.
// Start() also points $DISPLAY at it for this process and its children.

#include <string>
#include <sys/types.h>

namespace testsupport {

class XvfbServer {
public:
    XvfbServer(int width = 1024, int height = 768, int depth = 24);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Started() const { return m_pid > 0; }
    const std::string& Display() const { return m_display; } // ":N"
    pid_t Pid() const { return m_pid; }                      // to end it from a test

    // Runs openbox on this display (for tests that need a window manager) and waits until it
    // manages the screen; returns its pid, or -1 when it did not start.
    pid_t StartWindowManager();

private:
    pid_t m_pid = -1;
    pid_t m_wmPid = -1;
    std::string m_display;
    std::string m_previousDisplay;
    bool m_hadDisplay = false;
};

} // namespace testsupport
