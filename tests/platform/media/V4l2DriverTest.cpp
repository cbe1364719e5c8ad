// The V4L2 driver: its pure mappings as tables, and the driver on the emulated card
// (libv4l2emu.so preloaded by the test command; V4L2EMU_FAMILY chooses the card family). What
// the driver did is read back from the card through a descriptor of the test's own.

#include "platform/media/api/InterfaceSearch.h"
#include "platform/media/api/Media.h"
#include "platform/media/builder/SystemBackend.h"
#include "platform/media/drivers/card/ChannelPlan.h"
#include "platform/media/drivers/DriverTable.h"
#include "platform/media/drivers/v4l2/V4l2AudioCapture.h"
#include "platform/media/drivers/v4l2/V4l2Card.h"
#include "platform/media/drivers/v4l2/V4l2Driver.h"
#include "platform/store/Registry.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"

#include <V4l2Emu.h>

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// V4L2EMU_PATH overrides the emulator's device path, and otherwise the library's default is used.
std::string EmuPath() {
    const char* path = std::getenv("V4L2EMU_PATH");
    return path ? path : v4l2emu::kDefaultPath;
}

// Must name the family the preloaded emulator presents; the ProcAmp test chooses its expected
// ranges by this string.
std::string Family() {
    const char* family = std::getenv("V4L2EMU_FAMILY");
    return family ? family : "saa7134";
}

// The card name the driver is expected to list, widened char by char to UTF-16 where compared;
// this holds because the string is ASCII.
constexpr const char* kEmuCard = "Vondra Emulated TV Card";

// A descriptor of the test's own on the emulated card.
class Probe {
public:
    // A failed open leaves m_fd at -1, which Open() reports and the destructor skips.
    Probe() : m_fd(::open(EmuPath().c_str(), O_RDWR)) {}
    ~Probe() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Open() const { return m_fd >= 0; }
    // The ioctl's result is not checked, but i starts at -1, so a failure reads as -1.
    int Input() {
        int i = -1;
        ::ioctl(m_fd, VIDIOC_G_INPUT, &i);
        return i;
    }
    int Audio() {
        v4l2_audio a{};
        return ::ioctl(m_fd, VIDIOC_G_AUDIO, &a) == 0 ? static_cast<int>(a.index) : -1;
    }
    // Returns the card's frequency in its tuner units (62.5 kHz in the checks below, so 7540 is
    // 471.25 MHz), and 0 if the query fails.
    std::uint32_t Frequency() {
        v4l2_frequency f{};
        f.type = V4L2_TUNER_ANALOG_TV;
        return ::ioctl(m_fd, VIDIOC_G_FREQUENCY, &f) == 0 ? f.frequency : 0;
    }
    // -99999 marks failure. It lies outside every control range tested, whose lowest minimum is
    // -128.
    int Control(std::uint32_t id) {
        v4l2_control c{};
        c.id = id;
        return ::ioctl(m_fd, VIDIOC_G_CTRL, &c) == 0 ? c.value : -99999;
    }

private:
    int m_fd;
};

// A null category searches the filter itself. If the filter lacks I, the result stays empty, which
// callers assert on.
template <class I> ComPtr<I> Find(IBaseFilter* filter) {
    ComPtr<I> found;
    SearchInterface(nullptr, filter, I::iid, found.PutVoid());
    return found;
}

// An index past the devices found returns an empty filter instead of throwing, and each test
// asserts on that.
ComPtr<IBaseFilter> MakeFilter(V4l2Driver& driver, std::size_t index = 0) {
    auto devices = driver.Devices(CLSID_VideoInputDeviceCategory);
    ComPtr<IBaseFilter> filter;
    if (index < devices.size())
        devices[index].create(filter.Put());
    return filter;
}

} // namespace

