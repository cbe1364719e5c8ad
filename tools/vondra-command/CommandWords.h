#pragma once

// The words of vondra-command and what each makes the running tuner do. Every word is a thing
// the tuner already does for its own controls: a command message to the video window where the
// tuner's command codes have one (channel number, input, settings, recording, scan), else the
// key of the control panel's key map that the remote control presses (channel steps, volume,
// mute, the exit key). No Qt and no X here, so the words can be checked alone.

#include "platform/base/Win32Types.h"

#include <optional>
#include <string>
#include <vector>

namespace vondracommand {

enum class Kind {
    Command,     // WM_TUNER_COMMAND to the video window: code, argument
    Key,         // a key pressed into the panel: keysym, with Alt when `alt`
    StopCapture, // the stop of the capture progress dialog
    Scan,        // TC_SCAN_TV or TC_SCAN_CATV, printing each channel reported back
};

struct Action {
    Kind kind = Kind::Command;
    WPARAM code = 0;
    LPARAM argument = 0;
    unsigned long keysym = 0;
    bool alt = false;
    friend bool operator==(const Action&, const Action&) = default;
};

// The action of the words after the program's name; nullopt when they are not a command.
std::optional<Action> Parse(const std::vector<std::string>& words);

} // namespace vondracommand
