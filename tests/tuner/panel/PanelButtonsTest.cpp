/*
 * Drives the panel through its buttons, keys and incoming commands, then checks three things: what
 * it sends the recording video window, what it stores in the settings, and what its state getters
 * report. A typical step writes settings with WriteNumber or WriteString and calls
 * LoadChannelSettings. It then clears m_video.received so only the step's own traffic is compared,
 * acts through PressButton, Key, SendMessage or CommandFromOutside, and compares
 * m_video.Commands() with the expected (code, argument) pairs. Table-driven tests reuse one panel,
 * so each case rewrites every setting it depends on.
 */
#include "PanelFixture.h"

#include "platform/base/VirtualKeys.h"
#include "tuner/panel/CoverWnd.h"
#include "tuner/panel/KeyMap.h"

#include <QTimer>

using namespace paneltest;

namespace {

using Commands = std::vector<std::pair<WPARAM, LPARAM>>;

// Builds a band's registration string: one character per channel, '1' for each listed channel and
// '0' elsewhere. For example, {2, 6} with length 8 gives "00100010".
std::string Registration(const std::vector<int>& channels, size_t length) {
    std::string s(length, '0');
    for (int c : channels)
        s[static_cast<size_t>(c)] = '1';
    return s;
}

} // namespace

// Every key the table maps, plus a sample of keys it must leave unmapped; -1 means the key has no
// button.
TEST(PanelKeyMap, EveryKeyOfTheTableAndNoOther) {
    const std::pair<WORD, int> cases[] = {
        {VK_END, 22},       {VK_HOME, 23},    {VK_LEFT, 3},     {VK_UP, 4},       {VK_RIGHT, 2},
        {VK_DOWN, 5},       {VK_INSERT, 21},  {VK_DELETE, 8},   {0x30, 20},       {VK_NUMPAD0, 20},
        {0x31, 11},         {0x35, 15},       {0x39, 19},       {VK_NUMPAD1, 11}, {VK_NUMPAD5, 15},
        {VK_NUMPAD9, 19},   {VK_ADD, 6},      {VK_SUBTRACT, 7}, {VK_DIVIDE, 9},   {VK_MULTIPLY, -1},
        {VK_SEPARATOR, -1}, {VK_DECIMAL, -1}, {VK_PRIOR, -1},   {VK_NEXT, -1},    {VK_RETURN, -1},
        {VK_ESCAPE, -1},    {0x41, -1},       {VK_F4, -1},
    };
    // Structured bindings copy each pair, so vk and button are the key and the button it is
    // expected to run.
    for (auto [vk, button] : cases)
        EXPECT_EQ(panel::ButtonOfKey(vk), button) << "key 0x" << std::hex << vk;
}

// Fixture whose tests start with a panel already created by the fixture's Create.
class PanelButtons : public PanelTest {
protected:
    void SetUp() override { Create(); }
};

