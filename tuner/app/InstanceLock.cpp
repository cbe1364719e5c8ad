#include "tuner/app/InstanceLock.h"

#include <X11/Xlib.h>

#include <string>

InstanceLock::~InstanceLock() {
    if (m_display)
        XCloseDisplay(m_display);
}

bool InstanceLock::Acquire() {
    if (m_display)
        return true;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return true;
    const std::string name = "_VONDRA_TUNER_S" + std::to_string(DefaultScreen(d));
    const Atom selection = XInternAtom(d, name.c_str(), False);
    // Looked at and taken with the server grabbed, so two tuners starting at once cannot both
    // find it free.
    XGrabServer(d);
    bool taken = false;
    if (XGetSelectionOwner(d, selection) == None) {
        const Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, selection, owner, CurrentTime);
        taken = XGetSelectionOwner(d, selection) == owner;
    }
    XUngrabServer(d);
    XSync(d, False);
    if (!taken) {
        XCloseDisplay(d);
        return false;
    }
    m_display = d;
    return true;
}
