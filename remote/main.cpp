// Sigwake: the remote-control receiver. Its one option, --menu, opens the tray menu as a small
// window (the running receiver's, when one runs): the way in on a desktop without a
// notification area. It hands Qt no options.

#include "common/StoreMessages.h"
#include "remote/CRemoteApp.h"
#include "remote/RemoteResources.h"
#include "platform/x11/SessionDisplay.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc0, char** argv) {
    bool showMenu = false;
    for (int i = 1; i < argc0; ++i)
        if (std::strcmp(argv[i], "--menu") == 0)
            showMenu = true;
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
    // A settings store that is locked, cannot be written or was set aside is told in a box.
    storemsg::Install(kReceiverProgram);
    CRemoteApp remote;
    if (!remote.InitInstance(showMenu))
        return 0;
    const int code = QApplication::exec();
    storemsg::ShowPending(); // the port index written at the end
    return code;
}