// Buttons 4 and 5 step up and down through the registered channels of the current band, wrapping
// at the ends. The step is sent as TC_CHANNEL_UP or TC_CHANNEL_DOWN carrying the new channel.
TEST_F(PanelButtons, ChannelStepsOverRegisteredChannelsWithWrap) {
    struct Case {
        int source;
        std::vector<int> registered;
        int start;
        int button;
        int expected;
        // Whether the step should produce a command at all.
        bool sent;
    };
    // Traced examples: from 11 among {2, 6, 7, 9, 11, 13}, up gives 13. From 13, up wraps to 2.
    // From 69 (not registered) in {5, 40}, up wraps to 5. Source 1 uses the 126-character CATV
    // string, where 125 is the top and 1 the bottom.
    const Case cases[] = {
        {0, {2, 6, 7, 9, 11, 13}, 11, 4, 13, true},
        {0, {2, 6, 7, 9, 11, 13}, 13, 4, 2, true},
        {0, {2, 6, 7, 9, 11, 13}, 2, 5, 13, true},
        {0, {5, 40}, 69, 4, 5, true},
        {0, {5, 40}, 2, 5, 40, true},
        {0, {69}, 2, 5, 69, true},
        {0, {9}, 9, 4, 9, true}, // the only one: once round the band and sent again
        {0, {9}, 9, 5, 9, true},
        {1, {1, 50}, 125, 4, 1, true},
        {1, {125, 50}, 1, 5, 125, true},
        {1, {7, 100}, 100, 4, 7, true},
        {0, {}, 11, 4, 11, false}, // nothing registered: stays, sends nothing
        {1, {}, 30, 5, 30, false},
    };
    // Both bands are rewritten each case, and only the tested one gets registrations, so a
    // previous case cannot leave channels behind.
    for (const auto& c : cases) {
        WriteString(kChannelKey, "TV",
                    Registration(c.source == 0 ? c.registered : std::vector<int>{}, 70));
        WriteString(kChannelKey, "CATV",
                    Registration(c.source == 1 ? c.registered : std::vector<int>{}, 126));
        WriteNumber(kChannelKey, "Source", static_cast<DWORD>(c.source));
        WriteNumber(kChannelKey, c.source == 0 ? "TVChannel" : "CATVChannel",
                    static_cast<DWORD>(c.start));
        // Reload after writing, since the panel reads the band strings, source and channel only
        // here.
        m_panel->LoadChannelSettings();
        if (c.registered.empty()) {
            // The loader registers the current channel of an empty band; undo it as the
            // unregister button would.
            m_panel->PressButton(7);
        }
        // Cleared after loading and after any unregister press, so only the step's command is
        // compared.
        m_video.received.clear();
        m_panel->PressButton(c.button);
        const int now = c.source == 0 ? m_panel->TvChannel() : m_panel->CatvChannel();
        EXPECT_EQ(now, c.expected) << "source " << c.source << " from " << c.start;
        const Commands expected =
            c.sent ? Commands{{c.button == 4 ? TC_CHANNEL_UP : TC_CHANNEL_DOWN, c.expected}}
                   : Commands{};
        EXPECT_EQ(m_video.Commands(), expected) << "source " << c.source << " from " << c.start;
    }
    // Input 2 is a video input with no channel, so neither step button may send anything there.
    SetSource(2);
    m_panel->PressButton(4);
    m_panel->PressButton(5);
    EXPECT_TRUE(m_video.Commands().empty());
}

// A TV entry ends after two digits and a CATV entry after three; an earlier end comes from the
// entry timer. Every entry ends with exactly one TC_SET_CHANNEL carrying the resulting channel,
// even when the entered number is not taken. For example, 8 then 5 on TV leaves the loaded 11 and
// still sends 11.
TEST_F(PanelButtons, DigitEntryTakesTwoOrThreeDigitsAndTimesOut) {
    constexpr int T = -1; // the entry timer fires
    struct Case {
        int source;
        std::vector<int> keys;
        int expected;
    };
    const Case cases[] = {
        {0, {1, 2}, 12},     {0, {7, T}, 7},     {0, {1, T}, 11},    {0, {8, 5}, 11},
        {0, {0, 5}, 5},      {0, {0, 0}, 0},     {0, {6, 9}, 69},    {0, {7, 0}, 11},
        {1, {1, 2, 5}, 125}, {1, {1, 2, 6}, 11}, {1, {1, 2, T}, 12}, {1, {0, T}, 11},
        {1, {0, 0, 7}, 7},   {1, {9, 9, T}, 99},
    };
    for (const auto& c : cases) {
        // Both channels are reset to 11 so a refused entry ends at a known value.
        WriteNumber(kChannelKey, "Source", static_cast<DWORD>(c.source));
        WriteNumber(kChannelKey, "TVChannel", 11);
        WriteNumber(kChannelKey, "CATVChannel", 11);
        m_panel->LoadChannelSettings();
        m_video.received.clear();
        for (size_t i = 0; i < c.keys.size(); ++i) {
            // Firing timer 100 by hand requires the timer to be running; the ASSERT stops the test
            // if an entry ended earlier than expected.
            if (c.keys[i] == T) {
                ASSERT_TRUE(m_panel->DigitTimerRunning());
                m_panel->FireTimer(100);
            } else {
                // Digits 1..9 are buttons 11..19, digit 0 is button 20.
                m_panel->PressButton(c.keys[i] == 0 ? 20 : 10 + c.keys[i]);
                // Only the last key of a case may produce the command; every earlier digit must
                // leave the recording empty.
                if (i + 1 < c.keys.size()) {
                    EXPECT_TRUE(m_video.Commands().empty()) << "sent before the entry ended";
                }
            }
        }
        const int now = c.source == 0 ? m_panel->TvChannel() : m_panel->CatvChannel();
        EXPECT_EQ(now, c.expected);
        EXPECT_EQ(m_video.Commands(), (Commands{{TC_SET_CHANNEL, c.expected}}));
        // After the entry ends, the digit state returns to 0 and the timer is stopped.
        EXPECT_EQ(m_panel->DigitState(), 0);
        EXPECT_FALSE(m_panel->DigitTimerRunning());
    }
    // On a video input a digit button starts no entry and sends nothing.
    SetSource(2);
    m_panel->PressButton(11);
    EXPECT_EQ(m_panel->DigitState(), 0);
    EXPECT_TRUE(m_video.Commands().empty());
}

