// The card's own sound played while it previews, on the emulated card (libv4l2emu.so preloaded
// by the test command). There is no sound card here, so the playback's ends are a live test
// tone and a clocked sink; the card's pairing with its ALSA device is a sysfs tree of the
// test's own. The level is set through the mixer calls, as the panel sets it.

#include "platform/media/api/Media.h"
#include "platform/media/builder/SystemBackend.h"
#include "platform/media/drivers/v4l2/V4l2CaptureFilter.h"
#include "platform/media/drivers/v4l2/V4l2Driver.h"
#include "platform/media/drivers/v4l2/V4l2SoundPlayback.h"
#include "platform/mixer/MemoryMixerDevice.h"
#include "platform/mixer/MixerSystem.h"
#include "platform/mixer/SoftwareLineIn.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"

#include <V4l2Emu.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string EmuPath() {
    const char* path = std::getenv("V4L2EMU_PATH");
    return path ? path : v4l2emu::kDefaultPath;
}

// A sine at half scale: 16-bit peaks of about 16383 before the level.
constexpr const char* kTone = "audiotestsrc is-live=true wave=sine freq=440 volume=0.5";
constexpr int kTonePeak = 16383;

class V4l2SoundTest : public testing::Test {
protected:
    V4l2SoundTest() { V4l2SoundPlayback::ReplaceEnds(kTone, "fakesink sync=true"); }
    ~V4l2SoundTest() override {
        V4l2SoundPlayback::ReplaceEnds({}, {});
        SoftwareLineIn::Instance().SetVolume({65535, 65535});
        SoftwareLineIn::Instance().SetMuted(false);
    }
};

// Peaks of the last buffer keep being near `expected` (within 3 %) once buffers flow on.
bool PeakBecomes(const V4l2SoundPlayback& sound, int expected) {
    return testsupport::WaitUntil(
        [&] {
            const std::uint64_t seen = sound.BuffersPlayed();
            // A buffer played after the change, not one in flight when it was made.
            if (!testsupport::WaitUntil([&] { return sound.BuffersPlayed() >= seen + 3; }, 10s))
                return false;
            return std::abs(sound.LastPeak() - expected) <= kTonePeak * 3 / 100;
        },
        20s);
}

// The panel's line-in as the mixer calls offer it on device 0.
struct PanelLineIn {
    explicit PanelLineIn(MixerSystem& system) : system(system) {}
    bool Find() {
        MIXERLINEA line;
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_LINE;
        if (system.mixerGetLineInfoA(0, &line, MIXER_GETLINEINFOF_COMPONENTTYPE) !=
            MMSYSERR_NOERROR)
            return false;
        for (DWORD type : {MIXERCONTROL_CONTROLTYPE_VOLUME, MIXERCONTROL_CONTROLTYPE_MUTE}) {
            MIXERCONTROLA control;
            MIXERLINECONTROLSA controls;
            controls.dwLineID = line.dwLineID;
            controls.dwControlType = type;
            controls.cControls = 1;
            controls.pamxctrl = &control;
            if (system.mixerGetLineControlsA(0, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
                MMSYSERR_NOERROR)
                return false;
            (type == MIXERCONTROL_CONTROLTYPE_MUTE ? mute : volume) = control.dwControlID;
        }
        return true;
    }
    MMRESULT SetVolume(DWORD value) {
        MIXERCONTROLDETAILS_UNSIGNED v{value};
        MIXERCONTROLDETAILS details;
        details.dwControlID = volume;
        details.cChannels = 1;
        details.cbDetails = sizeof v;
        details.paDetails = &v;
        return system.mixerSetControlDetails(0, &details, MIXER_SETCONTROLDETAILSF_VALUE);
    }
    MMRESULT SetMute(bool on) {
        MIXERCONTROLDETAILS_BOOLEAN v{on ? 1 : 0};
        MIXERCONTROLDETAILS details;
        details.dwControlID = mute;
        details.cChannels = 1;
        details.cbDetails = sizeof v;
        details.paDetails = &v;
        return system.mixerSetControlDetails(0, &details, MIXER_SETCONTROLDETAILSF_VALUE);
    }
    MixerSystem& system;
    DWORD volume = 0;
    DWORD mute = 0;
};

} // namespace

