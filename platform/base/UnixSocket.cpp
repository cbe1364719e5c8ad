/*
 * Opens client connections to local stream sockets. Accepts is built on Connect: it probes whether
 * anything is listening, then closes the trial socket at once.
 */
#include "platform/base/UnixSocket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace unixsocket {

int Connect(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating zero must both fit in sun_path, so a path exactly as long as
    // the array is refused.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int rc;
    do {
        rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // close may overwrite errno, so the connect failure's errno is saved and put back.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool Accepts(const std::string& path) {
    const int fd = Connect(path);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

} // namespace unixsocket
