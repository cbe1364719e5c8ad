#include "EmuConfig.h"

#include "EmuStandards.h"
#include "V4l2Emu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <linux/videodev2.h>

namespace v4l2emu {

namespace {

// Inputs as the drivers name them.
constexpr InputDef kTelevision = {"Television", V4L2_INPUT_TYPE_TUNER, 1u << 0, Feed::Tuner};
constexpr InputDef kComposite1 = {"Composite1", V4L2_INPUT_TYPE_CAMERA, 1u << 1, Feed::Camera};
constexpr InputDef kSVideo = {"S-Video", V4L2_INPUT_TYPE_CAMERA, 1u << 1, Feed::None};

// Every standard; cx88 lacks NTSC-M-KR, PAL-H and SECAM-Lc; usbtv has the 525-line ones,
// PAL, PAL-Nc and SECAM; stk1160 the 525-line and 625-line ones.
constexpr uint64_t kAll = V4L2_STD_ALL;
constexpr uint64_t kCx88 =
    V4L2_STD_ALL & ~(V4L2_STD_NTSC_M_KR | V4L2_STD_PAL_H | V4L2_STD_SECAM_LC);
constexpr uint64_t kUsbtv = V4L2_STD_525_60 | V4L2_STD_PAL | V4L2_STD_PAL_Nc | V4L2_STD_SECAM;

struct Board {
    const char* name;
    Family family;
    std::vector<InputDef> inputs;
    bool tuner, audio, frameRateControl;
    uint64_t standards;
    Detect detect;
};

// Made at first use: other libraries' constructors reach the emulator before this library's
// own static initialisation may have run.
const std::vector<Board>& Boards() {
    static const std::vector<Board> boards = {
        // The default: a PCI tuner card with its three inputs.
        {"saa7134",
         Family::Saa7134,
         {kTelevision, kComposite1, kSVideo},
         true,
         true,
         true,
         kAll,
         Detect::Full},
        // bttv has no frame-rate control: G_PARM without TIMEPERFRAME, S_PARM and
        // ENUM_FRAMEINTERVALS answer ENOTTY.
        {"bttv",
         Family::Bttv,
         {kTelevision, kComposite1, kSVideo},
         true,
         true,
         false,
         kAll,
         Detect::LineRate},
        {"cx88",
         Family::Cx88,
         {kTelevision, kComposite1, kSVideo},
         true,
         true,
         true,
         kCx88,
         Detect::None},
        // A saa7134 board whose composite signal comes in over the S-video socket.
        {"saa7134-cos",
         Family::Saa7134,
         {kTelevision,
          {"S-Video", V4L2_INPUT_TYPE_CAMERA, 1u << 1, Feed::None},
          {"Composite over S-Video", V4L2_INPUT_TYPE_CAMERA, 1u << 1, Feed::Camera}},
         true,
         true,
         true,
         kAll,
         Detect::Full},
        // A card without S-video.
        {"no-svideo",
         Family::Cx88,
         {kTelevision, kComposite1},
         true,
         true,
         true,
         kCx88,
         Detect::None},
        // USB grabbers: usbtv has no tuner and no audio inputs; an em28xx stick has all three.
        {"usbtv",
         Family::Saa7134,
         {{"Composite", V4L2_INPUT_TYPE_CAMERA, 0, Feed::Camera},
          {"S-Video", V4L2_INPUT_TYPE_CAMERA, 0, Feed::None}},
         false,
         false,
         true,
         kUsbtv,
         Detect::None},
        {"em28xx",
         Family::Saa7134,
         {{"Composite", V4L2_INPUT_TYPE_CAMERA, 1u << 1, Feed::Camera},
          {"S-Video", V4L2_INPUT_TYPE_CAMERA, 1u << 1, Feed::None},
          {"Television", V4L2_INPUT_TYPE_TUNER, 1u << 0, Feed::Tuner}},
         true,
         true,
         true,
         kAll,
         Detect::Full},
        // A USB grabber that detects the standard through its decoder, starting in 525-line
        // mode as usbtv does.
        {"stk1160",
         Family::Saa7134,
         {{"Composite", V4L2_INPUT_TYPE_CAMERA, 0, Feed::Camera},
          {"S-Video", V4L2_INPUT_TYPE_CAMERA, 0, Feed::None}},
         false,
         false,
         true,
         V4L2_STD_525_60 | V4L2_STD_625_50,
         Detect::Full},
        // A digital-video grabber: no standards at all (ENUMSTD, G_STD, S_STD and QUERYSTD
        // answer ENOTTY), one camera input.
        {"hdmi",
         Family::Saa7134,
         {{"Camera 1", V4L2_INPUT_TYPE_CAMERA, 0, Feed::Camera}},
         false,
         false,
         true,
         0,
         Detect::None},
    };
    return boards;
}

bool ParseUnsigned(const char* text, const char** end, unsigned* value) {
    char* stop = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &stop, 10);
    if (stop == text || errno != 0 || v > 0xffffffffUL)
        return false;
    *value = static_cast<unsigned>(v);
    *end = stop;
    return true;
}

std::vector<unsigned> ParseStations(const char* text) {
    std::vector<unsigned> stations;
    const char* p = text;
    while (*p) {
        unsigned khz = 0;
        const char* end = nullptr;
        if (!ParseUnsigned(p, &end, &khz) || (*end && *end != ',')) {
            std::fprintf(stderr,
                         "v4l2emu: V4L2EMU_STATIONS '%s' is not a list of kHz; using none\n", text);
            return {};
        }
        stations.push_back(khz);
        p = *end ? end + 1 : end;
    }
    return stations;
}

} // namespace

