#pragma once

// The emulator's settings from the environment (see V4l2Emu.h for the variables).

#include <string>
#include <vector>

namespace v4l2emu {

enum class Family { Bttv, Saa7134, Cx88 };

struct EmuConfig {
    std::string path;
    std::vector<unsigned> stationsKHz;
    Family family = Family::Saa7134;
    unsigned lockMs = 0;
    bool pathFile = false; // V4L2EMU_PATH_FILE=1: a real file at the path is the card's presence

    // Reads V4L2EMU_*; a malformed value falls back to the default and says so on stderr.
    static EmuConfig FromEnvironment();
};

} // namespace v4l2emu