TEST(V4l2Mapping, ChannelsBecomeTunerUnitsInBothModes) {
    struct Case {
        bool cable;
        LONG channel;
        std::uint32_t units;    // 62.5 kHz
        std::uint32_t lowUnits; // 62.5 Hz
    };
    // Units are Hz / 62500 normally and Hz / 62.5 in low mode. For instance, 55250000 Hz gives 884
    // and 884000.
    const Case cases[] = {
        {false, 2, 884, 884000},      // 55.25 MHz
        {false, 5, 1236, 1236000},    // 77.25
        {false, 7, 2804, 2804000},    // 175.25
        {false, 14, 7540, 7540000},   // 471.25
        {false, 69, 12820, 12820000}, // 801.25
        {true, 1, 1172, 1172000},     // 73.25
        {true, 14, 1940, 1940000},    // 121.25
        {true, 23, 3476, 3476000},    // 217.25
        {true, 95, 1460, 1460000},    // 91.25
        {true, 125, 12788, 12788000}, // 799.25
    };
    for (const Case& c : cases) {
        const LONG hz = c.cable ? CablePictureHz(c.channel) : BroadcastPictureHz(c.channel);
        EXPECT_EQ(TunerUnitsOfHz(hz, false), c.units) << c.cable << " " << c.channel;
        EXPECT_EQ(TunerUnitsOfHz(hz, true), c.lowUnits) << c.cable << " " << c.channel;
    }
}

// The tuner flag alone makes a tuner connector, whatever the name. Otherwise the name decides:
// spellings of S-Video, S-VHS and Y/C give S-Video, a name with Composite gives Composite even if
// S-Video follows, and unrecognized names such as "S Video" or "CVBS" default to Composite.
TEST(V4l2Mapping, InputNamesGiveConnectorTypes) {
    const struct {
        bool tuner;
        const char* name;
        LONG type;
    } cases[] = {
        {true, "Television", PhysConn_Video_Tuner},
        {true, "S-Video", PhysConn_Video_Tuner},
        {false, "S-Video", PhysConn_Video_SVideo},
        {false, "s-video 1", PhysConn_Video_SVideo},
        {false, "SVIDEO", PhysConn_Video_SVideo},
        {false, "Rear S-VHS", PhysConn_Video_SVideo},
        {false, "Composite1", PhysConn_Video_Composite},
        {false, "Video", PhysConn_Video_Composite},
        {false, "S Video", PhysConn_Video_Composite},
        {false, "Composite over S-Video", PhysConn_Video_Composite},
        {false, "CVBS", PhysConn_Video_Composite},
        {false, "Y/C", PhysConn_Video_SVideo},
        {false, "SVideo", PhysConn_Video_SVideo},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectorTypeOf(c.tuner, c.name), c.type) << c.name;
}

TEST(V4l2Mapping, NamesRepeatWithNumbersAndPathsSplit) {
    // Repeats are counted per name from the second occurrence, so the third "A" becomes "A #3"
    // while the second "B" becomes "B #2".
    EXPECT_EQ(UniqueDeviceNames({"A", "B", "A", "A", "B"}),
              (std::vector<std::string>{"A", "B", "A #2", "A #3", "B #2"}));
    // Empty segments from doubled or trailing separators are dropped, and order is kept.
    EXPECT_EQ(SplitPaths("/dev/video1;;/dev/video0;"),
              (std::vector<std::string>{"/dev/video1", "/dev/video0"}));
    EXPECT_TRUE(SplitPaths("").empty());
}

// Discovery goes by file name alone, since these are plain files. Only "video" plus digits
// qualifies, sorted numerically so video2 comes before video10.
TEST(V4l2Discovery, VideoNodesComeInNumberOrder) {
    testsupport::TempConfig temp;
    const fs::path dev = fs::path(temp.Root()) / "dev";
    fs::create_directories(dev);
    for (const char* name :
         {"video10", "video2", "video1", "videoX", "video-emu0", "vbi0", "video"})
        std::ofstream(dev / name).put('\n');
    EXPECT_EQ(VideoDevicePaths(dev.string()),
              (std::vector<std::string>{(dev / "video1").string(), (dev / "video2").string(),
                                        (dev / "video10").string()}));
}

