/*
 * Sends a lost X connection into End(), which writes one line on stderr and calls _exit(1). The
 * loss is found either by Xlib's I/O error handler or by an exit handler that sees Qt's XCB
 * connection in error.
 */
#include "tuner/app/DisplayLoss.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace displayloss {
namespace {

[[noreturn]] void End() {
    static std::atomic_flag told = ATOMIC_FLAG_INIT;
    // Only the first thread to get here writes the line; any later one goes straight to _exit.
    if (!told.test_and_set()) {
        static const char kText[] = "VondraTV: the connection to the X display was lost.\n";
        [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, kText, sizeof kText - 1);
    }
    ::_exit(1);
}

extern "C" int OnXlibConnectionLost(Display*) {
    End();
}

// Qt ends the process with exit(1) when its connection has broken; any other exit goes on.
extern "C" void OnExit() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection != nullptr && xcb_connection_has_error(connection) != 0)
        End();
}

} // namespace

void Install() {
    XSetIOErrorHandler(OnXlibConnectionLost);
    std::atexit(OnExit);
}

} // namespace displayloss
