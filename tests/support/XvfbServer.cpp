#include "tests/support/XvfbServer.h"

#include "tests/support/Subprocess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

void StopProcess(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// True once a window manager has announced itself on the root window: openbox sets
// _NET_SUPPORTING_WM_CHECK when it has taken the screen over.
bool WindowManagerAnnounced(Display* display) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool announced =
        XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        count == 1;
    if (data)
        XFree(data);
    return announced;
}

// True once a window mapped on `name` is framed by the window manager: only a framed probe
// window shows that the manager is at work. Openbox announces itself before its event loop
// runs, and a request that reaches it in between can sit in its connection's queue while its
// loop waits on the socket, so the probe window is mapped only after the announcement, and a
// property change on the root window (which openbox listens to) wakes the loop up while the
// probe is still unframed.
bool WindowManagerFrames(const std::string& name, std::chrono::milliseconds timeout) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr)
        return false;
    bool framed = false;
    if (WaitUntil([&] { return WindowManagerAnnounced(display); }, timeout)) {
        const Window root = DefaultRootWindow(display);
        const Atom wake = XInternAtom(display, "_VONDRA_TEST_WAKE", False);
        const Window probe = XCreateSimpleWindow(display, root, 0, 0, 16, 16, 0, 0, 0);
        XSelectInput(display, probe, StructureNotifyMask);
        XMapWindow(display, probe);
        XFlush(display);
        unsigned long polls = 0;
        framed = WaitUntil(
            [&] {
                while (XPending(display) > 0) {
                    XEvent event;
                    XNextEvent(display, &event);
                    if (event.type == ReparentNotify && event.xreparent.parent != root)
                        return true;
                }
                if (++polls % 10 == 0) {
                    XChangeProperty(display, root, wake, XA_CARDINAL, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&polls), 1);
                    XFlush(display);
                }
                return false;
            },
            timeout);
        XDeleteProperty(display, root, wake);
        XDestroyWindow(display, probe);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return framed;
}

} // namespace

XvfbServer::XvfbServer(int width, int height, int depth) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    const std::string fdText = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",         "-displayfd", fdText.c_str(), "-screen",  "0",
                          screen.c_str(), "-nolisten",  "tcp",          "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end must survive exec (O_CLOEXEC is cleared below); the server's chatter goes away.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int flags = fcntl(fds[1], F_GETFD);
    fcntl(fds[1], F_SETFD, flags & ~FD_CLOEXEC);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0) {
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0 || c == '\n')
            break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        StopProcess(pid);
        return;
    }
    m_pid = pid;
    m_display = ":" + number;
    if (const char* old = std::getenv("DISPLAY")) {
        m_hadDisplay = true;
        m_previousDisplay = old;
    }
    setenv("DISPLAY", m_display.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    StopProcess(m_wmPid);
    StopProcess(m_pid);
    if (m_pid > 0) {
        if (m_hadDisplay)
            setenv("DISPLAY", m_previousDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
}

pid_t XvfbServer::StartWindowManager() {
    if (m_pid <= 0 || m_wmPid > 0)
        return m_wmPid;
    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool spawned =
        posix_spawnp(&pid, "openbox", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned)
        return -1;
    m_wmPid = pid;
    // Openbox takes a moment to take the root window, longer on a busy machine.
    if (!WindowManagerFrames(m_display, std::chrono::seconds(60))) {
        StopProcess(m_wmPid);
        m_wmPid = -1;
    }
    return m_wmPid;
}

} // namespace testsupport
