#include "PanelFixture.h"

#include "platform/base/VirtualKeys.h"
#include "tuner/panel/Mixer.h"

using namespace paneltest;

namespace {

std::shared_ptr<MemoryMixerDevice> Device(std::vector<MixerElementInfo> elements) {
    return std::make_shared<MemoryMixerDevice>(std::move(elements));
}

std::vector<long> Values(MemoryMixerDevice& device, const char* name) {
    std::vector<long> v;
    device.GetVolume(static_cast<size_t>(device.Find(name)), &v);
    return v;
}

// m_scale must be set before Open, which returns 1 once it finds a device.
CMixer& Opened(CMixer& mixer) {
    mixer.m_scale = 20;
    EXPECT_EQ(mixer.Open(), 1);
    return mixer;
}

} // namespace

TEST(Mixer, MulDivRoundsHalvesAwayFromZero) {
    // Each row is a, b, c and the rounded a*b/c. For example, 1*65535/20 = 3276.75 gives 3277,
    // 32767.5 gives 32768, 1638*20/65535 = 0.49986 gives 0, -1.5 gives -2, and a zero divisor
    // gives -1.
    const int cases[][4] = {
        {1, 65535, 20, 3277}, {2, 65535, 20, 6554}, {10, 65535, 20, 32768}, {1638, 20, 65535, 0},
        {1639, 20, 65535, 1}, {-3, 1, 2, -2},       {3, 1, -2, -2},         {7, 3, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMixer::MulDiv(c[0], c[1], c[2]), c[3]) << c[0] << "*" << c[1] << "/" << c[2];
}

TEST(Mixer, LevelsWriteEveryChannelAndReadTheFirst) {
    auto device = MemoryMixerDevice::SoundCard();
    CMixer mixer({device});
    Opened(mixer);
    // Each level is written to both Master channels as level*65535/20, rounded. Level 1 gives
    // 3276.75, so 3277.
    const std::pair<int, long> writes[] = {{20, 65535}, {0, 0}, {1, 3277}, {2, 6554}, {10, 32768}};
    for (auto [level, raw] : writes) {
        EXPECT_EQ(mixer.SetVolume(-1, level), MMSYSERR_NOERROR);
        EXPECT_EQ(Values(*device, "Master"), (std::vector<long>{raw, raw})) << level;
        EXPECT_EQ(mixer.GetVolume(-1), level);
    }
    // The first channel is scaled back to a level: 9830*20/65535 = 3.0 reads 3, and 1639 reads 1
    // because 0.50019 rounds up.
    const std::pair<long, int> reads[] = {{1638, 0}, {1639, 1}, {9830, 3}, {32768, 10}};
    const size_t master = static_cast<size_t>(device->Find("Master"));
    for (auto [raw, level] : reads) {
        device->SetVolume(master, {raw, 65535 - raw}); // only the first channel counts
        EXPECT_EQ(mixer.GetVolume(-1), level) << raw;
    }
    // 4*65535/20 = 13107 lands on both channels. Line keeps its zeros because only Master was
    // addressed.
    mixer.SetVolume(-1, 4); // a balance is overwritten
    EXPECT_EQ(Values(*device, "Master"), (std::vector<long>{13107, 13107}));
    EXPECT_EQ(Values(*device, "Line"), (std::vector<long>{0, 0}));

    EXPECT_EQ(mixer.SetMute(3, 1), MMSYSERR_NOERROR);
    bool on = true;
    device->GetSwitch(static_cast<size_t>(device->Find("Line")), &on);
    EXPECT_FALSE(on);
    EXPECT_EQ(mixer.GetMute(3), 1);
    EXPECT_EQ(mixer.GetMute(-1), 0);
}

TEST(Mixer, LineInIsLineElseAuxElseNothing) {
    // Aux has a single channel and a range of 0..31, unlike the two-channel 0..65535 elements.
    auto aux = Device({{"Master", 2, true, 0, 65535, true},
                       {"PCM", 2, true, 0, 65535, true},
                       {"Aux", 1, true, 0, 31, true}});
    CMixer mixer({aux});
    Opened(mixer);
    // The top level maps to Aux's maximum of 31, and PCM is never used as the line-in.
    mixer.SetVolume(3, 20);
    EXPECT_EQ(Values(*aux, "Aux"), (std::vector<long>{31}));
    EXPECT_EQ(Values(*aux, "PCM"), (std::vector<long>{0, 0}));
    EXPECT_EQ(mixer.GetVolume(3), 20);

    // Without either, the line-in selector reaches no other line.
    auto none = Device({{"Master", 2, true, 0, 65535, true}, {"PCM", 2, true, 0, 65535, true}});
    CMixer plain({none});
    Opened(plain);
    // The write count taken here proves that the refused calls below left the device untouched.
    const int writes = none->WriteCount();
    EXPECT_NE(plain.SetVolume(3, 20), MMSYSERR_NOERROR);
    EXPECT_NE(plain.SetMute(3, 1), MMSYSERR_NOERROR);
    EXPECT_EQ(none->WriteCount(), writes);
    EXPECT_EQ(plain.GetVolume(3), 0);
}

// Volume keys on elements of any range, coarse ones (fewer steps than levels) included: key by
// key down from the top and back up, and from a value set by another program, every level
// reads back as itself and every press moves the element a step unless it is at its end.
TEST(Mixer, EveryLevelReadsBackAndEveryKeyMovesTheElementOnAnyRange) {
    // The ranges include two-value and 16-value elements, which have fewer steps than 20 levels,
    // as well as ranges that lie wholly below zero and one that is just past 16 bits.
    const std::pair<long, long> ranges[] = {{0, 1},   {0, 15},  {0, 31},
                                            {-40, 0}, {-46, 0}, {0, 65536}};
    for (auto [minimum, maximum] : ranges) {
        SCOPED_TRACE(std::to_string(minimum) + ".." + std::to_string(maximum));
        auto device = Device({{"Master", 2, true, minimum, maximum, true}});
        CMixer mixer({device});
        Opened(mixer);
        auto element = [&] { return Values(*device, "Master").at(0); };
        int level = 0;
        // The panel's volume keys: one level on from the level shown, then what is shown.
        auto press = [&](int step) {
            const long before = element();
            // Keys never ask for a level outside 0..20, so pressing at an end asks for the same
            // level again.
            const int wanted = std::clamp(level + step, 0, 20);
            mixer.SetVolume(-1, wanted);
            level = mixer.GetVolume(-1);
            EXPECT_EQ(level, wanted) << "from " << wanted - step;
            const long after = element();
            // On a coarse range, one press must still move the element unless it already sits at
            // that end.
            if (step < 0)
                EXPECT_TRUE(after < before || before == minimum) << before << " to " << after;
            else
                EXPECT_TRUE(after > before || before == maximum) << before << " to " << after;
        };
        mixer.SetVolume(-1, 20);
        level = mixer.GetVolume(-1);
        EXPECT_EQ(level, 20);
        for (int i = 0; i < 20; ++i)
            press(-1);
        for (int i = 0; i < 20; ++i)
            press(+1);

        // A value written straight to the device, as another program would, is read back through
        // GetVolume before any key is pressed.
        const long middle = minimum + (maximum - minimum) / 2;
        device->SetVolume(0, {middle, middle});
        level = mixer.GetVolume(-1);
        press(-1);
        press(+1);
        // Setting the level set last again (as the audio page does for the line it did not
        // move) leaves the element where that set put it.
        const long kept = element();
        mixer.SetVolume(-1, level);
        EXPECT_EQ(element(), kept);
        EXPECT_EQ(mixer.GetVolume(-1), level);
    }
}

TEST(Mixer, WithoutADeviceOpenFailsAndEverythingElseRunsOn) {
    // An empty device list: every call below must fail or read 0 rather than crash.
    CMixer mixer(std::vector<std::shared_ptr<MixerDevice>>{});
    mixer.m_scale = 20;
    EXPECT_EQ(mixer.Open(), 0);
    EXPECT_EQ(mixer.GetLineId(), 0u);
    EXPECT_EQ(mixer.GetChannelCount(), 0u);
    EXPECT_NE(mixer.SetVolume(-1, 5), MMSYSERR_NOERROR);
    EXPECT_EQ(mixer.GetVolume(-1), 0);
    EXPECT_EQ(mixer.GetMute(3), 0);

    testsupport::TempConfig config;
    CPanelWnd panel(nullptr);
    ASSERT_TRUE(panel.Create(QStringLiteral("판넬 윈도"), RECT{}));
    // Even with no mixer, the panel still counts its own level, showing 1 after these two presses.
    panel.PressButton(2);
    panel.PressButton(8);
    EXPECT_EQ(panel.Volume(), 1);
    // A mixer control-change message rereads the mixer, which has nothing and so gives 0.
    SendMessage(&panel, MM_MIXM_CONTROL_CHANGE, 0, 0);
    EXPECT_EQ(panel.Volume(), 0);
    EXPECT_FALSE(panel.Muted());
}

TEST_F(PanelTest, VolumeAndMuteKeysDriveTheSelectedLineAndFollowTheMixer) {
    // Selection 0 makes the volume and mute keys act on Master.
    WriteNumber(kAudioKey, "Selection", 0);
    Create();
    const size_t master = static_cast<size_t>(m_device->Find("Master"));
    const size_t line = static_cast<size_t>(m_device->Find("Line"));
    m_device->SetSwitch(line, false); // left muted by someone: creation clears it
    m_panel->LoadAudioSettings();
    // 32768*20/65535 = 10.0002, so the panel should come to show level 10.
    m_device->SetVolume(master, {32768, 32768});
    ASSERT_TRUE(ProcessUntil([&] { return m_panel->Volume() == 10; }));
    // Level 11 is written as 11*65535/20 = 36044.25, which is 36044.
    Key(VK_RIGHT);
    EXPECT_EQ(Values(*m_device, "Master"), (std::vector<long>{36044, 36044}));
    // VK_DELETE clears Master's switch. The panel learns of it from the mixer, so the loop waits
    // for Muted.
    Key(VK_DELETE);
    bool on = true;
    m_device->GetSwitch(master, &on);
    EXPECT_FALSE(on);
    ASSERT_TRUE(ProcessUntil([&] { return m_panel->Muted() && m_panel->Volume() == 11; }));

    // Selection 1 moves the keys to the line-in. TC_SETTINGS makes the panel reload and show that
    // line's level.
    WriteNumber(kAudioKey, "Selection", 1);
    SendMessage(m_panel.get(), WM_TUNER_COMMAND, TC_SETTINGS, 0);
    EXPECT_EQ(m_panel->Volume(), 0); // the line-in's level
    // Level 1 on Line writes 3277 to both channels, and Master keeps 36044 from before.
    Key(VK_RIGHT);
    EXPECT_EQ(Values(*m_device, "Line"), (std::vector<long>{3277, 3277}));
    EXPECT_EQ(Values(*m_device, "Master"), (std::vector<long>{36044, 36044}));
}
