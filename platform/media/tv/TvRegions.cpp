/*
 * Describes the world's television systems as constant tables that callers look up by region code,
 * tuner country code, standard name or channel number. Each TvRegion in kRegions ties a
 * string-table id, two V4L2 standard sets and references to antenna and cable TvPlan tables, and
 * those plans are searched by channel number to get carrier frequencies. Names are matched by
 * SameName, so lookups ignore case and treat '-' as '_'. Nothing is mutable, so the functions need
 * no call order.
 */
#include "platform/media/tv/TvRegions.h"

#include "platform/media/tv/TvPlanTables.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

namespace {

using namespace tvplans;

// Drop-down order: Korea first (the default), the rest grouped by standard and plan.
// Composite and S-video default to the tuner's standard, but for France, Russia and Ukraine:
// what is plugged in there (camcorders, DVD players, game consoles) gives PAL, and SECAM at
// baseband only comes from old video recorders; a card that detects the standard finds those.
constexpr TvRegion kRegions[] = {
    {"KR", 82, kIdsRegionFirst + 0, tvstd::NTSC_M_KR, tvstd::NTSC_M_KR, kUsBroadcast, kUsCable},
    {"US", 1, kIdsRegionFirst + 1, tvstd::NTSC_M, tvstd::NTSC_M, kUsBroadcast, kUsCable},
    {"CA", 2, kIdsRegionFirst + 2, tvstd::NTSC_M, tvstd::NTSC_M, kUsBroadcast, kUsCable},
    {"MX", 52, kIdsRegionFirst + 3, tvstd::NTSC_M, tvstd::NTSC_M, kUsBroadcast, kUsCable},
    {"TW", 886, kIdsRegionFirst + 4, tvstd::NTSC_M, tvstd::NTSC_M, kUsBroadcast, kUsCable},
    {"JP", 81, kIdsRegionFirst + 5, tvstd::NTSC_M_JP, tvstd::NTSC_M_JP, kJapanBroadcast,
     kJapanCable},
    {"DE", 49, kIdsRegionFirst + 6, tvstd::PAL_BG, tvstd::PAL_BG, kEuropeWestBroadcast,
     kEuropeWestCable},
    {"NL", 31, kIdsRegionFirst + 7, tvstd::PAL_BG, tvstd::PAL_BG, kEuropeWestBroadcast,
     kEuropeWestCable},
    {"AT", 43, kIdsRegionFirst + 8, tvstd::PAL_BG, tvstd::PAL_BG, kEuropeWestBroadcast,
     kEuropeWestCable},
    {"ES", 34, kIdsRegionFirst + 9, tvstd::PAL_BG, tvstd::PAL_BG, kEuropeWestBroadcast,
     kEuropeWestCable},
    {"CH", 41, kIdsRegionFirst + 10, tvstd::PAL_BG, tvstd::PAL_BG, kEuropeWestBroadcast,
     kEuropeWestCable},
    {"SE", 46, kIdsRegionFirst + 11, tvstd::PAL_BG, tvstd::PAL_BG, kEuropeWestBroadcast,
     kEuropeWestCable},
    {"NO", 47, kIdsRegionFirst + 12, tvstd::PAL_BG, tvstd::PAL_BG, kEuropeWestBroadcast,
     kEuropeWestCable},
    {"DK", 45, kIdsRegionFirst + 13, tvstd::PAL_BG, tvstd::PAL_BG, kEuropeWestBroadcast,
     kEuropeWestCable},
    {"FI", 358, kIdsRegionFirst + 14, tvstd::PAL_BG, tvstd::PAL_BG, kEuropeWestBroadcast,
     kEuropeWestCable},
    {"UK", 44, kIdsRegionFirst + 15, tvstd::PAL_I, tvstd::PAL_I, kUkBroadcast, kIrelandCable},
    {"IE", 353, kIdsRegionFirst + 16, tvstd::PAL_I, tvstd::PAL_I, kUkBroadcast, kIrelandCable},
    {"FR", 33, kIdsRegionFirst + 17, tvstd::SECAM_L, tvstd::PAL_BG, kFranceBroadcast, kFranceCable},
    {"RU", 7, kIdsRegionFirst + 18, tvstd::SECAM_DK, tvstd::PAL_DK, kEuropeEastBroadcast,
     kEuropeEastCable},
    {"UA", 380, kIdsRegionFirst + 19, tvstd::SECAM_DK, tvstd::PAL_DK, kEuropeEastBroadcast,
     kEuropeEastCable},
    {"IT", 39, kIdsRegionFirst + 20, tvstd::PAL_BG, tvstd::PAL_BG, kItaly, kItaly},
    {"AU", 61, kIdsRegionFirst + 21, tvstd::PAL_BG, tvstd::PAL_BG, kAustralia, kAustraliaCable},
    {"NZ", 64, kIdsRegionFirst + 22, tvstd::PAL_BG, tvstd::PAL_BG, kNewZealand, kNewZealand},
    {"CN", 86, kIdsRegionFirst + 23, tvstd::PAL_DK, tvstd::PAL_DK, kChinaBroadcast, kChinaCable},
    {"ZA", 27, kIdsRegionFirst + 24, tvstd::PAL_I, tvstd::PAL_I, kSouthAfrica, kSouthAfrica},
    {"BR", 55, kIdsRegionFirst + 25, tvstd::PAL_M, tvstd::PAL_M, kUsBroadcast, kUsCable},
    {"AR", 54, kIdsRegionFirst + 26, tvstd::PAL_Nc, tvstd::PAL_Nc, kUsBroadcast, kArgentinaCable},
};
// Keeps the table and kRegionCount in step, so every kIdsRegionFirst + i id for region i stays
// inside the ids the header reserves.
static_assert(std::size(kRegions) == kRegionCount);

// Other codes a stored Region may use for a region.
struct RegionAlias {
    const char* alias;
    const char* code;
};
// RegionByCode rewrites an alias to its code before the region search, so "gb" finds the "UK"
// entry.
constexpr RegionAlias kAliases[] = {{"GB", "UK"}};

// One row per standard set that a region uses, giving the text form that StandardByName parses and
// NameOfStandard returns.
struct NamedStandard {
    const char* name;
    TvStandard standard;
};
constexpr NamedStandard kStandardNames[] = {
    {"NTSC_M", tvstd::NTSC_M},     {"NTSC_M_KR", tvstd::NTSC_M_KR}, {"NTSC_M_JP", tvstd::NTSC_M_JP},
    {"PAL_BG", tvstd::PAL_BG},     {"PAL_I", tvstd::PAL_I},         {"PAL_DK", tvstd::PAL_DK},
    {"PAL_M", tvstd::PAL_M},       {"PAL_N", tvstd::PAL_N},         {"PAL_Nc", tvstd::PAL_Nc},
    {"SECAM_DK", tvstd::SECAM_DK}, {"SECAM_L", tvstd::SECAM_L},
};

// Compares names after mapping '-' to '_' and upper-casing, so "pal-bg" equals "PAL_BG"; lengths
// must already match.
bool SameName(std::string_view a, std::string_view b) {
    auto norm = [](char c) {
        // The cast to unsigned char keeps std::toupper defined for bytes above 0x7F.
        return c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    // The size test comes first because this form of std::equal reads as many characters of b as a
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return norm(x) == norm(y); });
}

} // namespace

