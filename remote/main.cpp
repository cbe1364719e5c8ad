// Sigwake: the remote-control receiver. Reads no command-line options of its own, and hands
// Qt none either.

#include "remote/CRemoteApp.h"
#include "remote/RemoteResources.h"

#include <QApplication>

int main(int, char** argv) {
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
