/*
 * Answers the card's questions about TV standards from the kernel's name table. It enumerates the
 * standards a card offers, names a standard and parses a name back, gives the capture geometry of
 * a standard, and says how a source standard decodes on a decoder set to another. Colour systems
 * and line counts are compared as bit masks of V4L2_STD_* values.
 */
#include "EmuStandards.h"

#include "V4l2Emu.h"

#include <cctype>
#include <cstdio>
#include <iterator>

namespace v4l2emu {

namespace {

// The kernel's table (v4l2-ioctl.c), in its order.
constexpr StdName kStdNames[] = {
    {V4L2_STD_NTSC, "NTSC"},           {V4L2_STD_NTSC_M, "NTSC-M"},
    {V4L2_STD_NTSC_M_JP, "NTSC-M-JP"}, {V4L2_STD_NTSC_M_KR, "NTSC-M-KR"},
    {V4L2_STD_NTSC_443, "NTSC-443"},   {V4L2_STD_PAL, "PAL"},
    {V4L2_STD_PAL_BG, "PAL-BG"},       {V4L2_STD_PAL_B, "PAL-B"},
    {V4L2_STD_PAL_B1, "PAL-B1"},       {V4L2_STD_PAL_G, "PAL-G"},
    {V4L2_STD_PAL_H, "PAL-H"},         {V4L2_STD_PAL_I, "PAL-I"},
    {V4L2_STD_PAL_DK, "PAL-DK"},       {V4L2_STD_PAL_D, "PAL-D"},
    {V4L2_STD_PAL_D1, "PAL-D1"},       {V4L2_STD_PAL_K, "PAL-K"},
    {V4L2_STD_PAL_M, "PAL-M"},         {V4L2_STD_PAL_N, "PAL-N"},
    {V4L2_STD_PAL_Nc, "PAL-Nc"},       {V4L2_STD_PAL_60, "PAL-60"},
    {V4L2_STD_SECAM, "SECAM"},         {V4L2_STD_SECAM_B, "SECAM-B"},
    {V4L2_STD_SECAM_G, "SECAM-G"},     {V4L2_STD_SECAM_H, "SECAM-H"},
    {V4L2_STD_SECAM_DK, "SECAM-DK"},   {V4L2_STD_SECAM_D, "SECAM-D"},
    {V4L2_STD_SECAM_K, "SECAM-K"},     {V4L2_STD_SECAM_K1, "SECAM-K1"},
    {V4L2_STD_SECAM_L, "SECAM-L"},     {V4L2_STD_SECAM_LC, "SECAM-Lc"},
};

bool IsFamily(v4l2_std_id id) {
    return id == V4L2_STD_NTSC || id == V4L2_STD_PAL || id == V4L2_STD_SECAM;
}

// The colour systems, each with the line counts it comes in.
constexpr v4l2_std_id kNtscColour = V4L2_STD_NTSC | V4L2_STD_NTSC_443;
constexpr v4l2_std_id kPalColour =
    V4L2_STD_PAL | V4L2_STD_PAL_M | V4L2_STD_PAL_N | V4L2_STD_PAL_Nc | V4L2_STD_PAL_60;
constexpr v4l2_std_id kSecamColour = V4L2_STD_SECAM;

// Returns every colour system the id touches, whole: PAL-B gives all of kPalColour.
v4l2_std_id ColourOf(v4l2_std_id id) {
    v4l2_std_id colour = 0;
    for (v4l2_std_id system : {kNtscColour, kPalColour, kSecamColour})
        if (id & system)
            colour |= system;
    return colour;
}

// Returns whichever of the two line counts the id touches; a mixed set gives both.
v4l2_std_id LinesOf(v4l2_std_id id) {
    return (id & V4L2_STD_525_60 ? V4L2_STD_525_60 : 0) |
           (id & V4L2_STD_625_50 ? V4L2_STD_625_50 : 0);
}

std::string Normal(const std::string& name) {
    std::string n;
    for (char c : name)
        n += c == '_' ? '-' : char(std::toupper(static_cast<unsigned char>(c)));
    return n;
}

} // namespace

bool EnumStd(v4l2_std_id offered, uint32_t index, StdName* out) {
    v4l2_std_id left = offered;
    size_t j = 0;
    for (uint32_t i = 0; i <= index; ++i) {
        // Skips entries that are not wholly inside the bits still left.
        while (j < std::size(kStdNames) && (left & kStdNames[j].id) != kStdNames[j].id)
            ++j;
        if (j == std::size(kStdNames) || left == 0)
            return false;
        *out = kStdNames[j];
        // A specific standard removes its bits, so later entries that overlap it no longer fit;
        // the three family sets keep their bits. Offering V4L2_STD_PAL lists PAL, PAL-BG, PAL-H,
        // PAL-I and PAL-DK, then returns false once the members' bits are used up.
        if (!IsFamily(kStdNames[j].id))
            left &= ~kStdNames[j].id;
        ++j;
    }
    return true;
}

std::string NameOfStd(v4l2_std_id id) {
    for (const StdName& s : kStdNames)
        if (s.id == id)
            return s.name;
    char hex[32];
    // A set that is not in the table, such as PAL-B and PAL-I together, is shown as its raw bits.
    std::snprintf(hex, sizeof hex, "0x%08llx", static_cast<unsigned long long>(id));
    return hex;
}

v4l2_std_id StdByName(const std::string& name, bool* ok) {
    *ok = true;
    const std::string wanted = Normal(name);
    // V4L2_STD_UNKNOWN is not in the table, so its name is matched first.
    if (wanted == "UNKNOWN")
        return V4L2_STD_UNKNOWN;
    for (const StdName& s : kStdNames)
        if (Normal(s.name) == wanted)
            return s.id;
    *ok = false;
    return 0;
}

bool Is525(v4l2_std_id id) {
    // No standard (0) counts as 525-line, so a card without standards captures at the 525-line
    // size.
    return id == 0 || (id & V4L2_STD_525_60) != 0;
}

Geometry GeometryOf(v4l2_std_id id) {
    if (Is525(id))
        return {kWidth, kHeight, {1001, 30000}};
    return {k625Width, k625Height, {1, 25}};
}

Decoding DecodingOf(v4l2_std_id source, v4l2_std_id set) {
    if (source == 0 || set == 0)
        return Decoding::Full;
    // For example, a PAL-B source on a decoder set to NTSC-M shares no line count, so it rolls.
    if (!(LinesOf(source) & set))
        return Decoding::Rolling;
    // The lines agree here. Colour also needs a standard of the source's colour system, at its
    // line count, inside the set. PAL-B on PAL-G decodes in full, while PAL-B on SECAM-B and
    // NTSC-M on PAL-M lose their colour.
    return ColourOf(source) & LinesOf(source) & set ? Decoding::Full : Decoding::NoColour;
}

} // namespace v4l2emu
