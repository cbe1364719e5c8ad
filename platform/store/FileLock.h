#pragma once

// An advisory whole-file lock (flock) held for the lifetime of the object. It serialises
// read-modify-write sequences of separate processes on one file of the configuration folder.

#include <string>

namespace store {

class FileLock {
public:
    // Opens (creating) `path` and blocks until the exclusive lock is held. When the file cannot
    // be opened the object holds nothing and Held() is false; callers go on without the lock.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace store
