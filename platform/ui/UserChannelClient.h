#pragma once

// The client end of the per-user local sockets (see UserChannel.h), in plain POSIX calls so
// that a program without a Qt event loop (vondra-command) speaks to a server as the programs
// with one do. A request and an answer are lines of text.
//
// Thread: any one thread per Client.

#include <optional>
#include <string>

namespace userchannel {

// The folder of the sockets: $XDG_RUNTIME_DIR/vondra, or /tmp/vondra-<uid> without a runtime
// folder, made with mode 0700 when missing. "" when it cannot be made, or when what is there is
// not a folder of this user's that no one else may enter.
std::string FolderPath();

class Client {
public:
    Client() = default;
    ~Client(); // closes the connection
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Connects to the server of `name`: false when no process of this user serves it.
    bool Connect(const std::string& name);
    bool Connected() const { return m_fd >= 0; }
    // Writes `line` and its line break: false when the server has gone.
    bool WriteLine(const std::string& line);
    // The next line the server sends, without its line break. Nullopt when the server closed
    // the connection, `timeoutMs` passed (-1: no limit), or `stop` (a descriptor, or -1)
    // became readable.
    std::optional<std::string> ReadLine(int timeoutMs = -1, int stop = -1);
    void Close();

private:
    int m_fd = -1;
    std::string m_pending; // read and not yet returned
};

} // namespace userchannel
