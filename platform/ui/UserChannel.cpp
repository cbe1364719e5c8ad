/*
 * Serves a per-user name over a QLocalServer and wraps the POSIX Client for one-shot sends. Listen
 * first takes an exclusive flock on "<name>.lock" in the socket folder, and only while holding it
 * removes a leftover socket file and starts listening. The lock descriptor and the server live
 * until the destructor. Each accepted connection is checked with SO_PEERCRED, and its data is
 * split into lines, each emitted as Request with the socket for replies.
 */
#include "platform/ui/UserChannel.h"

#include "platform/ui/UserChannelClient.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace userchannel {

QString Folder() {
    return QFile::decodeName(QByteArray::fromStdString(FolderPath()));
}

// When Connect fails the && skips the write; the Client's destructor closes the connection, so
// nothing waits for an answer.
bool Send(const QString& name, const QByteArray& request) {
    Client client;
    return client.Connect(QFile::encodeName(name).toStdString()) &&
           client.WriteLine(request.toStdString());
}

} // namespace userchannel

namespace {

// Whether the process at the other end of `client` runs as this process's user. The folder's
// mode keeps others out already; this holds even where that mode was changed.
bool SameUser(QLocalSocket* client) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(static_cast<int>(client->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                   &size) != 0) {
        std::fprintf(stderr, "vondra: a local connection refused: SO_PEERCRED: %s\n",
                     std::strerror(errno));
        return false;
    }
    // Only the uid decides; the pid is read just for the message.
    if (peer.uid == getuid())
        return true;
    std::fprintf(stderr, "vondra: a local connection of user %u (process %d) refused\n",
                 static_cast<unsigned>(peer.uid), static_cast<int>(peer.pid));
    return false;
}

} // namespace

UserChannelServer::UserChannelServer(QObject* parent) : QObject(parent) {}

// The socket file is removed while the lock is still held, so a process that takes the lock next
// never finds this one's socket in use.
UserChannelServer::~UserChannelServer() {
    if (m_server != nullptr) {
        m_server->close();
        QFile::remove(m_path);
    }
    if (m_lockFd >= 0)
        close(m_lockFd);
}

bool UserChannelServer::Listen(const QString& name) {
    // A second call while serving succeeds without doing anything.
    if (m_server != nullptr)
        return true;
    // Cleared first so HeldElsewhere describes only this attempt.
    m_heldElsewhere = false;
    const QString folder = userchannel::Folder();
    if (folder.isEmpty())
        return false;
    const QByteArray lock = QFile::encodeName(folder + u'/' + name + QStringLiteral(".lock"));
    // The lock file is created once and left in place; what counts is the lock on it, which ends
    // when fd is closed or the process exits.
    const int fd = open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK; any other errno leaves
    // m_heldElsewhere false.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_heldElsewhere = errno == EWOULDBLOCK;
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
        // Dropping the lock on failure leaves the name free for another process.
        close(m_lockFd);
        m_lockFd = -1;
        return false;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal can stand for several connections, so all pending ones are
        // taken.
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            if (!SameUser(client)) {
                client->abort();
                client->deleteLater();
                continue;
            }
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // Lines only; a client that never ends its line is held to a short one.
                while (client->canReadLine()) {
                    // readLine(256) returns at most 255 bytes, so a longer line arrives as several
                    // pieces, each emitted as its own request; trimmed drops the break and
                    // surrounding whitespace.
                    const QByteArray line = client->readLine(256).trimmed();
                    emit Request(line, client);
                }
                // What remains here has no line break; more than 256 such bytes means the line is
                // too long.
                if (client->bytesAvailable() > 256)
                    client->abort();
            });
        }
    });
    return true;
}
