/*
 * Exercises unixsocket::Connect and Accepts against a real listening socket made in a fresh
 * temporary folder. A connect to it must give a close-on-exec descriptor. Each failure must return
 * -1 with errno saying why: ENOENT for a missing file, ENAMETOOLONG for a path too long for
 * sockaddr_un, and ECONNREFUSED once the listener is closed but its file remains. Accepts must be
 * false in each of these.
 */
#include "platform/base/UnixSocket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening socket in a fresh folder of its own, removed again at the end.
class Listener {
public:
    // If mkdtemp or any socket step fails, m_fd stays -1 and Listening() reports it, which the
    // test asserts on.
    Listener() {
        char pattern[] = "/tmp/vondra-socket-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        m_dir = pattern;
        m_path = m_dir + "/listen";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, m_path.c_str(), m_path.size() + 1);
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (m_fd < 0 ||
            bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_fd, 4) != 0)
            Stop();
    }
    // The socket file is unlinked first, because rmdir fails on a folder that still holds it.
    ~Listener() {
        Stop();
        unlink(m_path.c_str());
        rmdir(m_dir.c_str());
    }
    bool Listening() const { return m_fd >= 0; }
    // Closes the listening end; the socket's file stays, so a connect is refused.
    void Stop() {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }
    const std::string& Path() const { return m_path; }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
    std::string m_path;
    int m_fd = -1;
};

TEST(UnixSocket, ConnectsToAListenerAndSaysWhyNotOtherwise) {
    Listener listener;
    ASSERT_TRUE(listener.Listening()) << std::strerror(errno);

    const int fd = unixsocket::Connect(listener.Path());
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    close(fd);
    EXPECT_TRUE(unixsocket::Accepts(listener.Path()));

    struct Case {
        const char* what;
        std::string path;
        int error;
    };
    // The name part alone is as long as sun_path, so the whole path cannot fit with its
    // terminator.
    const std::string tooLong =
        listener.Dir() + "/" + std::string(sizeof(sockaddr_un::sun_path), 'x');
    const Case cases[] = {
        {"no such file", listener.Dir() + "/absent", ENOENT},
        {"longer than a socket address holds", tooLong, ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // errno is cleared first so the check sees only what Connect set.
        errno = 0;
        EXPECT_EQ(unixsocket::Connect(c.path), -1);
        EXPECT_EQ(errno, c.error) << std::strerror(errno);
        EXPECT_FALSE(unixsocket::Accepts(c.path));
    }

    listener.Stop();
    errno = 0;
    EXPECT_EQ(unixsocket::Connect(listener.Path()), -1);
    EXPECT_EQ(errno, ECONNREFUSED) << std::strerror(errno);
    EXPECT_FALSE(unixsocket::Accepts(listener.Path()));
}

} // namespace
