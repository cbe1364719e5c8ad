// Where the windows go at start, from stored Position values, and what is stored at exit.

#include "common/WindowPlacement.h"

#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"

#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace settings;

// One set of Position values: a name missing from stored is a value absent from the store, and
// expected holds the panel rectangle, with right and bottom left at 0, then the video rectangle.
struct Case {
    const char* what;
    RECT desktop;
    std::map<std::string, DWORD> stored;
    WindowPlacement expected;
};

constexpr RECT kDesk{0, 0, 1024, 768};

TEST(WindowPlacementTest, RulesOverStoredValues) {
    // Defaults on kDesk put the 640x480 video at ((1024-640)/2, (768-480)/2) = (192, 144), so
    // right is 832 and bottom 624; the panel goes at (1024-550)/2 = 237 and (768-150)/2 = 309. A
    // left or top outside the desktop, such as -10 read as 65526, or 1025, is centred instead;
    // sizes over 1600x1200 fall back to 640x480, and a 0 size stays, centred at (512, 384).
    const Case cases[] = {
        {"nothing stored: both centred", kDesk, {}, {{237, 309, 0, 0}, {192, 144, 832, 624}}},
        {"stored values in range are used",
         kDesk,
         {{"Panel_left", 10},
          {"Panel_top", 20},
          {"Video_left", 30},
          {"Video_top", 40},
          {"Video_Width", 320},
          {"Video_Height", 240}},
         {{10, 20, 0, 0}, {30, 40, 350, 280}}},
        {"a negative left reads as 65526 and is centred",
         kDesk,
         {{"Panel_left", 0xFFFFFFF6u}, {"Video_left", 0xFFFFFFF6u}},
         {{237, 309, 0, 0}, {192, 144, 832, 624}}},
        {"edges are inclusive",
         kDesk,
         {{"Panel_left", 1024}, {"Panel_top", 768}, {"Video_left", 0}, {"Video_top", 0}},
         {{1024, 768, 0, 0}, {0, 0, 640, 480}}},
        {"one past the edge is centred",
         kDesk,
         {{"Panel_left", 1025}, {"Panel_top", 769}},
         {{237, 309, 0, 0}, {192, 144, 832, 624}}},
        {"width 1601 and height 1201 give the defaults",
         kDesk,
         {{"Video_Width", 1601}, {"Video_Height", 1201}},
         {{237, 309, 0, 0}, {192, 144, 832, 624}}},
        {"width 1600, height 1200 stay; centring goes negative",
         kDesk,
         {{"Video_Width", 1600}, {"Video_Height", 1200}},
         {{237, 309, 0, 0}, {-288, -216, 1312, 984}}},
        {"a stored 0 size is kept",
         kDesk,
         {{"Video_Width", 0}, {"Video_Height", 0}},
         {{237, 309, 0, 0}, {512, 384, 512, 384}}},
        {"only the low 16 bits of a size count",
         kDesk,
         {{"Video_Width", 0x10000 + 800}},
         {{237, 309, 0, 0}, {112, 144, 912, 624}}},
        {"odd free width truncates",
         {0, 0, 1025, 769},
         {},
         {{237, 309, 0, 0}, {192, 144, 832, 624}}},
        {"a desktop narrower than the panel centres toward zero",
         {0, 0, 545, 400},
         {},
         {{-2, 125, 0, 0}, {-47, -40, 593, 440}}},
        {"a desktop not at the origin: centred on it, stored values tested against it",
         {1024, 50, 2048, 818},
         {{"Panel_left", 50}, {"Video_top", 60}, {"Panel_top", 818}},
         {{1261, 818, 0, 0}, {1216, 60, 1856, 540}}},
    };
    // Odd free space truncates toward zero: (1025-550)/2 = 237.5 gives 237, and on a 545-wide
    // desktop (545-550)/2 = -2.5 gives -2 and (545-640)/2 = -47.5 gives -47. On {1024,50,2048,818}
    // centring adds the desktop's origin, 1024+237 = 1261, and a stored left of 50 lies outside
    // it, so the panel is centred.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Feeds ComputePlacement from the case's map rather than the store, returning nullopt for
        // a name that is not in the map.
        auto read = [&](const char* name) -> std::optional<DWORD> {
            auto it = c.stored.find(name);
            if (it == c.stored.end())
                return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(ComputePlacement(c.desktop, read), c.expected);
    }
}

TEST(WindowPlacementTest, SavedAtExitUnlessMinimisedOrMaximisedAndReadBack) {
    testsupport::TempConfig config;
    // The first flag keeps the panel from being written and the second flag the video, as the
    // later calls show; the panel comes back as its left and top only, and the video as 800 by 600
    // at (30, 40).
    SavePlacement({10, 20, 560, 170}, false, {30, 40, 830, 640}, false);
    EXPECT_EQ(LoadPlacement(kDesk), (WindowPlacement{{10, 20, 0, 0}, {30, 40, 830, 640}}));
    // Written as Video_width / Video_height; the first spelling is kept in the store.
    char name[32];
    DWORD cch = sizeof name;
    SettingsKey key(kPositionKey);
    std::vector<std::string> names;
    // cch is reset before each call because RegEnumValueA overwrites it with the length of the
    // name it returned.
    for (DWORD i = 0; cch = sizeof name, RegEnumValueA(key.Handle(), i, name, &cch, nullptr,
                                                       nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Panel_left", "Panel_top", "Video_height",
                                               "Video_left", "Video_top", "Video_width"}));

    SavePlacement({-10, 5, 540, 155}, true, {0, 0, 1024, 768}, true); // nothing written
    EXPECT_EQ(LoadPlacement(kDesk), (WindowPlacement{{10, 20, 0, 0}, {30, 40, 830, 640}}));
    SavePlacement({-10, 5, 540, 155}, false, {0, 0, 1024, 768}, true); // panel only
    // -10 is stored as 0xFFFFFFF6 and reads back as 65526, past the desktop, so the panel's left
    // is centred at 237 while its top of 5 stays.
    EXPECT_EQ(key.ReadRaw(kPanelLeft), 0xFFFFFFF6u);
    EXPECT_EQ(LoadPlacement(kDesk), (WindowPlacement{{237, 5, 0, 0}, {30, 40, 830, 640}}));
    SavePlacement({1, 2, 551, 152}, true, {5, 6, 1605, 1206}, false); // video only
    // A 1600x1200 video is within the size limit, so it is kept even though it runs past the
    // desktop.
    EXPECT_EQ(LoadPlacement(kDesk), (WindowPlacement{{237, 5, 0, 0}, {5, 6, 1605, 1206}}));
}

} // namespace
