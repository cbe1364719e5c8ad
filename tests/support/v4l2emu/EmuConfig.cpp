#include "EmuConfig.h"

#include "V4l2Emu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace v4l2emu {

namespace {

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

    if (const char* stations = std::getenv("V4L2EMU_STATIONS"))
        config.stationsKHz = ParseStations(stations);
    else
        config.stationsKHz.assign(std::begin(kDefaultStationsKHz), std::end(kDefaultStationsKHz));

    const char* family = std::getenv("V4L2EMU_FAMILY");
    if (!family || !*family || std::strcmp(family, "saa7134") == 0)
        config.family = Family::Saa7134;
    else if (std::strcmp(family, "bttv") == 0)
        config.family = Family::Bttv;
    else if (std::strcmp(family, "cx88") == 0)
        config.family = Family::Cx88;
    else
        std::fprintf(stderr, "v4l2emu: unknown V4L2EMU_FAMILY '%s'; using saa7134\n", family);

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
