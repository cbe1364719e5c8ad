#pragma once

// A named local socket per user, for the programs of one user to find and ask each other
// whatever display or toolkit platform each runs on: the receiver's single instance (and its
// menu asked for by a second start), the tuner's "are you running / end".
//
// The sockets live in $XDG_RUNTIME_DIR/vondra (made with mode 0700), or /tmp/vondra-<uid>
// without a runtime folder. A server holds an exclusive lock on "<name>.lock" beside its
// socket for its life, so of two processes of the user that start at once exactly one serves
// the name, and a socket file left by a process that died is replaced. A request is one line of
// text; a server may answer on the same connection with lines of its own. A connection from a
// process of another user (the kernel's SO_PEERCRED says whose it is) is closed unread.
//
// Thread: the user-interface thread (the server's requests arrive through its event loop).

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QString>

class QLocalServer;

namespace userchannel {

// The folder of the sockets; "" when it cannot be made (see FolderPath).
QString Folder();

// Sends `request` to the server of `name`: true when one took the connection and the line
// was written to it.
bool Send(const QString& name, const QByteArray& request);

} // namespace userchannel

class UserChannelServer : public QObject {
    Q_OBJECT
public:
    explicit UserChannelServer(QObject* parent = nullptr);
    ~UserChannelServer() override; // stops serving; the lock ends with it

    // Serves `name` for this process: false when another process of this user serves it
    // (then HeldElsewhere() is true), or the folder cannot be used.
    bool Listen(const QString& name);
    bool Listening() const { return m_server != nullptr; }
    // The last Listen failed because another process holds the name's lock.
    bool HeldElsewhere() const { return m_heldElsewhere; }

signals:
    // One line a client sent, without its line break. `client` is the connection it came on,
    // for an answer; it is deleted (later) once the client disconnects.
    void Request(const QByteArray& line, QLocalSocket* client);

private:
    QLocalServer* m_server = nullptr;
    int m_lockFd = -1;
    QString m_path;
    bool m_heldElsewhere = false;
};
