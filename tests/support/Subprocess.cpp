/*
 * Runs a program by path through posix_spawn, with stdin read from /dev/null and stdout and stderr
 * written to fresh temporary files that Stdout() and Stderr() read back whole at any time.
 * Running() reaps the child without blocking and caches its decoded exit in m_exit, so Wait() only
 * polls Running() through WaitUntil and returns whatever is cached. The destructor kills and reaps
 * a child that still runs, then deletes both files.
 */
#include "tests/support/Subprocess.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Gives the exit code as a shell reports it: a normal exit gives its status, and a death by signal
// gives 128 plus the signal number (SIGKILL, 9, gives 137); any other status gives -1.
int Decode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

std::string BinDir() {
    const char* dir = std::getenv("VONDRA_BIN_DIR");
    return dir ? dir : "bin";
}

Subprocess::Subprocess(std::vector<std::string> argv) {
    char outPattern[] = "/tmp/vondra-out-XXXXXX";
    char errPattern[] = "/tmp/vondra-err-XXXXXX";
    const int outFd = mkstemp(outPattern);
    const int errFd = mkstemp(errPattern);
    m_outPath = outPattern;
    m_errPath = errPattern;
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    // A failed spawn leaves m_pid at -1, so Running() is false and Wait() returns nullopt at once.
    if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(outFd);
    close(errFd);
}

Subprocess::~Subprocess() {
    if (Running()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    unlink(m_outPath.c_str());
    unlink(m_errPath.c_str());
}

bool Subprocess::Running() {
    // Once an exit is cached, waitpid is not called again, because the pid has been reaped and may
    // already name another process.
    if (m_pid <= 0 || m_exit)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_exit = Decode(status);
        return false;
    }
    return true;
}

std::optional<int> Subprocess::Wait(std::chrono::milliseconds timeout) {
    WaitUntil([this] { return !Running(); }, timeout);
    return m_exit;
}

void Subprocess::Signal(int signal) {
    if (Running())
        kill(m_pid, signal);
}

std::string Subprocess::Stdout() const {
    return ReadFile(m_outPath);
}
std::string Subprocess::Stderr() const {
    return ReadFile(m_errPath);
}

std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

} // namespace testsupport
