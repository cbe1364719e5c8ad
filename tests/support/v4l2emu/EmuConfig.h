#pragma once

// The emulator's settings from the environment (see V4l2Emu.h for the variables).

#include <cstdint>
#include <string>
#include <vector>

namespace v4l2emu {

// The picture control ranges (EmuControls.cpp) come from the chip family; the card's shape
// (its inputs, tuner and sound) from the board.
enum class Family { Bttv, Saa7134, Cx88 };

// What an input shows.
enum class Feed { Tuner, Camera, None };

// What VIDIOC_QUERYSTD tells of a source: nothing (ENOTTY: cx88, usbtv, cx231xx), only 50 Hz
// from 60 Hz (bttv: V4L2_STD_625_50 or V4L2_STD_525_60), or the source's standard.
enum class Detect { None, LineRate, Full };

struct InputDef {
    const char* name;
    uint32_t type;     // V4L2_INPUT_TYPE_*
    uint32_t audioset; // bit n: audio input n goes with it
    Feed feed;
};

struct EmuConfig {
    std::string path;
    std::string statePath; // the shared state's file (EmuShared.h)
    std::vector<unsigned> stationsKHz;
    Family family = Family::Saa7134;
    std::string board = "saa7134"; // the V4L2EMU_FAMILY name
    std::vector<InputDef> inputs;
    bool tuner = true;            // a tuner (V4L2_CAP_TUNER) behind the tuner inputs
    bool audio = true;            // audio inputs (V4L2_CAP_AUDIO)
    bool lowTuner = false;        // V4L2_TUNER_CAP_LOW: frequencies in 62.5 Hz units
    bool frameRateControl = true; // G_PARM with TIMEPERFRAME, S_PARM, ENUM_FRAMEINTERVALS
    uint32_t pixelFormat = 0;     // V4L2_PIX_FMT_*: YUYV, UYVY, BGR24 or RGB24
    uint64_t standards = 0;       // the standards the card offers (its tvnorms); 0: none at all
    Detect detect = Detect::Full;
    // The standard the camera feed (composite) is sent in; V4L2EMU_SOURCE_STD.
    uint64_t sourceStd = 0;
    // V4L2EMU_STD_LOG: a file every VIDIOC_S_STD that succeeds is appended to; empty for none.
    std::string stdLog;
    unsigned lockMs = 0;
    bool pathFile = false; // V4L2EMU_PATH_FILE=1: a real file at the path is the card's presence

    // Reads V4L2EMU_*; a malformed value falls back to the default and says so on stderr.
    static EmuConfig FromEnvironment();
};

} // namespace v4l2emu