// The sound pairing on a sysfs tree of the test's making: video0 and card1 share a parent,
// card0 sits elsewhere, video1 has no sound of its own.
TEST(V4l2Discovery, SoundPairsByTheCommonParentDevice) {
    testsupport::TempConfig temp;
    const fs::path sys = fs::path(temp.Root()) / "sys";
    const fs::path tv = sys / "devices/pci0000:00/0000:00:1e.0/0000:05:00.0";
    const fs::path other = sys / "devices/pci0000:00/0000:00:1b.0";
    const fs::path usb = sys / "devices/usb1/1-1";
    for (const fs::path& p : {tv, other, usb})
        fs::create_directories(p);
    // Each class entry gets a "device" symlink to its parent device, which is how the pairing
    // finds a common parent.
    auto link = [&](const fs::path& at, const fs::path& to) {
        fs::create_directories(at);
        fs::create_directory_symlink(to, at / "device");
    };
    link(sys / "class/video4linux/video0", tv);
    link(sys / "class/video4linux/video1", usb);
    link(sys / "class/sound/card0", other);
    link(sys / "class/sound/card1", tv);
    // card1 has one playback and two capture PCMs. The expected hw:1,1 is the capture with the
    // lower device number, skipping the playback PCM.
    for (const char* pcm : {"card0/pcmC0D0c", "card1/pcmC1D0p", "card1/pcmC1D2c", "card1/pcmC1D1c"})
        fs::create_directories(sys / "class/sound" / pcm);
    EXPECT_EQ(PairedAlsaCapture("video0", sys.string()), "hw:1,1");
    // video1's parent carries no sound card, and video7 has no class entry; both yield an empty
    // string.
    EXPECT_EQ(PairedAlsaCapture("video1", sys.string()), "");
    EXPECT_EQ(PairedAlsaCapture("video7", sys.string()), "");
}

TEST(V4l2Emulated, DevicesAreNamedByTheirCardAndUnopenablePathsSkipped) {
    // A path that does not open, and a character device that is no V4L2 device, are left out.
    V4l2Driver driver({{EmuPath(), "/dev/vondra-no-such-video", "/dev/null", EmuPath()}});
    std::vector<std::u16string> names;
    for (const auto& d : driver.Devices(CLSID_VideoInputDeviceCategory))
        names.push_back(d.name);
    const std::u16string card(kEmuCard, kEmuCard + std::strlen(kEmuCard));
    EXPECT_EQ(names, (std::vector<std::u16string>{card, card + u" #2"}));
    // The emulated card has no ALSA device of its own.
    EXPECT_TRUE(driver.Devices(CLSID_AudioInputDeviceCategory).empty());
}

TEST(V4l2Emulated, StoredPathsReplaceTheScanAndComeBeforeTheVirtualCard) {
    testsupport::TempConfig config;
    // TempConfig starts with no stored value, so the driver would scan.
    EXPECT_FALSE(StoredV4l2Paths().has_value());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDevicesKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string list = "/dev/vondra-no-such-video;" + EmuPath();
    // The size includes the terminating NUL, as REG_SZ data carries it.
    RegSetValueExA(key, kV4l2PathsValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(list.c_str()),
                   static_cast<DWORD>(list.size() + 1));
    RegCloseKey(key);
    EXPECT_EQ(StoredV4l2Paths(),
              (std::vector<std::string>{"/dev/vondra-no-such-video", EmuPath()}));
    std::vector<std::u16string> names;
    for (const auto& driver : MachineDrivers())
        for (const auto& d : driver->Devices(CLSID_VideoInputDeviceCategory))
            names.push_back(d.name);
    // The stored list replaces the scan: the missing path gives nothing, so only the emulated card
    // and then the virtual card remain.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], std::u16string(kEmuCard, kEmuCard + std::strlen(kEmuCard)));
    EXPECT_EQ(names[1], u"Vondra Virtual TV Card");
}

