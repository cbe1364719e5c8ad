/*
 * Tests how the panel reads, defaults and writes its stored channel, audio and video settings,
 * using the fixture's temporary store and recording window. Each test writes raw values with
 * WriteNumber or WriteString before Create, then checks the panel's getters, the commands the
 * recording window receives, and the raw bytes ReadRaw finds in the store afterwards.
 */
#include "PanelFixture.h"

#include <cstring>

using namespace paneltest;

namespace {

// The first 16 characters of a band's registration string on first start; the tests pad it with
// '0' to the band's length, 70 for TV and 126 for CATV, so channels 2, 6, 7, 9, 11 and 13 start
// registered.
const std::string kDefaultRegistration = "0010001101010100";

// Copies the panel's C string so EXPECT_EQ compares contents rather than pointers.
std::string Registration(const char* stored) {
    return std::string(stored);
}

} // namespace

TEST_F(PanelTest, FirstStartTakesTheDefaultsAndCreatesTheKeysEmpty) {
    Create();
    EXPECT_EQ(m_panel->Source(), 0);
    EXPECT_EQ(m_panel->TvChannel(), 11);
    EXPECT_EQ(m_panel->CatvChannel(), 11);
    EXPECT_EQ(Registration(m_panel->TvRegistered()),
              kDefaultRegistration + std::string(70 - 16, '0'));
    EXPECT_EQ(Registration(m_panel->CatvRegistered()),
              kDefaultRegistration + std::string(126 - 16, '0'));
    EXPECT_EQ(m_panel->AudioSelection(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_panel->Adjustment(i), 127);
    // Each key must exist after Create yet hold no value, so the defaults are used without being
    // written back at start.
    for (const char* key : {kChannelKey, kAudioKey, kVideoKey}) {
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS)
            << key;
        if (k != nullptr) {
            char name[64];
            DWORD size = sizeof name;
            EXPECT_EQ(RegEnumValueA(k, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
                      ERROR_NO_MORE_ITEMS)
                << key;
            RegCloseKey(k);
        }
    }
}

TEST_F(PanelTest, StoredValuesAreReadByTheirRules) {
    // 0x10005 keeps only 0x0005, so TvChannel reads 5.
    WriteNumber(kChannelKey, "TVChannel", 0x10005);       // low 16 bits
    // 71 characters do not fit, so the TV registrations stay at their default.
    WriteString(kChannelKey, "TV", std::string(71, '1')); // too long for its buffer
    WriteString(kChannelKey, "CATV", "0101");             // short: the rest unregistered
    HKEY k = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, kChannelKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                    nullptr);
    const BYTE eight[8] = {7, 0, 0, 0, 0, 0, 0, 0};
    // An 8-byte binary value is not taken as a channel, so CATVChannel keeps its default of 11
    // rather than 7.
    RegSetValueExA(k, "CATVChannel", 0, REG_BINARY, eight, sizeof eight); // longer than 4 bytes
    RegCloseKey(k);
    // As with TVChannel, only the low 16 bits count: 0x20001 gives selection 1.
    WriteNumber(kAudioKey, "Selection", 0x20001);
    WriteNumber(kVideoKey, "Bright", 200);
    // A stored 0 is kept as 0, while Hue, never written, takes the default 127.
    WriteNumber(kVideoKey, "Saturation", 0);
    Create();
    EXPECT_EQ(m_panel->TvChannel(), 5);
    EXPECT_EQ(Registration(m_panel->TvRegistered()),
              kDefaultRegistration + std::string(70 - 16, '0'));
    EXPECT_EQ(m_panel->CatvChannel(), 11);
    EXPECT_EQ(Registration(m_panel->CatvRegistered()), "0101" + std::string(122, '0'));
    EXPECT_EQ(m_panel->AudioSelection(), 1);
    EXPECT_EQ(m_panel->Adjustment(0), 200);
    EXPECT_EQ(m_panel->Adjustment(1), 127);
    EXPECT_EQ(m_panel->Adjustment(3), 0);
}

// All 70 characters are '0', so in memory the panel registers its current channel 9, but the store
// keeps the all-zero string until a save.
TEST_F(PanelTest, ABandWithoutRegistrationsGetsItsCurrentChannelUntilTheNextSave) {
    WriteString(kChannelKey, "TV", std::string(70, '0'));
    WriteNumber(kChannelKey, "TVChannel", 9);
    Create();
    std::string expected(70, '0');
    expected[9] = '1';
    EXPECT_EQ(Registration(m_panel->TvRegistered()), expected);
    EXPECT_EQ(ReadRaw(kChannelKey, "TV"), std::string(70, '0') + '\0'); // not written yet
    m_panel->PressButton(4);
    m_panel->PressButton(5);
    // With 9 the only registered channel, both up and down come back to 9.
    EXPECT_EQ(m_video.Commands(),
              (std::vector<std::pair<WPARAM, LPARAM>>{{TC_CHANNEL_UP, 9}, {TC_CHANNEL_DOWN, 9}}));
    m_panel->SaveChannelSettings();
    EXPECT_EQ(ReadRaw(kChannelKey, "TV"), expected + '\0');
}

