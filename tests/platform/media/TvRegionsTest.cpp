// The table of TV regions against the plan list it was written from (tests/data/tv-plans.txt):
// every region the tuner offers, its Win32 country code and standards, plans that fit the
// registration strings, and every carrier as the list gives it or as the table's comments note.

#include "platform/media/tv/TvRegions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

using PlanList = std::map<std::string, std::map<std::string, long>>; // plan -> name -> kHz

// Builds the plan list from the file named by VONDRA_TV_PLANS. A line starting without a space
// opens a plan under its first word. Each indented line holds name=kHz pairs for the current plan,
// and a name given twice keeps the last value. A file that does not open yields an empty map,
// which the carrier test asserts against.
PlanList ReadPlanList() {
    PlanList plans;
    std::ifstream in(VONDRA_TV_PLANS);
    std::string line, current;
    while (std::getline(in, line)) {
        // Blank lines carry no plan and no pair.
        if (line.empty())
            continue;
        std::istringstream words(line);
        // Only the first word of an unindented line is taken as the plan's name, and words after
        // it are dropped.
        if (line[0] != ' ') {
            words >> current;
            continue;
        }
        std::string item;
        while (words >> item) {
            const auto eq = item.find('=');
            // Keys stay as the list writes them, such as "9A" or a zero-padded number, so lookups
            // must build the same spelling.
            plans[current][item.substr(0, eq)] = std::stol(item.substr(eq + 1));
        }
    }
    return plans;
}

// One expected region in drop-down order. The tuner and input standards differ only for FR, RU and
// UA, where the tuner uses SECAM and the other inputs PAL.
struct RegionRow {
    const char* code;
    long country;
    TvStandard tuner, input;
    const char *antenna, *cable;
};
// Win32's CTRY_ codes; the standards V4L2 names for each country.
constexpr RegionRow kExpected[] = {
    {"KR", 82, tvstd::NTSC_M_KR, tvstd::NTSC_M_KR, "us-bcast", "us-cable"},
    {"US", 1, tvstd::NTSC_M, tvstd::NTSC_M, "us-bcast", "us-cable"},
    {"CA", 2, tvstd::NTSC_M, tvstd::NTSC_M, "us-bcast", "us-cable"},
    {"MX", 52, tvstd::NTSC_M, tvstd::NTSC_M, "us-bcast", "us-cable"},
    {"TW", 886, tvstd::NTSC_M, tvstd::NTSC_M, "us-bcast", "us-cable"},
    {"JP", 81, tvstd::NTSC_M_JP, tvstd::NTSC_M_JP, "japan-bcast", "japan-cable"},
    {"DE", 49, tvstd::PAL_BG, tvstd::PAL_BG, "europe-west-bcast", "europe-west-cable"},
    {"NL", 31, tvstd::PAL_BG, tvstd::PAL_BG, "europe-west-bcast", "europe-west-cable"},
    {"AT", 43, tvstd::PAL_BG, tvstd::PAL_BG, "europe-west-bcast", "europe-west-cable"},
    {"ES", 34, tvstd::PAL_BG, tvstd::PAL_BG, "europe-west-bcast", "europe-west-cable"},
    {"CH", 41, tvstd::PAL_BG, tvstd::PAL_BG, "europe-west-bcast", "europe-west-cable"},
    {"SE", 46, tvstd::PAL_BG, tvstd::PAL_BG, "europe-west-bcast", "europe-west-cable"},
    {"NO", 47, tvstd::PAL_BG, tvstd::PAL_BG, "europe-west-bcast", "europe-west-cable"},
    {"DK", 45, tvstd::PAL_BG, tvstd::PAL_BG, "europe-west-bcast", "europe-west-cable"},
    {"FI", 358, tvstd::PAL_BG, tvstd::PAL_BG, "europe-west-bcast", "europe-west-cable"},
    {"UK", 44, tvstd::PAL_I, tvstd::PAL_I, "uk-uhf", "ireland"},
    {"IE", 353, tvstd::PAL_I, tvstd::PAL_I, "uk-uhf", "ireland"},
    {"FR", 33, tvstd::SECAM_L, tvstd::PAL_BG, "france-bcast", "france-cable"},
    {"RU", 7, tvstd::SECAM_DK, tvstd::PAL_DK, "europe-east-bcast", "europe-east-cable"},
    {"UA", 380, tvstd::SECAM_DK, tvstd::PAL_DK, "europe-east-bcast", "europe-east-cable"},
    {"IT", 39, tvstd::PAL_BG, tvstd::PAL_BG, "italy", "italy"},
    {"AU", 61, tvstd::PAL_BG, tvstd::PAL_BG, "australia", "australia-optus"},
    {"NZ", 64, tvstd::PAL_BG, tvstd::PAL_BG, "newzealand", "newzealand"},
    {"CN", 86, tvstd::PAL_DK, tvstd::PAL_DK, "china-bcast", "china-cable"},
    {"ZA", 27, tvstd::PAL_I, tvstd::PAL_I, "southafrica", "southafrica"},
    {"BR", 55, tvstd::PAL_M, tvstd::PAL_M, "us-bcast", "us-cable"},
    {"AR", 54, tvstd::PAL_Nc, tvstd::PAL_Nc, "us-bcast", "argentina"},
};