TEST(V4l2Emulated, CrossbarOffersTheInputsAndSwitchesTheCard) {
    V4l2Driver driver({{EmuPath()}});
    ComPtr<IBaseFilter> filter = MakeFilter(driver);
    ASSERT_TRUE(filter);
    auto crossbar = Find<IAMCrossbar>(filter.Get());
    ASSERT_TRUE(crossbar);
    LONG outputs = 0, inputs = 0;
    ASSERT_EQ(crossbar->get_PinCounts(&outputs, &inputs), S_OK);
    // Two outputs: pin 0 carries video and pin 1 carries audio.
    EXPECT_EQ(outputs, 2);
    ASSERT_EQ(inputs, 5);
    // The card's Television, Composite1 and S-Video in the card's order; then the sound inputs
    // Television and Line In.
    const struct {
        // related is the index of the input pin's partner: the video tuner pairs with the audio
        // tuner (3), Composite and S-Video with Line In (4), and each audio input points back to a
        // video input.
        LONG type, related;
    } expected[] = {{PhysConn_Video_Tuner, 3},
                    {PhysConn_Video_Composite, 4},
                    {PhysConn_Video_SVideo, 4},
                    {PhysConn_Audio_Tuner, 0},
                    {PhysConn_Audio_Line, 1}};
    for (LONG i = 0; i < inputs; ++i) {
        LONG related = -9, type = -9;
        ASSERT_EQ(crossbar->get_CrossbarPinInfo(TRUE, i, &related, &type), S_OK);
        EXPECT_EQ(type, expected[i].type) << i;
        EXPECT_EQ(related, expected[i].related) << i;
    }
    // An output cannot take an input of the other kind: video output 0 refuses audio pin 3, and
    // audio output 1 refuses video pin 1. Both give S_FALSE, not an error.
    EXPECT_EQ(crossbar->CanRoute(0, 3), S_FALSE);
    EXPECT_EQ(crossbar->CanRoute(1, 1), S_FALSE);

    Probe probe;
    ASSERT_TRUE(probe.Open());
    const struct {
        LONG video, audio; // crossbar pins
        int input, sound;  // what the card then reports
    } routes[] = {{2, 4, 2, 1}, {0, 3, 0, 0}, {1, 4, 1, 1}};
    for (const auto& r : routes) {
        ASSERT_EQ(crossbar->Route(0, r.video), S_OK);
        ASSERT_EQ(crossbar->Route(1, r.audio), S_OK);
        EXPECT_EQ(probe.Input(), r.input);
        EXPECT_EQ(probe.Audio(), r.sound);
        LONG routed = -9;
        EXPECT_EQ(crossbar->get_IsRoutedTo(0, &routed), S_OK);
        EXPECT_EQ(routed, r.video);
        EXPECT_EQ(crossbar->get_IsRoutedTo(1, &routed), S_OK);
        EXPECT_EQ(routed, r.audio);
    }
    // The tuner sound goes only with the tuner input.
    EXPECT_NE(crossbar->Route(1, 3), S_OK);
}