// Without FireTimer, the real timer must end the entry while the event loop runs. The digit shows
// as channel 7 at once, but the command waits for the timer.
TEST_F(PanelButtons, TheEntryTimerEndsAnEntryByItself) {
    m_panel->PressButton(17); // 7
    EXPECT_EQ(m_panel->TvChannel(), 7);
    EXPECT_TRUE(m_video.Commands().empty());
    ASSERT_TRUE(ProcessUntil([&] { return !m_video.Commands().empty(); }));
    EXPECT_EQ(m_video.Commands(), (Commands{{TC_SET_CHANNEL, 7}}));
    EXPECT_EQ(m_panel->DigitState(), 0);
}

// A channel or input another program sends the video window, handed to the panel: taken as a
// finished digit entry or the input key would take it, an unfinished entry dropped first.
TEST_F(PanelButtons, CommandsFromOutsideChangeThePanelAsItsKeysDo) {
    // The taken field is CommandFromOutside's return value; source2, tv and catv are the expected
    // state afterwards.
    struct Case {
        int source;
        std::vector<int> typed; // digits of an unfinished entry
        WPARAM code;
        LPARAM argument;
        bool taken;
        int source2, tv, catv; // afterwards
        Commands sent;
    };
    // Examples traced from the table: an outside TC_CHANNEL_UP with 69 sets 69 and re-sends it as
    // TC_SET_CHANNEL. Only the low 8 bits of the argument count, so 256 + 5 gives 5 and -256 + 9
    // gives 9. A refused channel leaves an unfinished entry running. The codes TC_SETTINGS and
    // TC_SCAN_TV are not taken.
    const Case cases[] = {
        {0, {}, TC_SET_CHANNEL, 7, true, 0, 7, 30, {{TC_SET_CHANNEL, 7}}},
        {0, {}, TC_CHANNEL_UP, 69, true, 0, 69, 30, {{TC_SET_CHANNEL, 69}}},
        {1, {}, TC_CHANNEL_DOWN, 125, true, 1, 11, 125, {{TC_SET_CHANNEL, 125}}},
        {1, {}, TC_SET_CHANNEL, 1, true, 1, 11, 1, {{TC_SET_CHANNEL, 1}}},
        {0, {}, TC_SET_CHANNEL, 1, true, 0, 11, 30, {}}, // outside the band
        {0, {}, TC_SET_CHANNEL, 70, true, 0, 11, 30, {}},
        {1, {}, TC_SET_CHANNEL, 126, true, 1, 11, 30, {}},
        {1, {}, TC_SET_CHANNEL, 256 + 5, true, 1, 11, 5, {{TC_SET_CHANNEL, 5}}}, // low 8 bits
        {0, {}, TC_SET_CHANNEL, -256 + 9, true, 0, 9, 30, {{TC_SET_CHANNEL, 9}}},
        {2, {}, TC_SET_CHANNEL, 7, true, 2, 11, 30, {}}, // a video input has no channel
        {0, {4}, TC_SET_CHANNEL, 9, true, 0, 9, 30, {{TC_SET_CHANNEL, 9}}},
        {1, {1, 2}, TC_SET_CHANNEL, 40, true, 1, 11, 40, {{TC_SET_CHANNEL, 40}}},
        {0, {4}, TC_SET_CHANNEL, 70, true, 0, 4, 30, {}}, // refused: the entry goes on
        {0,
         {},
         TC_SELECT_SOURCE,
         1,
         true,
         1,
         11,
         30,
         {{TC_SELECT_SOURCE, 1}, {TC_SET_CHANNEL, 30}}},
        {1,
         {},
         TC_SELECT_SOURCE,
         0,
         true,
         0,
         11,
         30,
         {{TC_SELECT_SOURCE, 0}, {TC_SET_CHANNEL, 11}}},
        {0, {}, TC_SELECT_SOURCE, 3, true, 3, 11, 30, {{TC_SELECT_SOURCE, 3}}},
        {1, {1, 2}, TC_SELECT_SOURCE, 2, true, 2, 11, 30, {{TC_SELECT_SOURCE, 2}}},
        {0, {}, TC_SELECT_SOURCE, 4, true, 0, 11, 30, {}},
        {0, {}, TC_SELECT_SOURCE, -1, true, 0, 11, 30, {}},
        {0, {}, TC_SETTINGS, 0, false, 0, 11, 30, {}}, // the video window's
        {0, {}, TC_SCAN_TV, 5, false, 0, 11, 30, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "source " << c.source << " code " << c.code << " argument " << c.argument);
        // Cases that leave an entry running would otherwise carry their digits into the next case.
        if (m_panel->DigitTimerRunning()) // an entry left by the case before ends first
            m_panel->FireTimer(100);
        WriteNumber(kChannelKey, "Source", static_cast<DWORD>(c.source));
        WriteNumber(kChannelKey, "TVChannel", 11);
        WriteNumber(kChannelKey, "CATVChannel", 30);
        m_panel->LoadChannelSettings();
        for (int digit : c.typed)
            m_panel->PressButton(digit == 0 ? 20 : 10 + digit);
        m_video.received.clear();
        // The command is handed straight to the panel rather than sent as a window message.
        EXPECT_EQ(m_panel->CommandFromOutside(c.code, c.argument), c.taken);
        EXPECT_EQ(m_panel->Source(), c.source2);
        EXPECT_EQ(m_panel->TvChannel(), c.tv);
        EXPECT_EQ(m_panel->CatvChannel(), c.catv);
        EXPECT_EQ(m_video.Commands(), c.sent);
        // The timer still runs only when digits were typed and the command was refused, which the
        // table marks by an empty sent list.
        EXPECT_EQ(m_panel->DigitTimerRunning(), !c.typed.empty() && c.sent.empty());
    }
    // What a command changed is stored, as a key's change is.
    WriteNumber(kChannelKey, "Source", 0);
    WriteNumber(kChannelKey, "TVChannel", 11);
    m_panel->LoadChannelSettings();
    // The new TV channel is saved as a 4-byte little-endian number; 42 is the byte '*' followed by
    // three zeros. The save is awaited with ProcessUntil, so it may happen after the call returns.
    m_panel->CommandFromOutside(TC_SET_CHANNEL, 42);
    EXPECT_TRUE(ProcessUntil(
        [] { return ReadRaw(kChannelKey, "TVChannel") == std::string("*\0\0\0", 4); }));
}

