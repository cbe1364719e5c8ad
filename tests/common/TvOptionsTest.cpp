// The stored region and composite standard over the real store: what each stored text means,
// that reading creates nothing, and that a written region reads back.

#include "common/SettingsKey.h"
#include "common/TvOptions.h"

#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stores the given bytes and type under the TV options key as they are, so each case appends its
// own terminator.
void SetRaw(const char* name, DWORD type, const std::string& bytes) {
    settings::SettingsKey key(tvoptions::kOptionsKey);
    ASSERT_EQ(RegSetValueExA(key.Handle(), name, 0, type,
                             reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
}

TEST(TvOptions, StoredRegionAndInputStandardAndWhatTheyMean) {
    // Built outside the table so that its c_str stays valid while the cases run.
    const std::string tooLong(200, 'D'); // longer than any stored text is read
    const struct {
        const char* region;
        DWORD type;
        const char* expected;
    } regions[] = {
        {"DE", REG_SZ, "DE"}, {"fr", REG_SZ, "FR"},
        {"GB", REG_SZ, "UK"}, {"XX", REG_SZ, "KR"},
        {"", REG_SZ, "KR"},   {"DE", REG_BINARY, "KR"},
        {"KR", REG_SZ, "KR"}, {tooLong.c_str(), REG_SZ, "KR"},
    };
    // Each case reads from a fresh TempConfig: "fr" is upper-cased to "FR", "GB" reads as "UK",
    // and an unknown, empty, too long or REG_BINARY region gives "KR", as "KR" itself does.
    for (const auto& c : regions) {
        SCOPED_TRACE(c.region);
        testsupport::TempConfig config;
        SetRaw(tvoptions::kRegion, c.type, std::string(c.region) + '\0');
        EXPECT_STREQ(tvoptions::ReadRegion().code, c.expected);
    }
    // Standards are read for Germany: "default" gives that region's PAL_BG, "auto" in either
    // letter case gives 0, and "PAL", empty text or a REG_BINARY value also give 0.
    const TvRegion& de = RegionByCode("DE");
    const struct {
        const char* text;
        DWORD type;
        LONG expected;
    } standards[] = {
        {"auto", REG_SZ, 0},
        {"AUTO", REG_SZ, 0},
        {"default", REG_SZ, static_cast<LONG>(tvstd::PAL_BG)},
        {"NTSC_M", REG_SZ, static_cast<LONG>(tvstd::NTSC_M)},
        {"secam-l", REG_SZ, static_cast<LONG>(tvstd::SECAM_L)},
        {"PAL_Nc", REG_SZ, static_cast<LONG>(tvstd::PAL_Nc)},
        {"PAL", REG_SZ, 0},
        {"", REG_SZ, 0},
        {"NTSC_M", REG_BINARY, 0},
    };
    for (const auto& c : standards) {
        SCOPED_TRACE(c.text);
        testsupport::TempConfig config;
        SetRaw(tvoptions::kInputStandard, c.type, std::string(c.text) + '\0');
        EXPECT_EQ(tvoptions::ReadInputStandard(de), c.expected);
    }
}

TEST(TvOptions, NothingStoredIsKoreaDetectingAndReadingCreatesNothing) {
    testsupport::TempConfig config;
    EXPECT_STREQ(tvoptions::ReadRegion().code, "KR");
    EXPECT_EQ(tvoptions::ReadInputStandard(tvoptions::ReadRegion()), 0);
    HKEY key = nullptr;
    // The open must fail, showing that the reads above created no options key; the two writes then
    // show that a later region replaces an earlier one.
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, tvoptions::kOptionsKey, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    tvoptions::WriteRegion("FR");
    EXPECT_STREQ(tvoptions::ReadRegion().code, "FR");
    tvoptions::WriteRegion("RU");
    EXPECT_STREQ(tvoptions::ReadRegion().code, "RU");
}

} // namespace