TEST(V4l2Emulated, TunerTunesThePlansAndWaitsForTheLock) {
    V4l2Driver driver({{EmuPath()}});
    ComPtr<IBaseFilter> filter = MakeFilter(driver);
    ASSERT_TRUE(filter);
    auto tuner = Find<IAMTVTuner>(filter.Get());
    auto crossbar = Find<IAMCrossbar>(filter.Get());
    ASSERT_TRUE(tuner && crossbar);
    // Video is routed to the tuner input first, so the tuning below acts on it.
    ASSERT_EQ(crossbar->Route(0, 0), S_OK);
    Probe probe;
    ASSERT_TRUE(probe.Open());

    ASSERT_EQ(tuner->put_InputType(0, TunerInputAntenna), S_OK);
    ASSERT_EQ(tuner->put_Channel(14, AMTUNER_SUBCHAN_NO_TUNE, AMTUNER_SUBCHAN_DEFAULT), S_OK);
    EXPECT_EQ(probe.Frequency(), 7540u); // 471.25 MHz
    // The band follows the input type, on the channel tuned.
    ASSERT_EQ(tuner->put_InputType(0, TunerInputCable), S_OK);
    EXPECT_EQ(probe.Frequency(), 1940u); // cable 14: 121.25 MHz
    LONG low = 0, high = 0;
    // After the switch to cable, the tuner must report the cable plan's range, 1 to 125.
    ASSERT_EQ(tuner->ChannelMinMax(&low, &high), S_OK);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 125);
    // Back to antenna, because the emulated stations are placed on antenna channels.
    ASSERT_EQ(tuner->put_InputType(0, TunerInputAntenna), S_OK);

    // The emulated stations sit on antenna 3, 8 and 21; AutoTune waits out the lock.
    const struct {
        LONG channel;
        LONG found;
    } scans[] = {{3, 1}, {4, 0}, {8, 1}, {21, 1}, {22, 0}};
    for (const auto& s : scans) {
        LONG found = -1;
        // AutoTune returns only after the lock has settled, so found and SignalPresent agree for
        // the channel just tuned.
        ASSERT_EQ(tuner->AutoTune(s.channel, &found), S_OK);
        EXPECT_EQ(found, s.found) << s.channel;
        LONG signal = -1;
        EXPECT_EQ(tuner->SignalPresent(&signal), S_OK);
        EXPECT_EQ(signal, s.found ? AMTUNER_SIGNALPRESENT : AMTUNER_NOSIGNAL) << s.channel;
    }
    LONG hz = 0;
    EXPECT_EQ(tuner->get_VideoFrequency(&hz), S_OK);
    // The last AutoTune left channel 22 tuned: 471.25 MHz + 8 × 6 MHz = 519.25 MHz.
    EXPECT_EQ(hz, 519250000); // channel 22
}

TEST(V4l2Emulated, ProcAmpIsTheFamilysControls) {
    struct Range {
        LONG min, max, step, def;
    };
    struct FamilyRanges {
        const char* family;
        Range brightness, contrast, hue, saturation;
    };
    const FamilyRanges families[] = {
        {"bttv",
         {0, 65280, 256, 32768},
         {0, 65280, 256, 27648},
         {0, 65280, 256, 32768},
         {0, 65280, 256, 32768}},
        {"saa7134", {0, 255, 1, 128}, {0, 127, 1, 68}, {-128, 127, 1, 0}, {0, 127, 1, 64}},
        {"cx88", {0, 255, 1, 128}, {0, 255, 1, 63}, {0, 255, 1, 128}, {0, 255, 1, 127}},
    };
    // A family missing from the table fails the test, rather than checking against no ranges.
    const FamilyRanges* expected = nullptr;
    for (const auto& f : families)
        if (Family() == f.family)
            expected = &f;
    ASSERT_TRUE(expected) << Family();

    V4l2Driver driver({{EmuPath()}});
    ComPtr<IBaseFilter> filter = MakeFilter(driver);
    ComPtr<IAMVideoProcAmp> amp;
    ASSERT_EQ(filter.As(amp), S_OK);
    // The probe reads the card's control values directly, showing that the driver passes values
    // unscaled.
    Probe probe;
    const struct {
        LONG property;
        Range range;
        std::uint32_t id;
    } controls[] = {{VideoProcAmp_Brightness, expected->brightness, V4L2_CID_BRIGHTNESS},
                    {VideoProcAmp_Contrast, expected->contrast, V4L2_CID_CONTRAST},
                    {VideoProcAmp_Hue, expected->hue, V4L2_CID_HUE},
                    {VideoProcAmp_Saturation, expected->saturation, V4L2_CID_SATURATION}};
    for (const auto& c : controls) {
        LONG min, max, step, def, caps;
        ASSERT_EQ(amp->GetRange(c.property, &min, &max, &step, &def, &caps), S_OK);
        EXPECT_EQ(min, c.range.min) << c.property;
        EXPECT_EQ(max, c.range.max) << c.property;
        EXPECT_EQ(step, c.range.step) << c.property;
        EXPECT_EQ(def, c.range.def) << c.property;
        // Setting max, then min, then the default leaves each control at its default for later
        // tests.
        for (const LONG value : {c.range.max, c.range.min, c.range.def}) {
            ASSERT_EQ(amp->Set(c.property, value, VideoProcAmp_Flags_Manual), S_OK);
            EXPECT_EQ(probe.Control(c.id), value) << c.property;
            LONG got = -1, flags = 0;
            ASSERT_EQ(amp->Get(c.property, &got, &flags), S_OK);
            EXPECT_EQ(got, value) << c.property;
        }
        // One step past the maximum must be rejected, not clamped.
        EXPECT_EQ(amp->Set(c.property, c.range.max + 1, VideoProcAmp_Flags_Manual), E_INVALIDARG);
    }
    LONG min, max, step, def, caps;
    // The emulated card offers no sharpness control.
    EXPECT_EQ(amp->GetRange(VideoProcAmp_Sharpness, &min, &max, &step, &def, &caps),
              E_PROP_ID_UNSUPPORTED);
}