// Each step presses one button and lists the exact commands it must send. Buttons 6 and 7
// (register and unregister), 2 (volume), 28 and -1 touch nothing on the video window.
TEST_F(PanelButtons, ActionsChangeThePanelAndSendTheirCommands) {
    struct Step {
        int button;
        Commands sent;
    };
    // Input cycle 0 -> 1 -> 2 -> 3 -> 0, re-sending the band's channel for inputs 0 and 1.
    const Step inputs[] = {
        {9, {{TC_SELECT_SOURCE, 1}, {TC_SET_CHANNEL, 11}}},
        {9, {{TC_SELECT_SOURCE, 2}}},
        {9, {{TC_SELECT_SOURCE, 3}}},
        {9, {{TC_SELECT_SOURCE, 0}, {TC_SET_CHANNEL, 11}}},
        {21, {{TC_SELECT_ADJUSTMENT, 1}}},
        {23, {{TC_ADJUSTMENT_VALUE, 128}}},
        {22, {{TC_ADJUSTMENT_VALUE, 127}}},
        {21, {{TC_SELECT_ADJUSTMENT, 2}}},
        {21, {{TC_SELECT_ADJUSTMENT, 3}}},
        {21, {{TC_SELECT_ADJUSTMENT, 0}}},
        {26, {{TC_ALWAYS_ON_TOP, 1}}},
        {26, {{TC_ALWAYS_ON_TOP, 0}}},
        {27, {{TC_CAPTURE, 0}}},
        {6, {}},
        {7, {}},
        {2, {}},
        {-1, {}},
        {28, {}},
    };
    for (const auto& s : inputs) {
        m_video.received.clear();
        m_panel->PressButton(s.button);
        EXPECT_EQ(m_video.Commands(), s.sent) << "button " << s.button;
    }
    EXPECT_EQ(m_panel->Adjustment(1), 127);
    EXPECT_TRUE(m_panel->Capturing());
    EXPECT_FALSE(m_panel->AlwaysOnTop());
    EXPECT_EQ(m_panel->TvRegistered()[11], '0'); // 6 then 7 on channel 11

    // Values stay in range and each press sends even at the limit.
    for (int i = 0; i < 300; ++i)
        m_panel->PressButton(23);
    m_video.received.clear();
    m_panel->PressButton(23);
    EXPECT_EQ(m_panel->Adjustment(0), 255);
    EXPECT_EQ(m_video.Commands(), (Commands{{TC_ADJUSTMENT_VALUE, 255}}));
    for (int i = 0; i < 300; ++i)
        m_panel->PressButton(22);
    EXPECT_EQ(m_panel->Adjustment(0), 0);
    for (int i = 0; i < 30; ++i)
        m_panel->PressButton(2);
    EXPECT_EQ(m_panel->Volume(), 20);
    for (int i = 0; i < 30; ++i)
        m_panel->PressButton(3);
    EXPECT_EQ(m_panel->Volume(), 0);

    // Button 10 opens the About box, counted by the fixture's m_aboutShown.
    m_panel->PressButton(10);
    EXPECT_EQ(m_aboutShown, 1);
    m_panel->PressButton(6);
    EXPECT_EQ(m_panel->TvRegistered()[11], '1');
    // Registration is per band: unregistering on CATV leaves the TV registration of channel 11
    // intact.
    SetSource(1);
    m_panel->PressButton(7);
    EXPECT_EQ(m_panel->CatvRegistered()[11], '0');
    EXPECT_EQ(m_panel->TvRegistered()[11], '1');
}

