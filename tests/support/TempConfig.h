#pragma once

// A fresh configuration folder for one test: sets XDG_CONFIG_HOME (and XDG_VIDEOS_DIR) to new
// temporary folders and restores the old values and removes the folders afterwards.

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
    const std::string& VideosDir() const { return m_videos; } // $XDG_VIDEOS_DIR

private:
    std::string m_root, m_config, m_videos;
    std::string m_oldConfig, m_oldVideos;
    bool m_hadConfig = false, m_hadVideos = false;
};

} // namespace testsupport
