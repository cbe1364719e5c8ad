#include "platform/media/tv/TvRegions.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// US and Korean antenna channels 2..69 (70..83 do not fit the antenna string and carry
// nothing since the UHF band was cut back).
constexpr TvChannel kUsBroadcast[] = {
    {2, nullptr, 55250},   {3, nullptr, 61250},   {4, nullptr, 67250},   {5, nullptr, 77250},
    {6, nullptr, 83250},   {7, nullptr, 175250},  {8, nullptr, 181250},  {9, nullptr, 187250},
    {10, nullptr, 193250}, {11, nullptr, 199250}, {12, nullptr, 205250}, {13, nullptr, 211250},
    {14, nullptr, 471250}, {15, nullptr, 477250}, {16, nullptr, 483250}, {17, nullptr, 489250},
    {18, nullptr, 495250}, {19, nullptr, 501250}, {20, nullptr, 507250}, {21, nullptr, 513250},
    {22, nullptr, 519250}, {23, nullptr, 525250}, {24, nullptr, 531250}, {25, nullptr, 537250},
    {26, nullptr, 543250}, {27, nullptr, 549250}, {28, nullptr, 555250}, {29, nullptr, 561250},
    {30, nullptr, 567250}, {31, nullptr, 573250}, {32, nullptr, 579250}, {33, nullptr, 585250},
    {34, nullptr, 591250}, {35, nullptr, 597250}, {36, nullptr, 603250}, {37, nullptr, 609250},
    {38, nullptr, 615250}, {39, nullptr, 621250}, {40, nullptr, 627250}, {41, nullptr, 633250},
    {42, nullptr, 639250}, {43, nullptr, 645250}, {44, nullptr, 651250}, {45, nullptr, 657250},
    {46, nullptr, 663250}, {47, nullptr, 669250}, {48, nullptr, 675250}, {49, nullptr, 681250},
    {50, nullptr, 687250}, {51, nullptr, 693250}, {52, nullptr, 699250}, {53, nullptr, 705250},
    {54, nullptr, 711250}, {55, nullptr, 717250}, {56, nullptr, 723250}, {57, nullptr, 729250},
    {58, nullptr, 735250}, {59, nullptr, 741250}, {60, nullptr, 747250}, {61, nullptr, 753250},
    {62, nullptr, 759250}, {63, nullptr, 765250}, {64, nullptr, 771250}, {65, nullptr, 777250},
    {66, nullptr, 783250}, {67, nullptr, 789250}, {68, nullptr, 795250}, {69, nullptr, 801250},
};