// The capture pin's format is the card's (640x480 packed 4:2:2 at 29.97 frames per second);
// only the frame time can change.
TEST(V4l2Emulated, StreamConfigIsTheCardsFormatWithTheAskedFrameTime) {
    V4l2Driver driver({{EmuPath()}});
    ComPtr<IBaseFilter> filter = MakeFilter(driver);
    ASSERT_TRUE(filter);
    ComPtr<IAMStreamConfig> config;
    // Searches the capture-category pin of the filter for its stream configuration.
    ASSERT_EQ(
        SearchInterface(&PIN_CATEGORY_CAPTURE, filter.Get(), IID_IAMStreamConfig, config.PutVoid()),
        S_OK);
    AM_MEDIA_TYPE* mt = nullptr;
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    ASSERT_TRUE(mt->formattype == FORMAT_VideoInfo);
    EXPECT_TRUE(mt->subtype == MEDIASUBTYPE_YUY2);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat);
    EXPECT_EQ(vih->bmiHeader.biWidth, 640);
    EXPECT_EQ(vih->bmiHeader.biHeight, 480);
    EXPECT_EQ(vih->bmiHeader.biBitCount, 16);
    // 16 bits per pixel is two bytes, so one frame is 640 × 480 × 2 = 614400 bytes.
    EXPECT_EQ(vih->bmiHeader.biSizeImage, 640u * 480u * 2u);
    EXPECT_EQ(vih->AvgTimePerFrame, 333667); // 1001/30000 s

    vih->AvgTimePerFrame = 667111; // 14.99 frames per second
    EXPECT_EQ(config->SetFormat(mt), S_OK);
    // Changing the size must be refused, since only the frame time may change.
    vih->bmiHeader.biWidth = 320;
    vih->bmiHeader.biHeight = 240;
    EXPECT_EQ(config->SetFormat(mt), VFW_E_INVALIDMEDIATYPE);
    // GetFormat allocates a fresh media type each call, so each one is freed.
    DeleteMediaType(mt);
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat);
    // The refused SetFormat left the earlier frame time in place, and the size remains the card's.
    EXPECT_EQ(vih->AvgTimePerFrame, 667111);
    EXPECT_EQ(vih->bmiHeader.biWidth, 640);
    DeleteMediaType(mt);
}

namespace {

// Looks the symbol up among all loaded objects, so it is found only when the emulator library is
// preloaded. The ASSERT returns from this function only, so the calling test keeps running after a
// failure.
void CallEmu(const char* symbol) {
    auto* fn = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, symbol));
    ASSERT_NE(fn, nullptr) << symbol << ": is libv4l2emu.so preloaded?";
    fn();
}

} // namespace

