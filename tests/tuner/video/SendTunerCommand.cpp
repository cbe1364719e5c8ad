// A separate program that talks to a window over X, as any other program on the desktop may:
//   send_tuner_command <window> <code> <argument> [<code> <argument> ...]
//       one WM_TUNER_COMMAND client message (format 32) per pair, in order
//   send_tuner_command <window> resize <width> <height>
//       asks the X server (and so the window manager) for a new size
//   send_tuner_command <window> hints
//       prints the window's minimum size hint as "min <w> <h>" ("none" without one)
//   send_tuner_command <window> state
//       prints the atoms of the window's _NET_WM_STATE, one a line
// Window ids in decimal or 0x-hexadecimal. Exit status 0 on success, 2 on bad use, 1 without
// a display.

#include <X11/Xlib.h>
#include <X11/Xatom.h>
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
    } else if (std::strcmp(argv[2], "state") == 0) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64,
                               False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                char* name = XGetAtomName(display, atoms[i]);
                std::printf("%s\n", name ? name : "?");
                XFree(name);
            }
            XFree(data);
        }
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