// The standard US and Korean cable plan, channels 1..125 (T7..T14 have no number).
constexpr TvChannel kUsCable[] = {
    {1, nullptr, 73250},    {2, nullptr, 55250},    {3, nullptr, 61250},    {4, nullptr, 67250},
    {5, nullptr, 77250},    {6, nullptr, 83250},    {7, nullptr, 175250},   {8, nullptr, 181250},
    {9, nullptr, 187250},   {10, nullptr, 193250},  {11, nullptr, 199250},  {12, nullptr, 205250},
    {13, nullptr, 211250},  {14, nullptr, 121250},  {15, nullptr, 127250},  {16, nullptr, 133250},
    {17, nullptr, 139250},  {18, nullptr, 145250},  {19, nullptr, 151250},  {20, nullptr, 157250},
    {21, nullptr, 163250},  {22, nullptr, 169250},  {23, nullptr, 217250},  {24, nullptr, 223250},
    {25, nullptr, 229250},  {26, nullptr, 235250},  {27, nullptr, 241250},  {28, nullptr, 247250},
    {29, nullptr, 253250},  {30, nullptr, 259250},  {31, nullptr, 265250},  {32, nullptr, 271250},
    {33, nullptr, 277250},  {34, nullptr, 283250},  {35, nullptr, 289250},  {36, nullptr, 295250},
    {37, nullptr, 301250},  {38, nullptr, 307250},  {39, nullptr, 313250},  {40, nullptr, 319250},
    {41, nullptr, 325250},  {42, nullptr, 331250},  {43, nullptr, 337250},  {44, nullptr, 343250},
    {45, nullptr, 349250},  {46, nullptr, 355250},  {47, nullptr, 361250},  {48, nullptr, 367250},
    {49, nullptr, 373250},  {50, nullptr, 379250},  {51, nullptr, 385250},  {52, nullptr, 391250},
    {53, nullptr, 397250},  {54, nullptr, 403250},  {55, nullptr, 409250},  {56, nullptr, 415250},
    {57, nullptr, 421250},  {58, nullptr, 427250},  {59, nullptr, 433250},  {60, nullptr, 439250},
    {61, nullptr, 445250},  {62, nullptr, 451250},  {63, nullptr, 457250},  {64, nullptr, 463250},
    {65, nullptr, 469250},  {66, nullptr, 475250},  {67, nullptr, 481250},  {68, nullptr, 487250},
    {69, nullptr, 493250},  {70, nullptr, 499250},  {71, nullptr, 505250},  {72, nullptr, 511250},
    {73, nullptr, 517250},  {74, nullptr, 523250},  {75, nullptr, 529250},  {76, nullptr, 535250},
    {77, nullptr, 541250},  {78, nullptr, 547250},  {79, nullptr, 553250},  {80, nullptr, 559250},
    {81, nullptr, 565250},  {82, nullptr, 571250},  {83, nullptr, 577250},  {84, nullptr, 583250},
    {85, nullptr, 589250},  {86, nullptr, 595250},  {87, nullptr, 601250},  {88, nullptr, 607250},
    {89, nullptr, 613250},  {90, nullptr, 619250},  {91, nullptr, 625250},  {92, nullptr, 631250},
    {93, nullptr, 637250},  {94, nullptr, 643250},  {95, nullptr, 91250},   {96, nullptr, 97250},
    {97, nullptr, 103250},  {98, nullptr, 109250},  {99, nullptr, 115250},  {100, nullptr, 649250},
    {101, nullptr, 655250}, {102, nullptr, 661250}, {103, nullptr, 667250}, {104, nullptr, 673250},
    {105, nullptr, 679250}, {106, nullptr, 685250}, {107, nullptr, 691250}, {108, nullptr, 697250},
    {109, nullptr, 703250}, {110, nullptr, 709250}, {111, nullptr, 715250}, {112, nullptr, 721250},
    {113, nullptr, 727250}, {114, nullptr, 733250}, {115, nullptr, 739250}, {116, nullptr, 745250},
    {117, nullptr, 751250}, {118, nullptr, 757250}, {119, nullptr, 763250}, {120, nullptr, 769250},
    {121, nullptr, 775250}, {122, nullptr, 781250}, {123, nullptr, 787250}, {124, nullptr, 793250},
    {125, nullptr, 799250},
};

constexpr TvPlan kUsBroadcastPlan{"us-bcast", kUsBroadcast, 2, 69};
constexpr TvPlan kUsCablePlan{"us-cable", kUsCable, 1, 125};

// String table numbers of the region names.
constexpr unsigned kIdsRegionKorea = 0;

constexpr TvRegion kRegions[] = {
    {"KR", 82, kIdsRegionKorea, tvstd::NTSC_M_KR, tvstd::NTSC_M_KR, kUsBroadcastPlan, kUsCablePlan},
};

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

bool SameName(std::string_view a, std::string_view b) {
    auto norm = [](char c) {
        return c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return norm(x) == norm(y); });
}

} // namespace

int LinesOf(TvStandard standard) {
    if (standard == 0)
        return 0;
    if ((standard & ~tvstd::LINES_525) == 0)
        return 525;
    if ((standard & ~tvstd::LINES_625) == 0)
        return 625;
    return 0;
}

TvStandard StandardByName(std::string_view name) {
    for (const auto& s : kStandardNames)
        if (SameName(s.name, name))
            return s.standard;
    return 0;
}

std::string_view NameOfStandard(TvStandard standard) {
    for (const auto& s : kStandardNames)
        if (s.standard == standard)
            return s.name;
    return {};
}

std::span<const TvRegion> TvRegions() {
    return kRegions;
}

const TvRegion& RegionByCode(std::string_view code) {
    for (const auto& r : kRegions)
        if (SameName(r.code, code))
            return r;
    return kRegions[0];
}

const TvRegion* RegionByCountry(long countryCode) {
    for (const auto& r : kRegions)
        if (r.countryCode == countryCode)
            return &r;
    return nullptr;
}

const TvChannel* ChannelOf(const TvPlan& plan, int number) {
    auto it = std::lower_bound(plan.channels.begin(), plan.channels.end(), number,
                               [](const TvChannel& c, int n) { return c.number < n; });
    return it != plan.channels.end() && it->number == number ? &*it : nullptr;
}

long PictureHzOf(const TvPlan& plan, int number) {
    const TvChannel* c = ChannelOf(plan, number);
    return c ? c->pictureKHz * 1000 : 0;
}
