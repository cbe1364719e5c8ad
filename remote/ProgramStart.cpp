/*
 * Finds the executable's own folder and starts a program from it with posix_spawn, with no shell,
 * in a new session and with an empty signal mask. A detached thread then reaps the child and
 * clears the optional running flag.
 */
#include "remote/ProgramStart.h"

#include <cerrno>
#include <csignal>
#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

std::string ProgramStart::OwnFolder() {
    char path[PATH_MAX];
    // readlink does not terminate the text, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    std::string exe(path, static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

int ProgramStart::Start(const std::string& folder, const std::string& name,
                        std::shared_ptr<std::atomic<bool>> running) {
    if (folder.empty())
        return ENOENT;
    const std::string path = folder + "/" + name;
    // Checking first lets a missing file report ENOENT apart from a spawn error.
    if (access(path.c_str(), F_OK) != 0)
        return ENOENT;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    // The empty mask keeps the child from inheriting signals this process blocks.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return rc;
    if (running)
        running->store(true);
    // The tuner outlives any interest we have in it; only its exit status must be collected.
    std::thread([pid, running = std::move(running)] {
        // waitpid is retried only on EINTR; the flag is cleared however the wait ends.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (running)
            running->store(false);
    }).detach();
    return 0;
}
