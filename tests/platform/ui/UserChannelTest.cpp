// The per-user local sockets: one server per name, requests as lines with answers on the same
// connection, and a connection from a process of another user closed unread even where the
// folder's mode would let it in.

#include "platform/ui/UserChannel.h"
#include "platform/ui/UserChannelClient.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using testsupport::WaitUntil;

constexpr uid_t kNobody = 65534;

// Runs `child` in a forked process and returns its exit code, serving this process's event
// loop meanwhile; -1 when it did not end within a minute.
int RunForked(const std::function<int()>& child) {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(child());
    int status = 0;
    const bool ended = WaitUntil(
        [&] {
            QCoreApplication::processEvents();
            return waitpid(pid, &status, WNOHANG) == pid;
        },
        60s);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A process of user `uid` connects to `path` and sends a line: 0 when the server then closed
// the connection without a word, 1 when it answered, 2 when it could not connect at all.
int ConnectAs(uid_t uid, const std::string& path) {
    if (uid != getuid() && (setgid(uid) != 0 || setuid(uid) != 0))
        return 3;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 2;
    const char line[] = "ping\n";
    if (send(fd, line, sizeof line - 1, MSG_NOSIGNAL) != sizeof line - 1)
        return 0;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 30000) != 1)
        return 4;
    char answer[16];
    const ssize_t n = recv(fd, answer, sizeof answer, 0);
    return n > 0 ? 1 : 0;
}

TEST(UserChannelTest, OneServerAnswersItsOwnUserOnlyAndRefusesOthers) {
    if (getuid() != 0)
        GTEST_SKIP() << "a process of another user is made with setuid, which needs root";
    testsupport::TempConfig config;
    UserChannelServer server;
    ASSERT_TRUE(server.Listen("probe"));
    // One server per name: a second is refused, held by the first.
    UserChannelServer second;
    EXPECT_FALSE(second.Listen("probe"));
    EXPECT_TRUE(second.HeldElsewhere());

    std::vector<QByteArray> requests;
    QObject::connect(&server, &UserChannelServer::Request,
                     [&](const QByteArray& line, QLocalSocket* client) {
                         requests.push_back(line);
                         client->write("pong\n");
                         client->flush();
                     });
    const std::string folder = userchannel::FolderPath();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/probe";

    // This user's client: the line arrives and the answer comes back on the connection.
    EXPECT_EQ(RunForked([&] {
                  userchannel::Client client;
                  return client.Connect("probe") && client.WriteLine("hello") &&
                                 client.ReadLine(30000) == "pong"
                             ? 0
                             : 1;
              }),
              0);
    ASSERT_EQ(requests, std::vector<QByteArray>{"hello"});

    // Folder and socket opened to everyone, as a careless chmod would: nobody's process gets
    // in, its line is never read and the connection is closed.
    ASSERT_EQ(chmod(config.Root().c_str(), 0711), 0);
    ASSERT_EQ(chmod(config.RuntimeDir().c_str(), 0711), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
    ASSERT_EQ(chmod(path.c_str(), 0777), 0);
    EXPECT_EQ(RunForked([&] { return ConnectAs(kNobody, path); }), 0);
    EXPECT_EQ(requests.size(), 1u);
    // The same way in, as this user: answered.
    EXPECT_EQ(RunForked([&] { return ConnectAs(getuid(), path); }), 1);
    EXPECT_EQ(requests.size(), 2u);
    // The client no longer trusts a folder others may enter.
    EXPECT_EQ(userchannel::FolderPath(), "");
    chmod(folder.c_str(), 0700);
}

} // namespace
