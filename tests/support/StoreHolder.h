#pragma once

// Another program holding the settings store's lock, as a user's sqlite3 shell does: the
// sqlite3 command runs BEGIN EXCLUSIVE and a write on the file and keeps the transaction open
// until the object goes. With `blockReaders` the file is first put back into rollback-journal
// mode, where such a lock keeps readers out as well (an older store, or a holder that switched
// it); otherwise readers still read.

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class StoreHolder {
public:
    StoreHolder(const std::string& database, bool blockReaders) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execl("/usr/bin/sqlite3", "sqlite3", "-batch", database.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_input = in[1];
        const std::string script =
            std::string(blockReaders ? "PRAGMA journal_mode=DELETE;\n" : "") +
            "BEGIN EXCLUSIVE;\nINSERT INTO keys(path) VALUES('Held');\n.print locked\n";
        if (::write(m_input, script.data(), script.size()) != static_cast<ssize_t>(script.size()))
            return;
        // Held once the shell has printed its mark after the write.
        std::string printed;
        char buffer[256];
        for (ssize_t n; printed.find("locked\n") == std::string::npos &&
                        (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            printed.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        m_held = printed.find("locked\n") != std::string::npos;
    }
    ~StoreHolder() { Release(); }
    StoreHolder(const StoreHolder&) = delete;
    StoreHolder& operator=(const StoreHolder&) = delete;

    bool Held() const { return m_held; }
    pid_t Pid() const { return m_pid; }

    // Ends the shell (its end of input rolls the transaction back) and waits for it.
    void Release() {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        m_held = false;
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    bool m_held = false;
};

} // namespace testsupport