// The card pulled out as a USB device is: the descriptors open on it die (a call blocked in
// one returns), its path is gone, and the driver's listing leaves it out until it comes back.
TEST(V4l2Emulated, UnpluggedCardFailsItsDescriptorsAndLeavesTheListing) {
    V4l2Driver driver(std::vector<std::string>{EmuPath()});
    ASSERT_EQ(driver.Devices(CLSID_VideoInputDeviceCategory).size(), 1u);
    // A raw descriptor of the test's own, opened before the unplug, to see how open descriptors
    // behave.
    const int fd = ::open(EmuPath().c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // A thread waiting for an event that never comes, until the card goes.
    v4l2_event_subscription sub{};
    sub.type = V4L2_EVENT_CTRL;
    sub.id = V4L2_CID_BRIGHTNESS;
    // Subscribing to brightness events lets VIDIOC_DQEVENT block, since no brightness change
    // follows.
    ASSERT_EQ(::ioctl(fd, VIDIOC_SUBSCRIBE_EVENT, &sub), 0);
    // The promise is shared with the thread, so it stays alive even if the thread outlives this
    // test after a detach.
    auto waiterError = std::make_shared<std::promise<int>>();
    std::future<int> waited = waiterError->get_future();
    std::thread waiter([fd, waiterError] {
        v4l2_event ev{};
        // errno is read right after the ioctl, on the same thread, so the unplug's error code is
        // what gets reported.
        waiterError->set_value(::ioctl(fd, VIDIOC_DQEVENT, &ev) != 0 ? errno : 0);
    });

    CallEmu(v4l2emu::kUnplugSymbol);
    // Up to 30 s for the blocked call to return after the unplug.
    if (waited.wait_for(30s) == std::future_status::ready) {
        waiter.join();
        EXPECT_EQ(waited.get(), ENODEV);
    } else {
        ADD_FAILURE() << "VIDIOC_DQEVENT still blocked after the unplug";
        waiter.detach(); // it may never return; it shares the promise
    }
    v4l2_capability cap{};
    // errno is cleared so each check sees only the value set by its own call.
    errno = 0;
    EXPECT_EQ(::ioctl(fd, VIDIOC_QUERYCAP, &cap), -1);
    EXPECT_EQ(errno, ENODEV);
    char byte;
    errno = 0;
    EXPECT_EQ(::read(fd, &byte, 1), -1);
    EXPECT_EQ(errno, ENODEV);
    pollfd p{fd, POLLIN | POLLPRI, 0};
    // poll must return at once with the hang-up and error bits, well within the 20 s timeout, and
    // without POLLIN.
    EXPECT_EQ(::poll(&p, 1, 20000), 1);
    EXPECT_EQ(p.revents, POLLERR | POLLHUP);
    errno = 0;
    // The path itself has vanished, so opening and stat fail with ENOENT, not ENODEV.
    EXPECT_EQ(::open(EmuPath().c_str(), O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    struct stat st;
    errno = 0;
    EXPECT_EQ(::stat(EmuPath().c_str(), &st), -1);
    EXPECT_EQ(errno, ENOENT);
    // The driver's listing reflects the unplug without being recreated.
    EXPECT_TRUE(driver.Devices(CLSID_VideoInputDeviceCategory).empty());

    // Plugged back in: the path opens again; the old descriptor stays dead.
    CallEmu(v4l2emu::kReplugSymbol);
    // After the replug, the same driver instance lists the card again.
    EXPECT_EQ(driver.Devices(CLSID_VideoInputDeviceCategory).size(), 1u);
    // The descriptor from before the unplug stays dead, so only fresh opens work.
    EXPECT_EQ(::ioctl(fd, VIDIOC_QUERYCAP, &cap), -1);
    Probe probe;
    EXPECT_TRUE(probe.Open());
    EXPECT_GE(probe.Input(), 0);
    // Closing the dead descriptor must still succeed, so it is released.
    EXPECT_EQ(::close(fd), 0);
}