// The row index also fixes the name resource: row i must carry kIdsRegionFirst + i, so inserting a
// region shifts every later name id.
TEST(TvRegions, EveryRegionWithItsCountryCodeStandardsAndName) {
    const auto regions = TvRegions();
    ASSERT_EQ(regions.size(), std::size(kExpected));
    ASSERT_EQ(regions.size(), kRegionCount);
    for (size_t i = 0; i < regions.size(); ++i) {
        const RegionRow& e = kExpected[i];
        const TvRegion& r = regions[i];
        SCOPED_TRACE(e.code);
        EXPECT_STREQ(r.code, e.code); // the drop-down's order
        EXPECT_EQ(r.countryCode, e.country);
        EXPECT_EQ(r.tunerStandard, e.tuner);
        EXPECT_EQ(r.inputStandard, e.input);
        EXPECT_STREQ(r.antenna.id, e.antenna);
        EXPECT_STREQ(r.cable.id, e.cable);
        // Name ids are consecutive in table order, so KR, as row 0, takes kIdsRegionFirst itself.
        EXPECT_EQ(r.nameId, kIdsRegionFirst + i);
        // Comparing addresses requires RegionByCode to return the stored region itself, not a
        // copy, and RegionByCountry to point at that same element.
        EXPECT_EQ(&RegionByCode(e.code), &r);
        EXPECT_EQ(RegionByCountry(e.country), &r);
        // A region's tuner and input standards must agree in line count, even where one is SECAM
        // and the other PAL.
        EXPECT_EQ(LinesOf(r.tunerStandard), LinesOf(r.inputStandard));
    }
    // Stored codes in any case, the British alias; anything else is Korea.
    EXPECT_STREQ(RegionByCode("de").code, "DE");
    EXPECT_STREQ(RegionByCode("GB").code, "UK");
    EXPECT_STREQ(RegionByCode("gb").code, "UK");
    // Empty, one-letter, three-letter and trailing-space codes all fall back to KR, the first row.
    // A code therefore matches only at its exact length, ignoring case.
    for (const char* unknown : {"", "XX", "KRX", "D", "DE "})
        EXPECT_STREQ(RegionByCode(unknown).code, "KR") << unknown;
    // Country lookups have no fallback: codes in no row, 0 among them, give null.
    EXPECT_EQ(RegionByCountry(0), nullptr);
    EXPECT_EQ(RegionByCountry(999), nullptr);
}

// The sound carrier's offset from the picture carrier depends only on the standard. Every M and N
// variant shares 4.5 MHz, and PAL_I's offset is 5999600 Hz.
TEST(TvRegions, SoundCarrierFollowsTheStandard) {
    const struct {
        TvStandard standard;
        long hz;
    } rows[] = {
        {tvstd::NTSC_M_KR, 4500000}, {tvstd::NTSC_M, 4500000}, {tvstd::NTSC_M_JP, 4500000},
        {tvstd::PAL_M, 4500000},     {tvstd::PAL_Nc, 4500000}, {tvstd::PAL_BG, 5500000},
        {tvstd::PAL_I, 5999600},     {tvstd::PAL_DK, 6500000}, {tvstd::SECAM_DK, 6500000},
        {tvstd::SECAM_L, 6500000},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SoundOffsetHzOf(row.standard), row.hz) << NameOfStandard(row.standard);
}