// Classifies a set by whether all its bits fall within one line family: PAL_M alone has no bits
// outside LINES_525 and gives 525, while NTSC_M | PAL_BG fits neither and gives 0.
int LinesOf(TvStandard standard) {
    if (standard == 0)
        return 0;
    if ((standard & ~tvstd::LINES_525) == 0)
        return 525;
    if ((standard & ~tvstd::LINES_625) == 0)
        return 625;
    return 0;
}

// Returns the first table row whose name matches; an unknown name gives the empty set 0.
TvStandard StandardByName(std::string_view name) {
    for (const auto& s : kStandardNames)
        if (SameName(s.name, name))
            return s.standard;
    return 0;
}

// Matches the whole set exactly, so a single member such as PAL_B gives an empty view; a found
// name points into a string literal and never dangles.
std::string_view NameOfStandard(TvStandard standard) {
    for (const auto& s : kStandardNames)
        if (s.standard == standard)
            return s.name;
    return {};
}

std::span<const TvRegion> TvRegions() {
    return kRegions;
}

// An unknown code falls back to kRegions[0], so callers always get a region.
const TvRegion& RegionByCode(std::string_view code) {
    for (const auto& a : kAliases)
        if (SameName(a.alias, code))
            code = a.code;
    for (const auto& r : kRegions)
        if (SameName(r.code, code))
            return r;
    return kRegions[0];
}

// Returns the first region with that country code, or nullptr.
const TvRegion* RegionByCountry(long countryCode) {
    for (const auto& r : kRegions)
        if (r.countryCode == countryCode)
            return &r;
    return nullptr;
}

// Binary search that depends on plan.channels being sorted by number; for channels 2, 3, 4, a
// request for 1 lands on 2 and fails the equality test, and 5 reaches end, both giving nullptr.
const TvChannel* ChannelOf(const TvPlan& plan, int number) {
    auto it = std::lower_bound(plan.channels.begin(), plan.channels.end(), number,
                               [](const TvChannel& c, int n) { return c.number < n; });
    return it != plan.channels.end() && it->number == number ? &*it : nullptr;
}

// Converts the plan's kHz to Hz, so 55250 kHz gives 55250000; an absent channel gives 0.
long PictureHzOf(const TvPlan& plan, int number) {
    const TvChannel* c = ChannelOf(plan, number);
    return c ? c->pictureKHz * 1000 : 0;
}

long SoundOffsetHzOf(TvStandard standard) {
    if (standard != 0 && (standard & ~(tvstd::PAL_BG | tvstd::SECAM_B | tvstd::SECAM_G)) == 0)
        return 5500000;
    if (standard == tvstd::PAL_I)
        return 5999600;
    if (standard != 0 && (standard & ~(tvstd::PAL_DK | tvstd::SECAM_DK | tvstd::SECAM_L)) == 0)
        return 6500000;
    return 4500000;
}
