// A separate program that talks to a window over X, as any other program on the desktop may:
//   send_tuner_command <window> <code> <argument> [<code> <argument> ...]
//       one WM_TUNER_COMMAND client message (format 32) per pair, in order
//   send_tuner_command <window> resize <width> <height>
//       asks the X server (and so the window manager) for a new size
//   send_tuner_command <window> hints
//       prints the window's minimum size hint as "min <w> <h>" ("none" without one)
// Window ids in decimal or 0x-hexadecimal. Exit status 0 on success, 2 on bad use, 1 without
// a display.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    const Window window = std::strtoul(argv[1], nullptr, 0);
    int status = 0;
    if (std::strcmp(argv[2], "resize") == 0 && argc == 5) {
        XResizeWindow(display, window, static_cast<unsigned>(std::atoi(argv[3])),
                      static_cast<unsigned>(std::atoi(argv[4])));
    } else if (std::strcmp(argv[2], "hints") == 0) {
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints(display, window, &hints, &supplied) && (hints.flags & PMinSize))
            std::printf("min %d %d\n", hints.min_width, hints.min_height);
        else
            std::printf("none\n");
    } else if ((argc - 2) % 2 == 0) {
        const Atom type = XInternAtom(display, "WM_TUNER_COMMAND", False);
        for (int i = 2; i + 1 < argc; i += 2) {
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = window;
            ev.xclient.message_type = type;
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = std::strtol(argv[i], nullptr, 0);
            ev.xclient.data.l[1] = std::strtol(argv[i + 1], nullptr, 0);
            XSendEvent(display, window, False, NoEventMask, &ev);
        }
    } else {
        status = 2;
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