// For both plans of every region, checks the shape of the channel array that the lookups rely on.
TEST(TvRegions, PlansFitTheStringsAndNumberEachChannelOnce) {
    for (const TvRegion& r : TvRegions()) {
        for (const bool cable : {false, true}) {
            const TvPlan& plan = cable ? r.cable : r.antenna;
            SCOPED_TRACE(std::string(r.code) + " " + plan.id);
            const int highest = cable ? 125 : 69; // strings of 126 and 70 characters
            // front() and back() below need at least one channel.
            ASSERT_FALSE(plan.channels.empty());
            EXPECT_EQ(plan.first, plan.channels.front().number);
            EXPECT_EQ(plan.last, plan.channels.back().number);
            std::set<std::string> names;
            int previous = 0;
            for (const TvChannel& c : plan.channels) {
                EXPECT_GE(c.number, 1);
                EXPECT_LE(c.number, highest);
                // Since previous starts at 0 and numbers are at least 1, a strictly rising
                // sequence also rules out any number given twice.
                EXPECT_GT(c.number, previous) << "numbers ascend, none twice";
                previous = c.number;
                // ChannelOf must return a pointer into the plan's own array, and PictureHzOf the
                // stored kHz times 1000, so 55250 kHz gives 55250000 Hz.
                EXPECT_EQ(ChannelOf(plan, c.number), &c);
                EXPECT_EQ(PictureHzOf(plan, c.number), c.pictureKHz * 1000);
                // Unnamed channels are keyed by number in the carrier test, so only names need the
                // uniqueness check.
                if (c.name) {
                    EXPECT_TRUE(names.insert(c.name).second) << c.name;
                }
            }
        }
    }
}

// Where each plan's carriers come from in the list, how a channel is looked up there, and the
// carriers the table chooses against it.
struct PlanSource {
    // The table's plan id, matched against TvPlan::id.
    const char* id;
    const char* list; // plan of tv-plans.txt
    // Some table plans keep only part of a shared list plan: europe-west feeds three table plans
    // of 60, 104 and 49 channels.
    size_t channels;  // how many the table keeps
    // ByName keys a channel by its name, or by its decimal number when it has none. ByPaddedNumber
    // uses the three-digit zero-padded number. ByCarrier ignores keys and matches by carrier
    // value.
    enum Lookup { ByName, ByPaddedNumber, ByCarrier } lookup = ByName;
    // Per-key carriers that override the list's value for that key.
    std::map<std::string, long> chosen = {};
};

// Checks each distinct table plan, channel by channel, against the list plan it is drawn from.
TEST(TvRegions, EveryCarrierIsTheListsOrTheNotedChoice) {
    const PlanList list = ReadPlanList();
    ASSERT_FALSE(list.empty()) << VONDRA_TV_PLANS;
    const PlanSource sources[] = {
        {"us-bcast", "us-bcast", 68},
        {"us-cable", "us-cable", 125},
        {"japan-bcast", "japan-bcast", 62},
        {"japan-cable", "japan-cable", 51},
        {"europe-west-bcast", "europe-west", 60},
        {"europe-west-cable", "europe-west", 104},
        {"europe-east-bcast", "europe-east", 61},
        {"europe-east-cable", "europe-east", 122}, // 133 less E2..E12
        {"france-bcast", "france", 59},
        {"france-cable", "france", 94},
        {"italy", "italy", 59},
        {"newzealand", "newzealand", 60},
        // Today's 7 MHz raster: 9A and 12 added, 36..38 where the raster puts them.
        {"australia",
         "australia",
         57,
         PlanSource::ByName,
         {{"9A", 203250}, {"12", 223250}, {"36", 583250}, {"37", 590250}, {"38", 597250}}},
        {"australia-optus", "australia-optus", 55},
        {"uk-uhf", "europe-west", 49},
        {"ireland", "ireland", 86},
        {"southafrica", "southafrica", 59},
        {"china-bcast", "china-bcast", 56, PlanSource::ByCarrier},
        {"china-cable", "china-bcast", 94},
        {"argentina", "argentina", 93, PlanSource::ByPaddedNumber},
    };
    // Many regions share a plan (us-bcast serves seven), so each id is checked only once.
    std::set<std::string> checked;
    for (const TvRegion& r : TvRegions()) {
        for (const TvPlan* plan : {&r.antenna, &r.cable}) {
            if (!checked.insert(plan->id).second)
                continue;
            SCOPED_TRACE(plan->id);
            const PlanSource* source = nullptr;
            // Linear search by id, relying on the ids in sources being distinct.
            for (const PlanSource& s : sources)
                if (std::string(s.id) == plan->id)
                    source = &s;
            ASSERT_NE(source, nullptr) << "a plan the test does not know";
            ASSERT_TRUE(list.count(source->list)) << source->list;
            const auto& listed = list.at(source->list);
            EXPECT_EQ(plan->channels.size(), source->channels);
            long previousKHz = 0;
            for (const TvChannel& c : plan->channels) {
                std::string key = c.name ? c.name : std::to_string(c.number);
                if (source->lookup == PlanSource::ByPaddedNumber) {
                    char padded[8];
                    // Three digits zero-padded, so 7 becomes "007" and 125 stays "125", matching
                    // the argentina list's keys.
                    std::snprintf(padded, sizeof padded, "%03d", c.number);
                    key = padded;
                }
                SCOPED_TRACE(key);
                if (source->lookup == PlanSource::ByCarrier) {
                    // Numbered as broadcast: each carrier is the list's, in ascending order.
                    bool found = false;
                    // Searches every list value because the table's numbering need not follow the
                    // list's names in this plan.
                    for (const auto& [name, khz] : listed)
                        found = found || khz == c.pictureKHz;
                    EXPECT_TRUE(found) << c.pictureKHz;
                    // With previousKHz starting at 0, each carrier must exceed the one before, so
                    // none can repeat.
                    EXPECT_GT(c.pictureKHz, previousKHz);
                    previousKHz = c.pictureKHz;
                } else if (source->chosen.count(key)) {
                    EXPECT_EQ(c.pictureKHz, source->chosen.at(key));
                } else {
                    // ASSERT stops at the first channel the list lacks, rather than comparing
                    // against a default-inserted value.
                    ASSERT_TRUE(listed.count(key)) << "not in " << source->list;
                    EXPECT_EQ(c.pictureKHz, listed.at(key));
                }
            }
        }
    }
    // Each source must have matched a table plan, so an entry for a plan the table dropped fails
    // here.
    EXPECT_EQ(checked.size(), std::size(sources));
}

