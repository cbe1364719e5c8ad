/*
 * Tests MixerSystem, which serves winmm-style mixer calls over MemoryMixerDevice elements and
 * reports changes by calling a function with a window handle, message, wParam and lParam. The
 * fixture and the standalone tests pass a lambda that records each call, so notifications can be
 * counted and checked. The tests cover the mapping between the 0..65535 raw scale and each
 * element's own range, line and control lookup, the refusal of bad handles, controls, channel
 * counts and values, and change notification to window mixers. The rest concerns the
 * SoftwareLineIn singleton: while a Playback is registered, it appears on device 0 as a "Line"
 * source when the card has none of its own. Tests that change the singleton put its volume back,
 * since it is shared across the process.
 */
#include "platform/mixer/MixerSystem.h"

#include "platform/mixer/MemoryMixerDevice.h"
#include "platform/mixer/SoftwareLineIn.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <tuple>

namespace {

// One recorded notification call; lParam is not kept.
struct Delivered {
    HWND window;
    UINT message;
    WPARAM wParam;
};

class MixerSystemTest : public testing::Test {
protected:
    std::shared_ptr<MemoryMixerDevice> m_device = MemoryMixerDevice::SoundCard();
    std::vector<Delivered> m_delivered;
    // Members are built in declaration order, so m_device and m_delivered exist before m_system
    // takes the device and a callback that appends to m_delivered.
    MixerSystem m_system{{m_device}, [this](HWND w, UINT m, WPARAM wp, LPARAM) {
                             m_delivered.push_back({w, m, wp});
                         }};

    // Looks up a line of device 0 by component type; a failure is reported through EXPECT, but the
    // struct is returned anyway.
    MIXERLINEA LineByType(DWORD type) {
        MIXERLINEA line;
        line.dwComponentType = type;
        EXPECT_EQ(m_system.mixerGetLineInfoA(0, &line, MIXER_GETLINEINFOF_COMPONENTTYPE),
                  MMSYSERR_NOERROR);
        return line;
    }
    // Fetches the id of the single control of the given type on a line, addressing the mixer
    // through an open handle (MIXER_OBJECTF_HMIXER) rather than a device id.
    DWORD ControlOf(HMIXER mixer, DWORD lineId, DWORD type) {
        MIXERCONTROLA control;
        MIXERLINECONTROLSA controls;
        controls.dwLineID = lineId;
        controls.dwControlType = type;
        controls.cControls = 1;
        controls.pamxctrl = &control;
        EXPECT_EQ(m_system.mixerGetLineControlsA(
                      mixer, &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE),
                  MMSYSERR_NOERROR);
        return control.dwControlID;
    }
};

} // namespace

// The cases show rounding to the nearest step. 32768 on 0..31 gives 32768*31/65535 ≈ 15.5, so 16.
// 32768 on 0..65536 gives about 32768.5, so 32769. 32767 on -6400..0 gives about -3200.05, so
// -3200. An empty range (5..5) always gives its single value.
TEST(MixerRange, RawValuesMapOntoTheElementsOwnRangeAndBack) {
    struct Case {
        DWORD raw;
        long minimum, maximum;
        long element;
    };
    const Case cases[] = {
        {0, 0, 65535, 0},         {65535, 0, 65535, 65535}, {32768, 0, 65535, 32768},
        {32768, 0, 65536, 32769}, {65535, 0, 31, 31},       {32768, 0, 31, 16},
        {0, -6400, 0, -6400},     {65535, -6400, 0, 0},     {32767, -6400, 0, -3200},
        {1000, 5, 5, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MixerSystem::ToElementValue(c.raw, c.minimum, c.maximum), c.element)
            << c.raw << " on " << c.minimum << ".." << c.maximum;
    }
    // Every raw value of a 21-step scale survives the trip through a range with enough steps.
    for (auto [minimum, maximum] : {std::pair{0L, 65536L}, {0L, 100L}, {-4600L, 0L}, {0L, 31L}}) {
        for (int level = 0; level <= 20; ++level) {
            // This is round(level*65535/20) in integers: for level 1, (131070 + 20)/40 = 3277,
            // while 65535/20 = 3276.75.
            const DWORD raw = static_cast<DWORD>((level * 65535 * 2 + 20) / 40);
            const DWORD back = MixerSystem::FromElementValue(
                MixerSystem::ToElementValue(raw, minimum, maximum), minimum, maximum);
            // Rounds the returned raw value back to the nearest of the 21 levels. Even 0..31, with
            // 32 steps, has more steps than levels, so every level has to come back unchanged.
            EXPECT_EQ((back * 20 * 2 + 65535) / (2 * 65535), static_cast<DWORD>(level))
                << "level " << level << " on " << minimum << ".." << maximum;
        }
    }
    // 99 is above the top of 0..31, so it clamps to the top of the raw scale.
    EXPECT_EQ(MixerSystem::FromElementValue(99, 0, 31), 65535u); // out of range: clamped
}

