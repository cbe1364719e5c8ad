#pragma once

// The television systems of the world, as the tuner, the card drivers and the channel page
// need them: each region's standard for the tuner, its antenna and cable channel plans, and
// the standard a composite or S-video source is assumed to use when the card cannot tell.
//
// Standards are V4L2's ids (the bits of v4l2_std_id), the one numbering that names every
// system a card can decode; the Win32 side only knows them through the tuner's country code.
//
// A plan maps channel numbers onto picture carriers. The registration strings hold one
// character per channel number (antenna 0..69, cable 0..125), so a plan whose channels are
// named (E5, S21, R1, K01, 5A) has a fixed number for each name inside those ranges.
//
// Thread: any; everything here is constant.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

using TvStandard = std::uint64_t;

// The V4L2 ids used by the regions (linux/videodev2.h).
namespace tvstd {
inline constexpr TvStandard PAL_B = 0x00000001, PAL_B1 = 0x00000002, PAL_G = 0x00000004,
                            PAL_H = 0x00000008, PAL_I = 0x00000010, PAL_D = 0x00000020,
                            PAL_D1 = 0x00000040, PAL_K = 0x00000080, PAL_M = 0x00000100,
                            PAL_N = 0x00000200, PAL_Nc = 0x00000400, PAL_60 = 0x00000800,
                            NTSC_M = 0x00001000, NTSC_M_JP = 0x00002000, NTSC_443 = 0x00004000,
                            NTSC_M_KR = 0x00008000, SECAM_B = 0x00010000, SECAM_D = 0x00020000,
                            SECAM_G = 0x00040000, SECAM_H = 0x00080000, SECAM_K = 0x00100000,
                            SECAM_K1 = 0x00200000, SECAM_L = 0x00400000, SECAM_LC = 0x00800000;
inline constexpr TvStandard PAL_BG = PAL_B | PAL_B1 | PAL_G;
inline constexpr TvStandard PAL_DK = PAL_D | PAL_D1 | PAL_K;
inline constexpr TvStandard SECAM_DK = SECAM_D | SECAM_K | SECAM_K1;
inline constexpr TvStandard NTSC = NTSC_M | NTSC_M_JP | NTSC_M_KR;
inline constexpr TvStandard PAL = PAL_BG | PAL_DK | PAL_H | PAL_I;
inline constexpr TvStandard SECAM = SECAM_B | SECAM_G | SECAM_H | SECAM_DK | SECAM_L | SECAM_LC;
inline constexpr TvStandard LINES_525 = NTSC | NTSC_443 | PAL_M | PAL_60;
inline constexpr TvStandard LINES_625 = PAL | PAL_N | PAL_Nc | SECAM;
} // namespace tvstd

// 525 or 625; 0 for an empty or mixed set.
int LinesOf(TvStandard standard);

// "NTSC_M", "NTSC_M_KR", "PAL_BG", "SECAM_L", ... as InputStandard stores them and the
// card emulator's settings name them (also accepted with '-' for '_', any case); 0 for none.
TvStandard StandardByName(std::string_view name);
// The name of one of the regions' standards; "" for another set.
std::string_view NameOfStandard(TvStandard standard);

struct TvChannel {
    int number;       // its place in the registration string
    const char* name; // as the plan names it ("E5", "S21"); nullptr when the number is its name
    long pictureKHz;  // picture carrier
};

struct TvPlan {
    const char* id;                      // the plan's name ("us-bcast", "europe-west")
    std::span<const TvChannel> channels; // in number order
    int first, last;                     // lowest and highest number in use
};

struct TvRegion {
    const char* code; // as Region stores it: "KR", "US", "DE", ...
    long countryCode; // Win32's CTRY_ value, what the tuner's put_CountryCode takes
    unsigned nameId;  // its name in the string table (the channel page's drop-down)
    TvStandard tunerStandard;
    TvStandard inputStandard; // composite and S-video when the card cannot tell
    const TvPlan& antenna;
    const TvPlan& cable;
};

// The regions' names in the string table: region i of TvRegions() is kIdsRegionFirst + i.
inline constexpr unsigned kIdsRegionFirst = 160;
inline constexpr unsigned kRegionCount = 27;

// Every region, in the drop-down's order; the first is the default (KR).
std::span<const TvRegion> TvRegions();
// The region stored as code (any case; "GB" is "UK"); the default for an unknown or empty code.
const TvRegion& RegionByCode(std::string_view code);
// The region of a tuner country code; nullptr for none.
const TvRegion* RegionByCountry(long countryCode);

// The channel of a number; nullptr when the plan has none.
const TvChannel* ChannelOf(const TvPlan& plan, int number);
// Picture carrier of a channel number in Hz; 0 when the plan has none.
long PictureHzOf(const TvPlan& plan, int number);

// The sound carrier's distance above the picture carrier under a tuner standard, in Hz:
// 4.5 MHz for M and N, 5.5 for B/G, 5.9996 for I, 6.5 for D/K and L.
long SoundOffsetHzOf(TvStandard standard);
