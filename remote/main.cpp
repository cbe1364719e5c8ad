// Sigwake: the remote-control receiver. Reads no command-line options of its own, and hands
// Qt none either.

#include "remote/CRemoteApp.h"
#include "remote/RemoteResources.h"
#include "remote/SessionDisplay.h"

#include <QApplication>

#include <cstdio>

int main(int, char** argv) {
    // Without a display the toolkit would abort; the user is told instead.
    if (sessiondisplay::Choose() == sessiondisplay::Kind::None) {
        std::fprintf(stderr, "Sigwake: cannot open a display; it needs an X11 or Wayland "
                             "desktop (DISPLAY or WAYLAND_DISPLAY).\n");
        return 1;
    }
    int argc = 1;
    char* args[] = {argv[0], nullptr};
    QApplication app(argc, args);
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    CRemoteApp remote;
    if (!remote.InitInstance())
        return 0;
    return QApplication::exec();
}
