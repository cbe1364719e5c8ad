#pragma once

// A small disk of its own for one test: a tmpfs of `bytes` mounted on a new folder inside
// `parent`, so a recording can fill a file system for real. Mounting needs the right to mount:
// the binaries that use it run in a mount namespace of their own (vondra_test OWN_MOUNTS in
// cmake/Vondra.cmake), where any user has it. When mounting fails anyway Mounted() is false and
// Error() says why, for the test's failure. Unmounted (lazily, so a file still open cannot keep
// it) and removed at the end.

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class SmallDisk {
public:
    SmallDisk(const std::string& parent, unsigned long bytes) {
        std::string pattern = parent + "/disk.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            m_error = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        m_path = pattern;
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            m_error = std::string("mount -t tmpfs: ") + std::strerror(errno);
        else
            m_mounted = true;
    }
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty())
            ::rmdir(m_path.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Path() const { return m_path; }
    const std::string& Error() const { return m_error; }

private:
    std::string m_path;
    std::string m_error;
    bool m_mounted = false;
};

} // namespace testsupport
