#pragma once

// A fresh configuration folder for one test: sets XDG_CONFIG_HOME (and XDG_VIDEOS_DIR and
// XDG_RUNTIME_DIR, where the programs of one user find each other's sockets) to new temporary
// folders and restores the old values and removes the folders afterwards.

#include <string>

namespace testsupport {

class TempConfig {
public:
    TempConfig();
    ~TempConfig();
    TempConfig(const TempConfig&) = delete;
    TempConfig& operator=(const TempConfig&) = delete;

    const std::string& Root() const { return m_root; }         // the temporary folder
    const std::string& ConfigHome() const { return m_config; } // $XDG_CONFIG_HOME
    std::string StoreFolder() const { return m_config + "/vondra"; }
    const std::string& VideosDir() const { return m_videos; }   // $XDG_VIDEOS_DIR
    const std::string& RuntimeDir() const { return m_runtime; } // $XDG_RUNTIME_DIR

private:
    std::string m_root, m_config, m_videos, m_runtime;
    std::string m_oldConfig, m_oldVideos, m_oldRuntime;
    bool m_hadConfig = false, m_hadVideos = false, m_hadRuntime = false;
};

} // namespace testsupport
