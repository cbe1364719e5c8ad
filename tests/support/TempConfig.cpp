/*
 * Builds a private tree under /tmp with config, videos and run folders, saves whichever of the
 * three XDG variables were set, and points all three at the new folders; the destructor puts back
 * or unsets each one and removes the tree.
 */
#include "tests/support/TempConfig.h"

#include <cstdlib>
#include <filesystem>

namespace testsupport {

TempConfig::TempConfig() {
    char pattern[] = "/tmp/vondra-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    // When mkdtemp fails, the folders are made under /tmp itself, and the destructor then skips
    // remove_all so that /tmp is left alone.
    m_root = dir ? dir : "/tmp";
    m_config = m_root + "/config";
    m_videos = m_root + "/videos";
    std::filesystem::create_directories(m_config);
    std::filesystem::create_directories(m_videos);
    m_runtime = m_root + "/run";
    std::filesystem::create_directories(m_runtime);
    // Owner-only rights on the runtime folder, the mode expected of XDG_RUNTIME_DIR.
    std::filesystem::permissions(m_runtime, std::filesystem::perms::owner_all);
    if (const char* v = std::getenv("XDG_RUNTIME_DIR")) {
        m_hadRuntime = true;
        m_oldRuntime = v;
    }
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) {
        m_hadConfig = true;
        m_oldConfig = v;
    }
    if (const char* v = std::getenv("XDG_VIDEOS_DIR")) {
        m_hadVideos = true;
        m_oldVideos = v;
    }
    setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
    setenv("XDG_VIDEOS_DIR", m_videos.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
}

TempConfig::~TempConfig() {
    if (m_hadConfig)
        setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (m_hadVideos)
        setenv("XDG_VIDEOS_DIR", m_oldVideos.c_str(), 1);
    else
        unsetenv("XDG_VIDEOS_DIR");
    if (m_hadRuntime)
        setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (m_root != "/tmp")
        std::filesystem::remove_all(m_root, ec);
}

} // namespace testsupport