TEST_F(PanelButtons, KeysRunTheirButtonsAndZeroFlagKeyDownsAreIgnored) {
    // Key-downs whose lParam has no scan code and no key-state bits are dropped, so neither press
    // changes the channel.
    SendMessage(m_panel.get(), WM_KEYDOWN, VK_UP, 1); // no scan code, no key-state bits
    SendMessage(m_panel.get(), WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(m_panel->TvChannel(), 11);
    EXPECT_TRUE(m_video.received.empty());

    // Key sends a full key-down. Up from the default channel 11 reaches 13, the next registered
    // channel.
    Key(VK_UP);
    EXPECT_EQ(m_video.Commands(), (Commands{{TC_CHANNEL_UP, 13}}));
    m_video.received.clear();
    // This key maps to no button; the panel forwards a double click to the video window instead.
    Key(VK_MULTIPLY); // the video window's maximise toggle, no button
    EXPECT_EQ(m_video.received, (std::vector<Message>{{WM_LBUTTONDBLCLK, 0, 0}}));
    m_video.received.clear();
    for (WORD vk : {VK_PRIOR, VK_NEXT, VK_RETURN})
        Key(vk);
    EXPECT_TRUE(m_video.received.empty());
    EXPECT_EQ(m_panel->TvChannel(), 13);

    // Covered buttons still work from their keys.
    ASSERT_FALSE(m_panel->Cover()->isHidden());
    // Key '1' then keypad 2 forms the entry 12, showing that main-row and keypad digits mix in one
    // entry.
    Key(0x31);
    Key(VK_NUMPAD2);
    EXPECT_EQ(m_video.Commands(), (Commands{{TC_SET_CHANNEL, 12}}));
    m_video.received.clear();
    Key(VK_INSERT);
    Key(VK_HOME);
    EXPECT_EQ(m_video.Commands(),
              (Commands{{TC_SELECT_ADJUSTMENT, 1}, {TC_ADJUSTMENT_VALUE, 128}}));
}

// WM_TUNER_COMMAND messages from the video window turn the panel's marks off whatever their
// argument. Only TC_SETTINGS makes the panel reload its settings and reopen its mixer.
TEST_F(PanelButtons, IncomingCommandsClearMarksAndReloadSettings) {
    m_panel->PressButton(26);
    m_panel->PressButton(27);
    ASSERT_TRUE(m_panel->AlwaysOnTop() && m_panel->Capturing());
    m_video.received.clear();
    SendMessage(m_panel.get(), WM_TUNER_COMMAND, TC_ALWAYS_ON_TOP, 1);
    EXPECT_FALSE(m_panel->AlwaysOnTop());
    EXPECT_TRUE(m_panel->Capturing());
    SendMessage(m_panel.get(), WM_TUNER_COMMAND, TC_CAPTURE, 5);
    EXPECT_FALSE(m_panel->Capturing());

    // The settings sheet stored new values; OK makes the panel take them.
    WriteNumber(kChannelKey, "Source", 1);
    WriteNumber(kChannelKey, "CATVChannel", 42);
    WriteNumber(kAudioKey, "Selection", 1);
    WriteNumber(kVideoKey, "Hue", 33);
    // Line-in is set to 9830 of 65535, which the panel reports as 3 on its 0..20 scale.
    m_device->SetVolume(static_cast<size_t>(m_device->Find("Line")), {9830, 9830});
    // These codes must not reload anything, which the unchanged source 0 confirms.
    for (WPARAM ignored : {WPARAM{4}, WPARAM{9}, WPARAM{20}, WPARAM{50}})
        SendMessage(m_panel.get(), WM_TUNER_COMMAND, ignored, 0);
    EXPECT_EQ(m_panel->Source(), 0);
    // The handle is kept so the reopened mixer can be told apart from the old one.
    const HMIXER before = m_panel->Mixer().m_hMixer;
    SendMessage(m_panel.get(), WM_TUNER_COMMAND, TC_SETTINGS, 0);
    EXPECT_NE(m_panel->Mixer().m_hMixer, before); // opened anew
    EXPECT_NE(m_panel->Mixer().m_hMixer, 0u);
    EXPECT_EQ(m_panel->Source(), 1);
    EXPECT_EQ(m_panel->CatvChannel(), 42);
    EXPECT_EQ(m_panel->AudioSelection(), 1);
    EXPECT_EQ(m_panel->Adjustment(2), 33);
    EXPECT_EQ(m_panel->Volume(), 3); // the line-in's level now
    // Reloading sends nothing to the video window.
    EXPECT_TRUE(m_video.received.empty());
}

// Button 0 tells the video window to close with WM_DESTROY, saves the unsaved channel and makes
// the event loop return 0. The press is queued with singleShot so it runs inside exec.
TEST_F(PanelButtons, ExitTellsTheVideoWindowSavesAndEndsTheLoopWithZero) {
    m_panel->PressButton(4); // channel 13, not stored yet
    m_video.received.clear();
    QTimer::singleShot(0, m_panel.get(), [&] { m_panel->PressButton(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(m_video.received, (std::vector<Message>{{WM_DESTROY, 0, 0}}));
    // Channel 13 stored as a 4-byte little-endian value.
    EXPECT_EQ(ReadRaw(kChannelKey, "TVChannel"), std::string("\x0d\0\0\0", 4));

    // Alt + keypad plus (a system key) exits too; Alt+F4 does nothing.
    m_video.received.clear();
    // These system key-downs carry the Alt flag; neither Alt+F4 nor Alt with keypad minus may
    // close or send anything.
    SendMessage(m_panel.get(), WM_SYSKEYDOWN, VK_F4, 0x203E0001);
    SendMessage(m_panel.get(), WM_SYSKEYDOWN, VK_SUBTRACT, 0x204A0001);
    EXPECT_TRUE(m_video.received.empty());
    // Queued like the button press, because the exit ends the loop that exec starts.
    QTimer::singleShot(0, m_panel.get(),
                       [&] { SendMessage(m_panel.get(), WM_SYSKEYDOWN, VK_ADD, 0x204E0001); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(m_video.received, (std::vector<Message>{{WM_DESTROY, 0, 0}}));
}
