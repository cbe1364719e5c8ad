/*
 * Talks to a per-user local socket with plain POSIX calls, exchanging newline-ended lines.
 * FolderPath picks and checks the folder, Connect joins it to the name and keeps the descriptor,
 * WriteLine sends a whole line, and ReadLine collects received bytes in m_pending and returns them
 * a line at a time. Within ReadLine, a closed peer, an error or an overlong line closes the
 * Client, so Connected() turns false; a timeout or the stop descriptor leaves it open.
 */
#include "platform/ui/UserChannelClient.h"

#include "platform/base/UnixSocket.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace userchannel {

namespace {

// A line longer than this is no line of the protocol: the connection is given up.
constexpr std::size_t kMaxLine = 256;

} // namespace

std::string FolderPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute XDG_RUNTIME_DIR counts; unset, empty or relative falls back to /tmp with
    // the uid, e.g. uid 1000 gives /tmp/vondra-1000.
    const std::string base = runtime != nullptr && *runtime == '/'
                                 ? std::string(runtime) + "/vondra"
                                 : "/tmp/vondra-" + std::to_string(getuid());
    // EEXIST is accepted because the folder may already be there; the checks below decide whether
    // it may be used.
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Only a folder of this user's that no one else may enter holds the sockets.
    struct stat st {};
    // lstat does not follow links, so a symlink in the folder's place fails S_ISDIR; a mode such
    // as 0750 has bits in the 0077 mask and is refused.
    if (lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 0077) != 0)
        return {};
    return base;
}

Client::~Client() {
    Close();
}

void Client::Close() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    // Buffered bytes belong to the old connection and go with it.
    m_pending.clear();
}

bool Client::Connect(const std::string& name) {
    // An earlier connection is closed first, so a Client holds at most one descriptor.
    Close();
    const std::string folder = FolderPath();
    if (folder.empty())
        return false;
    const std::string path = folder + '/' + name;
    const int fd = unixsocket::Connect(path);
    if (fd < 0)
        return false;
    m_fd = fd;
    return true;
}

bool Client::WriteLine(const std::string& line) {
    if (m_fd < 0)
        return false;
    const std::string data = line + '\n';
    std::size_t done = 0;
    // send may write only part; the loop resumes at `done` until the whole line, break included,
    // is out, and a return of 0 counts as failure so the loop cannot spin.
    while (done < data.size()) {
        // MSG_NOSIGNAL: a server that has gone is an answer, not a SIGPIPE.
        const ssize_t n = send(m_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> Client::ReadLine(int timeoutMs, int stop) {
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole call: each poll waits only the time left, so many small reads
    // cannot stretch it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_fd >= 0) {
        // A line already buffered is returned before any wait; bytes after it stay for the next
        // call.
        const auto end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        // Checked only when no break is buffered: 257 bytes without one end the connection.
        if (m_pending.size() > kMaxLine)
            break;
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            wait = static_cast<int>(left.count());
        }
        // With stop below 0 only the first entry is polled.
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {stop, POLLIN, 0}};
        const int n = poll(fds, stop >= 0 ? 2 : 1, wait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        // Stop wins over data that became ready in the same poll, and leaves the connection and
        // its buffer intact.
        if (stop >= 0 && (fds[1].revents & POLLIN) != 0)
            return std::nullopt;
        // Nothing on the socket (a timed-out poll or an event only on stop): loop again, where the
        // deadline check ends a timed wait.
        if (fds[0].revents == 0)
            continue;
        char buffer[512];
        const ssize_t got = recv(m_fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // 0 means the server closed the connection; it and an error both end the connection.
        if (got <= 0)
            break;
        m_pending.append(buffer, static_cast<std::size_t>(got));
    }
    Close();
    return std::nullopt;
}

} // namespace userchannel
