// Sigwake: the remote-control receiver. Reads no command-line options of its own, and hands
// Qt none either.

#include "common/StoreMessages.h"
#include "remote/CRemoteApp.h"
#include "remote/RemoteResources.h"

#include <QApplication>

int main(int, char** argv) {
    int argc = 1;
    char* args[] = {argv[0], nullptr};
    QApplication app(argc, args);
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    // A settings store that is locked, cannot be written or was set aside is told in a box.
    storemsg::Install(kReceiverProgram);
    CRemoteApp remote;
    if (!remote.InitInstance())
        return 0;
    const int code = QApplication::exec();
    storemsg::ShowPending(); // the port index written at the end
    return code;
}
