#include "platform/ui/UserChannel.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace userchannel {

QString Folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    QString base = runtime != nullptr && *runtime == '/'
                       ? QString::fromLocal8Bit(runtime) + QStringLiteral("/vondra")
                       : QStringLiteral("/tmp/vondra-%1").arg(getuid());
    const QByteArray path = QFile::encodeName(base);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Only a folder of this user's that no one else may enter holds the sockets.
    struct stat st {};
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 0077) != 0)
        return {};
    return base;
}

bool Send(const QString& name, const QByteArray& request, int timeoutMs) {
    const QString folder = Folder();
    if (folder.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(folder + u'/' + name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request + '\n');
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written;
}

} // namespace userchannel

UserChannelServer::UserChannelServer(QObject* parent) : QObject(parent) {}

UserChannelServer::~UserChannelServer() {
    if (m_server != nullptr) {
        m_server->close();
        QFile::remove(m_path);
    }
    if (m_lockFd >= 0)
        close(m_lockFd);
}

bool UserChannelServer::Listen(const QString& name) {
    if (m_server != nullptr)
        return true;
    const QString folder = userchannel::Folder();
    if (folder.isEmpty())
        return false;
    const QByteArray lock = QFile::encodeName(folder + u'/' + name + QStringLiteral(".lock"));
    const int fd = open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_lockFd = fd;
    // The lock is ours: a socket file still there belongs to a process that has ended.
    m_path = folder + u'/' + name;
    QLocalServer::removeServer(m_path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        delete server;
        close(m_lockFd);
        m_lockFd = -1;
        return false;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // Lines only; a client that never ends its line is held to a short one.
                while (client->canReadLine()) {
                    const QByteArray line = client->readLine(256).trimmed();
                    emit Request(line);
                }
                if (client->bytesAvailable() > 256)
                    client->abort();
            });
        }
    });
    return true;
}