// The driver pairs the emulated card with "its" ALSA device; previewing it plays that device at
// the panel's line-in level and mute, live, and the playback and the panel's software line-in
// go when the preview stops.
TEST_F(V4l2SoundTest, PreviewPlaysTheCardsSoundAtThePanelsLevel) {
    testsupport::TempConfig temp;
    const fs::path sys = fs::path(temp.Root()) / "sys";
    const fs::path tv = sys / "devices/pci0000:00/0000:00:1e.0/0000:05:00.0";
    fs::create_directories(tv);
    // The emulated video node and sound card 3 share the parent device.
    const fs::path node = sys / "class/video4linux" / fs::path(EmuPath()).filename();
    const fs::path card = sys / "class/sound/card3";
    for (const fs::path& dir : {node, card}) {
        fs::create_directories(dir);
        fs::create_directory_symlink(tv, dir / "device");
    }
    fs::create_directories(card / "pcmC3D0c");

    auto driver = std::make_shared<V4l2Driver>(std::vector<std::string>{EmuPath()});
    driver->sysRoot = sys.string();
    DeviceSet devices = DriverDeviceSet({driver});
    ASSERT_EQ(devices.CoInitialize(), S_OK);
    ComPtr<ICaptureGraphBuilder> builder;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ASSERT_EQ(devices.CoCreateInstance(CLSID_CaptureGraphBuilder, nullptr, CLSCTX_INPROC,
                                       IID_ICaptureGraphBuilder, builder.PutVoid()),
              S_OK);
    ASSERT_EQ(devices.CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder,
                                       graph.PutVoid()),
              S_OK);
    ASSERT_EQ(builder->SetFiltergraph(graph.Get()), S_OK);
    ASSERT_EQ(graph.As(control), S_OK);
    auto listed = driver->Devices(CLSID_VideoInputDeviceCategory);
    ASSERT_EQ(listed.size(), 1u);
    ComPtr<IBaseFilter> video;
    ASSERT_EQ(listed[0].create(video.Put()), S_OK);
    auto* filter = dynamic_cast<V4l2CaptureFilter*>(video.Get());
    ASSERT_NE(filter, nullptr);
    V4l2SoundPlayback* sound = filter->Sound();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Device(), "hw:3,0");

    // The sound card has no line-in of its own.
    MixerSystem mixer({std::make_shared<MemoryMixerDevice>(std::vector<MixerElementInfo>{
                          {"Master", 2, true, 0, 31, true}, {"PCM", 2, true, 0, 31, true}})},
                      nullptr);
    PanelLineIn panel(mixer);
    EXPECT_FALSE(panel.Find());
    EXPECT_FALSE(sound->Playing());

    ASSERT_EQ(graph->AddFilter(video.Get(), nullptr), S_OK);
    // The card has no preview pin: the builder previews through a smart tee.
    ASSERT_TRUE(
        SUCCEEDED(builder->RenderStream(&PIN_CATEGORY_PREVIEW, video.Get(), nullptr, nullptr)));
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sound->Playing(); }, 20s));
    ASSERT_TRUE(panel.Find());

    ASSERT_EQ(panel.SetVolume(65535), MMSYSERR_NOERROR);
    EXPECT_TRUE(PeakBecomes(*sound, kTonePeak)) << sound->LastPeak();
    ASSERT_EQ(panel.SetVolume(13107), MMSYSERR_NOERROR); // a fifth
    EXPECT_TRUE(PeakBecomes(*sound, kTonePeak / 5)) << sound->LastPeak();
    ASSERT_EQ(panel.SetMute(true), MMSYSERR_NOERROR);
    EXPECT_TRUE(PeakBecomes(*sound, 0)) << sound->LastPeak();
    ASSERT_EQ(panel.SetMute(false), MMSYSERR_NOERROR);
    EXPECT_TRUE(PeakBecomes(*sound, kTonePeak / 5)) << sound->LastPeak();

    ASSERT_EQ(control->Stop(), S_OK);
    EXPECT_FALSE(sound->Playing());
    EXPECT_FALSE(SoftwareLineIn::Instance().Playing());
    EXPECT_FALSE(panel.Find());

    // A second run plays again.
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return sound->Playing(); }, 20s));
    ASSERT_EQ(control->Stop(), S_OK);
    EXPECT_FALSE(sound->Playing());
}

// A recording's claim on the card's device silences the playback until every claim on it is
// released; claims on other devices leave it playing; a playback stopped meanwhile stays
// stopped.
TEST_F(V4l2SoundTest, RecordingTheDeviceHoldsThePlaybackUntilReleased) {
    V4l2SoundPlayback sound("hw:5,0");
    sound.Start();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sound.Playing(); }, 20s));

    V4l2SoundPlayback::ClaimForRecording("hw:6,0");
    EXPECT_TRUE(sound.Playing());
    V4l2SoundPlayback::ClaimForRecording("hw:5,0");
    V4l2SoundPlayback::ClaimForRecording("hw:5,0");
    EXPECT_FALSE(sound.Playing()); // let go before the recording opens the device
    EXPECT_TRUE(SoftwareLineIn::Instance().Playing()); // the panel's line-in stays
    V4l2SoundPlayback::ReleaseFromRecording("hw:5,0");
    EXPECT_FALSE(sound.Playing());
    V4l2SoundPlayback::ReleaseFromRecording("hw:5,0");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return sound.Playing(); }, 20s));
    const std::uint64_t played = sound.BuffersPlayed();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return sound.BuffersPlayed() > played + 3; }, 20s));

    V4l2SoundPlayback::ClaimForRecording("hw:5,0");
    sound.Stop();
    V4l2SoundPlayback::ReleaseFromRecording("hw:5,0");
    EXPECT_FALSE(sound.Playing());
    EXPECT_FALSE(SoftwareLineIn::Instance().Playing());
    V4l2SoundPlayback::ReleaseFromRecording("hw:6,0");
}
