#pragma once

// Starting the tuner program from the receiver's own folder: never from the current folder (a
// tray program started from a desktop menu runs in the home folder), never through a shell.

#include <atomic>
#include <memory>
#include <string>

class ProgramStart {
public:
    // The folder of the running executable (from /proc/self/exe); "" when it cannot be read.
    static std::string OwnFolder();

    // Starts `folder`/`name` with no arguments, in a session of its own, with this process's
    // environment. 0 when started, ENOENT when the file is missing, another errno value when
    // it exists but cannot be started. The child is reaped in the background; when `running` is
    // given, it is true from a successful start until the child has ended (set from the
    // reaping thread).
    static int Start(const std::string& folder, const std::string& name,
                     std::shared_ptr<std::atomic<bool>> running = nullptr);
};
