#pragma once

// The process's file size limit for one test: while it is set, a write past `bytes` fails with
// EFBIG (SIGXFSZ, which would end the process, is ignored meanwhile), standing in for a device
// that stops taking data. The previous limit and signal action come back at Lift() or at the
// end of the scope, whichever comes first, so a failing assertion leaves nothing behind.

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &m_previousAction);
        ::getrlimit(RLIMIT_FSIZE, &m_previousLimit);
        rlimit limit = m_previousLimit;
        limit.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) == 0)
            m_set = true;
        else
            m_error = std::string("setrlimit(RLIMIT_FSIZE): ") + std::strerror(errno);
    }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Set() const { return m_set; }
    const std::string& Error() const { return m_error; }

    void Lift() {
        if (m_lifted)
            return;
        m_lifted = true;
        ::setrlimit(RLIMIT_FSIZE, &m_previousLimit);
        ::sigaction(SIGXFSZ, &m_previousAction, nullptr);
    }

private:
    struct sigaction m_previousAction {};
    rlimit m_previousLimit{};
    bool m_set = false;
    bool m_lifted = false;
    std::string m_error;
};

} // namespace testsupport
