#pragma once

// The card's TV standards: the kernel's table of standard names (VIDIOC_ENUMSTD walks it as
// the kernel does), the geometry each standard captures at, and how a picture sent in one
// standard looks on a decoder set to another.

#include <cstdint>
#include <linux/videodev2.h>
#include <string>

namespace v4l2emu {

struct StdName {
    v4l2_std_id id;
    const char* name;
};

// The kernel's VIDIOC_ENUMSTD: entry `index` of the kernel's table among those wholly inside
// `offered`; the sets "NTSC", "PAL" and "SECAM" leave their members listed after them. False
// past the end.
bool EnumStd(v4l2_std_id offered, uint32_t index, StdName* out);

// The kernel's name of a standard or set of its table ("PAL-BG", "SECAM-L"); for another set,
// its bits in hex.
std::string NameOfStd(v4l2_std_id id);

// "PAL_BG", "pal-bg", "SECAM_L", "NTSC_M_KR", "NTSC" ... (the kernel's names, '_' or '-', any
// case); "UNKNOWN" is 0. Sets *ok false for a name it does not know.
v4l2_std_id StdByName(const std::string& name, bool* ok);

// The size and frame period a standard captures at: 525-line standards (and none) the card's
// 640x480 at 1001/30000 s, 625-line ones 720x576 at 1/25 s.
struct Geometry {
    uint32_t width;
    uint32_t height;
    v4l2_fract period;
};
Geometry GeometryOf(v4l2_std_id id);
bool Is525(v4l2_std_id id);

// How a source sent in `source` shows on a decoder set to `set`: in full when the set shares
// its lines and its colour system; without colour when only the lines agree; rolling, and
// without colour, when the line counts differ (the decoder never locks to the source's
// fields). A source or set of 0 (a picture without a standard, a card without standards)
// shows in full.
enum class Decoding { Full, NoColour, Rolling };
Decoding DecodingOf(v4l2_std_id source, v4l2_std_id set);

} // namespace v4l2emu