// The carriers Korea's plans had before there were regions, as formulas.
long OldBroadcastHz(long ch) {
    // Channels 2 to 4 step 6 MHz from 55.25 MHz, so channel 4 is 67.25 MHz.
    if (ch >= 2 && ch <= 4)
        return 55250000 + (ch - 2) * 6000000;
    if (ch >= 5 && ch <= 6)
        return 77250000 + (ch - 5) * 6000000;
    if (ch >= 7 && ch <= 13)
        return 175250000 + (ch - 7) * 6000000;
    // UHF runs from 471.25 MHz: channel 69 is 471250000 + 55 × 6000000 = 801250000 Hz. Any number
    // outside 2 to 69 gives 0.
    if (ch >= 14 && ch <= 69)
        return 471250000 + (ch - 14) * 6000000;
    return 0;
}
// Cable shares broadcast carriers for 2 to 13 and adds other bands. For example, channel 100
// starts at 649.25 MHz, so 125 is 649250000 + 25 × 6000000 = 799250000 Hz. Numbers outside 1 to
// 125 give 0.
long OldCableHz(long ch) {
    if (ch == 1)
        return 73250000;
    if (ch >= 2 && ch <= 13)
        return OldBroadcastHz(ch);
    if (ch >= 14 && ch <= 22)
        return 121250000 + (ch - 14) * 6000000;
    if (ch >= 23 && ch <= 94)
        return 217250000 + (ch - 23) * 6000000;
    // Channels 95 to 99 sit below channel 14's band, at 91.25 to 115.25 MHz.
    if (ch >= 95 && ch <= 99)
        return 91250000 + (ch - 95) * 6000000;
    if (ch >= 100 && ch <= 125)
        return 649250000 + (ch - 100) * 6000000;
    return 0;
}

TEST(TvRegions, KoreanPlansAreTheCarriersOfBefore) {
    const TvRegion& kr = RegionByCode("KR");
    EXPECT_EQ(kr.antenna.first, 2);
    EXPECT_EQ(kr.antenna.last, 69);
    EXPECT_EQ(kr.cable.first, 1);
    EXPECT_EQ(kr.cable.last, 125);
    // The loop runs past both ends, so PictureHzOf must also return 0 where the old formulas do:
    // antenna 1 and 70, cable 0 and 126, and negatives.
    for (int ch = -1; ch <= 130; ++ch) {
        EXPECT_EQ(PictureHzOf(kr.antenna, ch), OldBroadcastHz(ch)) << ch;
        EXPECT_EQ(PictureHzOf(kr.cable, ch), OldCableHz(ch)) << ch;
    }
}

} // namespace
