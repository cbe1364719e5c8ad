#include "platform/mixer/MixerSystem.h"

#include "platform/mixer/MemoryMixerDevice.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <tuple>

namespace {

struct Delivered {
    HWND window;
    UINT message;
    WPARAM wParam;
};

class MixerSystemTest : public testing::Test {
protected:
    std::shared_ptr<MemoryMixerDevice> m_device = MemoryMixerDevice::SoundCard();
    std::vector<Delivered> m_delivered;
    MixerSystem m_system{{m_device}, [this](HWND w, UINT m, WPARAM wp, LPARAM) {
                             m_delivered.push_back({w, m, wp});
                         }};

    MIXERLINEA LineByType(DWORD type) {
        MIXERLINEA line;
        line.dwComponentType = type;
        EXPECT_EQ(m_system.mixerGetLineInfoA(0, &line, MIXER_GETLINEINFOF_COMPONENTTYPE),
                  MMSYSERR_NOERROR);
        return line;
    }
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
            const DWORD raw = static_cast<DWORD>((level * 65535 * 2 + 20) / 40);
            const DWORD back = MixerSystem::FromElementValue(
                MixerSystem::ToElementValue(raw, minimum, maximum), minimum, maximum);
            EXPECT_EQ((back * 20 * 2 + 65535) / (2 * 65535), static_cast<DWORD>(level))
                << "level " << level << " on " << minimum << ".." << maximum;
        }
    }
    EXPECT_EQ(MixerSystem::FromElementValue(99, 0, 31), 65535u); // out of range: clamped
}

TEST_F(MixerSystemTest, SpeakersAreMasterAndLineInIsASourceWithVolumeAndMute) {
    EXPECT_EQ(m_system.mixerGetNumDevs(), 1u);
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
    bySource.dwSource = line.dwSource;
    ASSERT_EQ(m_system.mixerGetLineInfoA(0, &bySource, MIXER_GETLINEINFOF_SOURCE),
              MMSYSERR_NOERROR);
    EXPECT_EQ(bySource.dwLineID, line.dwLineID);
    EXPECT_NE(bySource.dwLineID, speakers.dwLineID);

    HMIXER mixer = 0;
    ASSERT_EQ(m_system.mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
    const DWORD mute = ControlOf(mixer, line.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE);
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
    value.dwValue = 70000; // above the scale
    details.dwControlID = 1;
    details.cChannels = 1;
    EXPECT_EQ(m_system.mixerSetControlDetails(0, &details, 0), MIXERR_INVALVALUE);

    MixerSystem none({}, nullptr);
    HMIXER mixer = 5;
    EXPECT_EQ(none.mixerGetNumDevs(), 0u);
    EXPECT_EQ(none.mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(mixer, 0u);
}

TEST_F(MixerSystemTest, EveryOpenWindowMixerHearsOfChangesWhoeverMadeThem) {
    HMIXER first = 0, second = 0, silent = 0;
    ASSERT_EQ(m_system.mixerOpen(&first, 0, 0x1111, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    ASSERT_EQ(m_system.mixerOpen(&second, 0, 0x2222, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    ASSERT_EQ(m_system.mixerOpen(&silent, 0, 0, 0, 0), MMSYSERR_NOERROR);

    // Another program turns the master down.
    m_device->SetVolume(static_cast<size_t>(m_device->Find("Master")), {100, 100});
    for (int i = 0; i < 50 && m_delivered.size() < 2; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(m_delivered.size(), 2u);
    for (const auto& d : m_delivered) {
        EXPECT_EQ(d.message, MM_MIXM_CONTROL_CHANGE);
        EXPECT_EQ(d.wParam, d.window == 0x1111 ? first : second);
    }

    // A closed mixer hears nothing more.
    m_delivered.clear();
    m_system.mixerClose(first);
    m_device->SetSwitch(0, false);
    for (int i = 0; i < 50 && m_delivered.empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(m_delivered.size(), 1u);
    EXPECT_EQ(m_delivered[0].window, 0x2222u);
}
