#pragma once

// Starting the receiver with the desktop session: the entry sigwake.desktop in the session's
// autostart folder ($XDG_CONFIG_HOME/autostart, ~/.config/autostart when unset), which the
// desktop reads at login. The entry is the installed sigwake-autostart.desktop, copied as it
// is; a receiver that runs from a folder with no installed entry beside it (a build folder)
// writes an entry that starts its own executable by its full path.
//
// Thread: the user-interface thread.

#include <string>

class Autostart {
public:
    // `programFolder`: the folder of the receiver's own executable.
    explicit Autostart(std::string programFolder);

    // The entry in the session's autostart folder.
    static std::string EntryPath();
    // The installed entry, found from the program's folder by the install layout.
    std::string TemplatePath() const;

    // True when the session's entry exists.
    bool IsEnabled() const;
    // Writes the session's entry (creating the folder). False when it cannot be written.
    bool Enable() const;
    // Removes the session's entry. True when no entry is left.
    bool Disable() const;

private:
    // The entry written when no installed one is found.
    std::string OwnEntry() const;

    std::string m_programFolder;
};