EmuConfig EmuConfig::FromEnvironment() {
    EmuConfig config;
    const char* path = std::getenv("V4L2EMU_PATH");
    config.path = path && *path ? path : kDefaultPath;
    if (const char* state = std::getenv("V4L2EMU_STATE"); state && *state) {
        config.statePath = state;
    } else {
        char name[128];
        std::snprintf(name, sizeof name, "/dev/shm/v4l2emu-%u-%zx", unsigned(getuid()),
                      std::hash<std::string>{}(config.path));
        config.statePath = name;
    }

    if (const char* stations = std::getenv("V4L2EMU_STATIONS"))
        config.stationsKHz = ParseStations(stations);
    else
        config.stationsKHz.assign(std::begin(kDefaultStationsKHz), std::end(kDefaultStationsKHz));

    const char* family = std::getenv("V4L2EMU_FAMILY");
    const std::vector<Board>& boards = Boards();
    const Board* board = &boards[0];
    if (family && *family) {
        board = nullptr;
        for (const Board& b : boards)
            if (std::strcmp(family, b.name) == 0)
                board = &b;
        if (!board) {
            std::fprintf(stderr, "v4l2emu: unknown V4L2EMU_FAMILY '%s'; using saa7134\n", family);
            board = &boards[0];
        }
    }
    config.board = board->name;
    config.family = board->family;
    config.inputs = board->inputs;
    config.tuner = board->tuner;
    config.audio = board->audio;
    config.frameRateControl = board->frameRateControl;
    config.standards = board->standards;
    config.detect = board->detect;
    // As the card's composite source always was: NTSC.
    config.sourceStd = board->standards & V4L2_STD_NTSC;
    if (const char* source = std::getenv("V4L2EMU_SOURCE_STD"); source && *source) {
        bool ok = false;
        const uint64_t id = StdByName(source, &ok);
        if (ok)
            config.sourceStd = id;
        else
            std::fprintf(stderr, "v4l2emu: unknown V4L2EMU_SOURCE_STD '%s'; using NTSC\n", source);
    }
    if (const char* log = std::getenv("V4L2EMU_STD_LOG"))
        config.stdLog = log;
    config.pixelFormat = V4L2_PIX_FMT_YUYV;
    if (const char* format = std::getenv("V4L2EMU_FORMAT"); format && *format) {
        if (std::strcmp(format, "uyvy") == 0)
            config.pixelFormat = V4L2_PIX_FMT_UYVY;
        else if (std::strcmp(format, "bgr24") == 0)
            config.pixelFormat = V4L2_PIX_FMT_BGR24;
        else if (std::strcmp(format, "rgb24") == 0)
            config.pixelFormat = V4L2_PIX_FMT_RGB24;
        else if (std::strcmp(format, "yuyv") != 0)
            std::fprintf(stderr, "v4l2emu: unknown V4L2EMU_FORMAT '%s'; using yuyv\n", format);
    }
    if (const char* low = std::getenv("V4L2EMU_TUNER_LOW"))
        config.lowTuner = std::strcmp(low, "1") == 0;

    config.lockMs = kDefaultLockMs;
    if (const char* lock = std::getenv("V4L2EMU_LOCK_MS")) {
        const char* end = nullptr;
        unsigned ms = 0;
        if (ParseUnsigned(lock, &end, &ms) && *end == '\0')
            config.lockMs = ms;
        else
            std::fprintf(stderr, "v4l2emu: V4L2EMU_LOCK_MS '%s' is not a number; using %u\n", lock,
                         kDefaultLockMs);
    }
    if (const char* file = std::getenv("V4L2EMU_PATH_FILE"))
        config.pathFile = std::strcmp(file, "1") == 0;
    return config;
}

} // namespace v4l2emu
