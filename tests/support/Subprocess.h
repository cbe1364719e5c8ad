#pragma once

// Starting the built programs from tests: no shell, the current environment, output captured
// to files so a test can read what a program printed.

#include "tests/support/Wait.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Folder of the built programs (<build>/bin), from the VONDRA_BIN_DIR that CTest sets.
std::string BinDir();

class Subprocess {
public:
    // Starts argv[0] (a path) with the given arguments; stdout and stderr go to temporary files.
    explicit Subprocess(std::vector<std::string> argv);
    ~Subprocess(); // ends the process (SIGKILL) if it still runs
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running();
    // Waits up to `timeout` for the exit; the exit code, or nullopt if still running.
    // A process ended by a signal gives 128 + the signal number.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    void Signal(int signal);
    std::string Stdout() const;
    std::string Stderr() const;

private:
    pid_t m_pid = -1;
    std::optional<int> m_exit;
    std::string m_outPath, m_errPath;
};

// What `command`, run by the shell, prints on stdout (empty when it cannot start).
std::string CommandOutput(const std::string& command);

} // namespace testsupport
