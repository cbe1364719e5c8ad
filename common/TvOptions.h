#pragma once

// The television region and the composite and S-video standard, as stored beside the
// renderer's choice (Software\Vondra\Video, REG_SZ values):
//   Region         a region's code ("KR", "DE", "UK", ...); missing or unknown: Korea.
//   InputStandard  "auto" (ask the card, falling back to the region's default), "default" (the
//                  region's default), or a standard's name ("PAL_BG", "NTSC_M", ...); missing
//                  or anything else: "auto".
// Reading never creates them; the channel page writes Region, a user pins InputStandard.
//
// Thread: the caller's (the user-interface thread in the programs).

#include "platform/base/Win32Types.h"
#include "platform/media/tv/TvRegions.h"

#include <string_view>

namespace tvoptions {

inline constexpr const char* kOptionsKey = "Software\\Vondra\\Video";
inline constexpr const char* kRegion = "Region";
inline constexpr const char* kInputStandard = "InputStandard";

// The stored region; Korea when none or an unknown one is stored.
const TvRegion& ReadRegion();
// Stores a region's code. Failures are silent.
void WriteRegion(std::string_view code);
// What the video decoder's put_TVFormat takes for composite and S-video: 0 (detect) for a
// missing value, "auto" or a text naming nothing; the region's input standard for "default";
// a named standard's bits.
LONG ReadInputStandard(const TvRegion& region);

} // namespace tvoptions