TEST_F(MixerSystemTest, SpeakersAreMasterAndLineInIsASourceWithVolumeAndMute) {
    EXPECT_EQ(m_system.mixerGetNumDevs(), 1u);
    // The card's speakers destination is named "Master", with two channels and two source
    // connections.
    const MIXERLINEA speakers = LineByType(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
    EXPECT_STREQ(speakers.szName, "Master");
    EXPECT_EQ(speakers.cChannels, 2u);
    EXPECT_EQ(speakers.cConnections, 2u);
    MIXERLINEA line;
    line.dwDestination = speakers.dwDestination;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_LINE;
    ASSERT_EQ(m_system.mixerGetLineInfoA(0, &line, MIXER_GETLINEINFOF_COMPONENTTYPE),
              MMSYSERR_NOERROR);
    EXPECT_STREQ(line.szName, "Line");
    MIXERLINEA bySource;
    bySource.dwDestination = speakers.dwDestination;
    // Looking the source up by its index under the same destination must give the line found by
    // type, and that line must be distinct from the destination line.
    bySource.dwSource = line.dwSource;
    ASSERT_EQ(m_system.mixerGetLineInfoA(0, &bySource, MIXER_GETLINEINFOF_SOURCE),
              MMSYSERR_NOERROR);
    EXPECT_EQ(bySource.dwLineID, line.dwLineID);
    EXPECT_NE(bySource.dwLineID, speakers.dwLineID);

    HMIXER mixer = 0;
    ASSERT_EQ(m_system.mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
    const DWORD mute = ControlOf(mixer, line.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE);
    // Setting one channel sets the whole control. Muting the Line source must turn off that
    // element's switch on the card and leave Master's switch on.
    MIXERCONTROLDETAILS_BOOLEAN on;
    on.fValue = 1;
    MIXERCONTROLDETAILS details;
    details.dwControlID = mute;
    details.cChannels = 1;
    details.cbDetails = sizeof on;
    details.paDetails = &on;
    ASSERT_EQ(m_system.mixerSetControlDetails(mixer, &details, MIXER_OBJECTF_HMIXER),
              MMSYSERR_NOERROR);
    bool sounding = true;
    ASSERT_TRUE(m_device->GetSwitch(static_cast<size_t>(m_device->Find("Line")), &sounding));
    EXPECT_FALSE(sounding); // muted = playback switch off
    EXPECT_TRUE(m_device->GetSwitch(static_cast<size_t>(m_device->Find("Master")), &sounding));
    EXPECT_TRUE(sounding);
    EXPECT_EQ(m_system.mixerClose(mixer), MMSYSERR_NOERROR);
}

// Each bad case is tried with both set and get and must give the same error: handle 77 was never
// opened, device 3 is beyond the single device, controls 0 and 999 do not exist, and 0 or 5
// channels are refused. The write count then shows that no refused call reached the card.
TEST_F(MixerSystemTest, BadHandlesControlsAndBuffersAreRefused) {
    MIXERCONTROLDETAILS_UNSIGNED value;
    MIXERCONTROLDETAILS details;
    details.cChannels = 1;
    details.cbDetails = sizeof value;
    details.paDetails = &value;
    const int writes = m_device->WriteCount();
    struct Case {
        HMIXEROBJ object;
        DWORD flags;
        DWORD control;
        DWORD channels;
        MMRESULT expected;
    };
    const Case cases[] = {
        {77, MIXER_OBJECTF_HMIXER, 1, 1, MMSYSERR_INVALHANDLE},
        {3, MIXER_OBJECTF_MIXER, 1, 1, MMSYSERR_BADDEVICEID},
        {0, MIXER_OBJECTF_MIXER, 0, 1, MIXERR_INVALCONTROL},
        {0, MIXER_OBJECTF_MIXER, 999, 1, MIXERR_INVALCONTROL},
        {0, MIXER_OBJECTF_MIXER, 1, 0, MMSYSERR_INVALPARAM},
        {0, MIXER_OBJECTF_MIXER, 1, 5, MMSYSERR_INVALPARAM},
    };
    for (const auto& c : cases) {
        details.dwControlID = c.control;
        details.cChannels = c.channels;
        EXPECT_EQ(m_system.mixerSetControlDetails(c.object, &details, c.flags), c.expected);
        EXPECT_EQ(m_system.mixerGetControlDetailsA(c.object, &details, c.flags), c.expected);
    }
    EXPECT_EQ(m_device->WriteCount(), writes);
    // 70000 is above the 65535 top of the raw scale. Object 0 with flags 0 addresses mixer device
    // 0, the same as MIXER_OBJECTF_MIXER.
    value.dwValue = 70000; // above the scale
    details.dwControlID = 1;
    details.cChannels = 1;
    EXPECT_EQ(m_system.mixerSetControlDetails(0, &details, 0), MIXERR_INVALVALUE);

    // A system with no devices refuses to open device 0 and writes 0 into the handle; it was set
    // to 5 first so that the write can be seen.
    MixerSystem none({}, nullptr);
    HMIXER mixer = 5;
    EXPECT_EQ(none.mixerGetNumDevs(), 0u);
    EXPECT_EQ(none.mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(mixer, 0u);
}

TEST_F(MixerSystemTest, EveryOpenWindowMixerHearsOfChangesWhoeverMadeThem) {
    HMIXER first = 0, second = 0, silent = 0;
    // Two window-callback mixers, told apart by their window values, and one mixer with no
    // callback, which must never be notified.
    ASSERT_EQ(m_system.mixerOpen(&first, 0, 0x1111, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    ASSERT_EQ(m_system.mixerOpen(&second, 0, 0x2222, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    ASSERT_EQ(m_system.mixerOpen(&silent, 0, 0, 0, 0), MMSYSERR_NOERROR);

    // Another program turns the master down.
    m_device->SetVolume(static_cast<size_t>(m_device->Find("Master")), {100, 100});
    testsupport::ProcessUntil([&] { return m_delivered.size() >= 2; });
    ASSERT_EQ(m_delivered.size(), 2u);
    for (const auto& d : m_delivered) {
        EXPECT_EQ(d.message, MM_MIXM_CONTROL_CHANGE);
        EXPECT_EQ(d.wParam, d.window == 0x1111 ? first : second);
    }

    // A closed mixer hears nothing more.
    m_delivered.clear();
    m_system.mixerClose(first);
    // After first is closed, a change to element 0's switch reaches only second.
    m_device->SetSwitch(0, false);
    testsupport::ProcessUntil([&] { return !m_delivered.empty(); });
    ASSERT_EQ(m_delivered.size(), 1u);
    EXPECT_EQ(m_delivered[0].window, 0x2222u);
}

namespace {

// A card's sound being played for the test's duration, following the software line-in.
class Playback {
public:
    // The test at 442 expects the callback to be told the current gain as soon as it is added.
    // m_gain and m_muted are declared before m_id, so they are already built when that call
    // happens inside the initializer for m_id.
    Playback()
        : m_id(SoftwareLineIn::Instance().AddPlayback([this](double gain, bool muted) {
              m_gain = gain;
              m_muted = muted;
          })) {}
    ~Playback() { SoftwareLineIn::Instance().RemovePlayback(m_id); }
    double Gain() const { return m_gain; }
    bool Muted() const { return m_muted; }

private:
    // -1 is never a valid gain, so a gain that was never reported can be told apart.
    std::atomic<double> m_gain{-1};
    std::atomic<bool> m_muted{false};
    int m_id;
};

// The sound card's line-in as the panel finds it: the first SRC_LINE source, else SRC_AUXILIARY.
bool FindLineIn(MixerSystem& system, MIXERLINEA* line) {
    for (DWORD type : {MIXERLINE_COMPONENTTYPE_SRC_LINE, MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY}) {
        *line = MIXERLINEA{};
        line->dwComponentType = type;
        if (system.mixerGetLineInfoA(0, line, MIXER_GETLINEINFOF_COMPONENTTYPE) == MMSYSERR_NOERROR)
            return true;
    }
    return false;
}

// Addresses device 0, since no HMIXER flag is given, and returns 0 when there is no such control;
// callers treat 0 as not found, and 0 is also refused as a control id.
DWORD ControlOfLine(MixerSystem& system, DWORD lineId, DWORD type) {
    MIXERCONTROLA control;
    MIXERLINECONTROLSA controls;
    controls.dwLineID = lineId;
    controls.dwControlType = type;
    controls.cControls = 1;
    controls.pamxctrl = &control;
    return system.mixerGetLineControlsA(0, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) ==
                   MMSYSERR_NOERROR
               ? control.dwControlID
               : 0;
}

// cbDetails is the size of one channel's entry, and cChannels says there are two.
// MIXER_SETCONTROLDETAILSF_VALUE is zero, so object 0 again means device 0.
MMRESULT SetStereo(MixerSystem& system, DWORD control, DWORD left, DWORD right) {
    MIXERCONTROLDETAILS_UNSIGNED values[2] = {{left}, {right}};
    MIXERCONTROLDETAILS details;
    details.dwControlID = control;
    details.cChannels = 2;
    details.cbDetails = sizeof values[0];
    details.paDetails = values;
    return system.mixerSetControlDetails(0, &details, MIXER_SETCONTROLDETAILSF_VALUE);
}

std::pair<DWORD, DWORD> GetStereo(MixerSystem& system, DWORD control) {
    MIXERCONTROLDETAILS_UNSIGNED values[2];
    MIXERCONTROLDETAILS details;
    details.dwControlID = control;
    details.cChannels = 2;
    details.cbDetails = sizeof values[0];
    details.paDetails = values;
    EXPECT_EQ(system.mixerGetControlDetailsA(0, &details, MIXER_GETCONTROLDETAILSF_VALUE),
              MMSYSERR_NOERROR);
    return {values[0].dwValue, values[1].dwValue};
}

MMRESULT SetMute(MixerSystem& system, DWORD control, bool mute) {
    MIXERCONTROLDETAILS_BOOLEAN value{mute ? 1 : 0};
    MIXERCONTROLDETAILS details;
    details.dwControlID = control;
    details.cChannels = 1;
    details.cbDetails = sizeof value;
    details.paDetails = &value;
    return system.mixerSetControlDetails(0, &details, MIXER_SETCONTROLDETAILSF_VALUE);
}

// Builds a device in which every named element gets the same description.
std::shared_ptr<MemoryMixerDevice> DeviceWith(std::vector<std::string> names) {
    std::vector<MixerElementInfo> elements;
    for (const auto& n : names)
        elements.push_back({n, 2, true, 0, 31, true});
    return std::make_shared<MemoryMixerDevice>(elements);
}

} // namespace

// The software line-in shows on device 0 only while a playback exists and only where the sound
// card has no line-in of its own; a real "Line" or "Aux" is what the panel gets otherwise.
TEST(SoftwareLineInMixer, OfferedOnlyWhilePlayingAndWithoutARealLineIn) {
    // No playback gives no line-in. A playback with no real line-in gives the software "Line". A
    // real "Line", or an "Aux" found by the fallback, wins over it. Without "Master" there is no
    // speakers destination, so there are no sources at all.
    const struct {
        std::vector<std::string> elements;
        bool playing;
        const char* lineIn; // the name of the line-in found, "" for none
        bool software;      // it is the software one
    } cases[] = {
        {{"Master", "PCM"}, false, "", false},
        {{"Master", "PCM"}, true, "Line", true},
        {{"Master", "PCM", "Line"}, true, "Line", false},
        {{"Master", "Aux"}, true, "Aux", false},
        {{"PCM"}, true, "", false}, // no speakers destination: no sources at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.elements) + (c.playing ? " playing" : ""));
        auto device = DeviceWith(c.elements);
        auto second = DeviceWith({"Master"}); // only device 0 carries the software line-in
        MixerSystem system({device, second}, nullptr);
        std::optional<Playback> playback;
        if (c.playing)
            playback.emplace();
        MIXERLINEA line;
        const bool found = FindLineIn(system, &line);
        EXPECT_EQ(found ? std::string(line.szName) : "", c.lineIn);
        if (!found)
            continue;
        // Setting it reaches the sound card's element or the software level, not both.
        const int writes = device->WriteCount();
        const auto before = SoftwareLineIn::Instance().GetVolume();
        const DWORD volume = ControlOfLine(system, line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME);
        ASSERT_NE(volume, 0u);
        ASSERT_EQ(SetStereo(system, volume, 1000, 2000), MMSYSERR_NOERROR);
        EXPECT_EQ(device->WriteCount() != writes, !c.software);
        EXPECT_EQ(SoftwareLineIn::Instance().GetVolume() != before, c.software);
        // The singleton outlives each case, so its volume is put back before the next case reads
        // it.
        SoftwareLineIn::Instance().SetVolume(before);
        MIXERLINEA other;
        other.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_LINE;
        // Device 1 has only "Master", so a Line lookup on it fails even while a playback exists.
        EXPECT_EQ(system.mixerGetLineInfoA(1, &other, MIXER_GETLINEINFOF_COMPONENTTYPE),
                  MIXERR_INVALLINE);
    }
}

// The panel's volume and mute on the software line-in: what is set reads back, and the
// playback follows it (mean of the channels as its gain, mute as its mute).
TEST(SoftwareLineInMixer, VolumeAndMuteRoundTripAndReachThePlayback) {
    auto device = DeviceWith({"Master", "PCM"});
    MixerSystem system({device}, nullptr);
    Playback playback;
    EXPECT_DOUBLE_EQ(playback.Gain(), SoftwareLineIn::Instance().Gain()); // told at once
    MIXERLINEA line;
    ASSERT_TRUE(FindLineIn(system, &line));
    EXPECT_EQ(line.cChannels, 2u);
    // The two controls are the volume and the mute fetched below.
    EXPECT_EQ(line.cControls, 2u);
    const DWORD volume = ControlOfLine(system, line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME);
    const DWORD mute = ControlOfLine(system, line.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE);
    ASSERT_NE(volume, 0u);
    ASSERT_NE(mute, 0u);

    // The gain is the mean of the two channels over 65535: (65535 + 0)/2/65535 = 0.5, and
    // 13107/65535 = 0.2. 65536 is one above the scale and is refused.
    ASSERT_EQ(SetStereo(system, volume, 65535, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(GetStereo(system, volume), std::make_pair(DWORD{65535}, DWORD{0}));
    EXPECT_DOUBLE_EQ(playback.Gain(), 0.5);
    ASSERT_EQ(SetStereo(system, volume, 13107, 13107), MMSYSERR_NOERROR);
    EXPECT_EQ(GetStereo(system, volume), std::make_pair(DWORD{13107}, DWORD{13107}));
    EXPECT_DOUBLE_EQ(playback.Gain(), 0.2);
    EXPECT_EQ(SetStereo(system, volume, 65536, 0), MIXERR_INVALVALUE);

    ASSERT_EQ(SetMute(system, mute, true), MMSYSERR_NOERROR);
    EXPECT_TRUE(playback.Muted());
    MIXERCONTROLDETAILS_BOOLEAN muted{};
    MIXERCONTROLDETAILS details;
    details.dwControlID = mute;
    details.cChannels = 1;
    details.cbDetails = sizeof muted;
    details.paDetails = &muted;
    ASSERT_EQ(system.mixerGetControlDetailsA(0, &details, MIXER_GETCONTROLDETAILSF_VALUE),
              MMSYSERR_NOERROR);
    EXPECT_EQ(muted.fValue, 1);
    ASSERT_EQ(SetMute(system, mute, false), MMSYSERR_NOERROR);
    EXPECT_FALSE(playback.Muted());
    // Every change in this test went to the singleton only.
    EXPECT_EQ(device->WriteCount(), 0); // the sound card was never touched
    // Full volume is restored so that later tests start from the singleton's top level.
    SoftwareLineIn::Instance().SetVolume({65535, 65535});
}

// A window mixer on device 0 hears of the software line-in's changes and of a playback
// starting or stopping (the line appearing or going), as of any other control.
TEST(SoftwareLineInMixer, ChangesAndPlaybacksComingAndGoingNotify) {
    auto device = DeviceWith({"Master", "PCM"});
    std::vector<Delivered> delivered;
    MixerSystem system({device}, [&](HWND w, UINT m, WPARAM wp, LPARAM) {
        delivered.push_back({w, m, wp});
    });
    HMIXER mixer = 0;
    ASSERT_EQ(system.mixerOpen(&mixer, 0, 0x3333, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    // Waits for deliveries, checks that each one carries the mixer's window and handle, clears
    // them, and returns whether any arrived.
    auto heard = [&] {
        testsupport::ProcessUntil([&] { return !delivered.empty(); });
        const bool any = !delivered.empty();
        for (const auto& d : delivered) {
            EXPECT_EQ(d.message, MM_MIXM_CONTROL_CHANGE);
            EXPECT_EQ(d.window, 0x3333u);
            EXPECT_EQ(d.wParam, mixer);
        }
        delivered.clear();
        return any;
    };
    auto playback = std::make_unique<Playback>();
    EXPECT_TRUE(heard()) << "playback started";
    // The mute is changed on the singleton directly, not through MixerSystem, and the window mixer
    // still hears of it.
    SoftwareLineIn::Instance().SetMuted(true); // as another part of the program would
    EXPECT_TRUE(heard()) << "mute";
    SoftwareLineIn::Instance().SetMuted(false);
    EXPECT_TRUE(heard()) << "unmute";
    // Destroying the playback unregisters it; the line then goes, which is notified, and device 0
    // has no real Line or Aux left to be found.
    playback.reset();
    EXPECT_TRUE(heard()) << "playback stopped";
    MIXERLINEA line;
    EXPECT_FALSE(FindLineIn(system, &line));
    system.mixerClose(mixer);
}