// Input button 9 switches to cable, digit buttons 13 and 20 type 3 and 0, and button 6 registers
// channel 30.
TEST_F(PanelTest, SettingsButtonStoresTheChannelStateBeforeTheSheetOpens) {
    Create();
    std::string storedWhenAsked;
    m_panel->PressButton(9);  // cable
    m_panel->PressButton(13); // 3
    m_panel->PressButton(20); // 0
    m_panel->PressButton(6);  // register 30
    m_video.received.clear();
    // The video window reads the store while it handles TC_SETTINGS.
    struct Probe : RecordingWindow {
        std::string* seen;
        bool event(QEvent* e) override {
            if (e->type() == WindowMessageEvent::EventType())
                *seen = ReadRaw(kChannelKey, "CATVChannel") + "|" + ReadRaw(kChannelKey, "Source");
            return RecordingWindow::event(e);
        }
    } probe;
    probe.seen = &storedWhenAsked;
    m_panel->SetVideoWnd(HwndOf(&probe));
    m_panel->PressButton(24);
    EXPECT_EQ(probe.Commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{TC_SETTINGS, 0}}));
    // The store must already hold channel 30 and source 1, as little-endian DWORDs, when the
    // window handles TC_SETTINGS.
    EXPECT_EQ(storedWhenAsked, std::string("\x1e\0\0\0|\x01\0\0\0", 9));
    const std::string catv = ReadRaw(kChannelKey, "CATV");
    ASSERT_EQ(catv.size(), 127u); // 126 characters and the terminator
    EXPECT_EQ(catv[30], '1');
    // The TV string is written too: 70 characters and the terminator.
    EXPECT_EQ(ReadRaw(kChannelKey, "TV").size(), 71u);
    // Detaches the probe before it is destroyed at the end of the test.
    m_panel->SetVideoWnd(0);
}

// What the user changes is stored once the event loop runs again, not only at exit or when the
// sheet opens: only the values that changed, and a typed channel once its entry has ended.
TEST_F(PanelTest, ChangesAreStoredWhenTheyChange) {
    Create();
    // A DWORD as its four raw bytes, the form ReadRaw returns for a stored number.
    const auto number = [](DWORD n) { return std::string(reinterpret_cast<const char*>(&n), 4); };
    m_panel->PressButton(4); // 11 -> 13
    ASSERT_TRUE(ProcessUntil([&] { return ReadRaw(kChannelKey, "TVChannel") == number(13); }));
    // An empty read means Source and TV were never written, since they did not change.
    EXPECT_EQ(ReadRaw(kChannelKey, "Source"), "");
    EXPECT_EQ(ReadRaw(kChannelKey, "TV"), "");
    // Another program's value of the key stays: only what changed is written.
    WriteNumber(kChannelKey, "CATVChannel", 99);
    m_panel->PressButton(7); // unregister 13
    std::string registered = kDefaultRegistration + std::string(70 - 16, '0');
    registered[13] = '0';
    ASSERT_TRUE(ProcessUntil([&] { return ReadRaw(kChannelKey, "TV") == registered + '\0'; }));
    EXPECT_EQ(ReadRaw(kChannelKey, "CATVChannel"), number(99));
    // A typed number: nothing while it is incomplete, then the whole number.
    m_panel->PressButton(12); // 2
    // Two rounds of the event loop give any pending save its chance; the stored channel must still
    // be 13.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadRaw(kChannelKey, "TVChannel"), number(13));
    m_panel->PressButton(15); // 5
    ASSERT_TRUE(ProcessUntil([&] { return ReadRaw(kChannelKey, "TVChannel") == number(25); }));
    m_panel->PressButton(9); // cable
    ASSERT_TRUE(ProcessUntil([&] { return ReadRaw(kChannelKey, "Source") == number(1); }));
    m_panel->PressButton(11); // 1, then the entry times out
    // Ends the one-digit entry as its timeout would, so channel 1 is stored.
    m_panel->FireTimer(100);
    ASSERT_TRUE(ProcessUntil([&] { return ReadRaw(kChannelKey, "CATVChannel") == number(1); }));
}

TEST_F(PanelTest, StoredValuesOutsideTheBandsStayInsideThePanelsTables) {
    WriteNumber(kChannelKey, "TVChannel", 300);
    WriteNumber(kChannelKey, "CATVChannel", 65535);
    Create();
    // Channel 300 has no byte in the 70-character table, so register and unregister change
    // nothing.
    m_panel->PressButton(6); // register: no byte for these channels
    m_panel->PressButton(7);
    EXPECT_EQ(Registration(m_panel->TvRegistered()),
              kDefaultRegistration + std::string(70 - 16, '0'));
    // Channel down from 300 lands on 13, the highest channel registered by default.
    m_panel->PressButton(5);
    EXPECT_EQ(m_panel->TvChannel(), 13);
    WriteNumber(kChannelKey, "Source", 7);
    // Reloads from the store: source 7, cable 65535 and TV 300.
    m_panel->LoadChannelSettings();
    m_panel->PressButton(6);
    m_panel->PressButton(4);
    EXPECT_EQ(m_panel->CatvChannel(), 65535);
    m_video.received.clear();
    // Source 7 is no known input, so the button goes to 0 and retunes the stored TV channel 300.
    m_panel->PressButton(9); // an unknown input cycles back to terrestrial TV
    EXPECT_EQ(m_video.Commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{TC_SELECT_SOURCE, 0},
                                                                          {TC_SET_CHANNEL, 300}}));
    SetSource(1);
    m_panel->PressButton(4);
    // Channel up from 65535 wraps to 2, the lowest registered cable channel.
    EXPECT_EQ(m_panel->CatvChannel(), 2);
}
