// The virtual TV card through the media layer: live preview, recording to AVI, crossbar and
// tuner, picture adjustments, stream control and the writer's errors. Runs real GStreamer
// graphs; frames are looked at through the headless renderer.

#include "CardGraph.h"

#include "platform/media/drivers/virtual/VirtualCardTables.h"
#include "platform/store/Registry.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "platform/media/drivers/DriverTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <span>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using testsupport::MediaProbe;

TEST(VirtualCard, ListedAfterRealDevicesAndHiddenByTheStore) {
    testsupport::TempConfig config;
    DeviceSet shown = SystemDeviceSet();
    ComPtr<ICreateDevEnum> devEnum;
    ASSERT_EQ(shown.CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC,
                                     IID_ICreateDevEnum, devEnum.PutVoid()),
              S_OK);
    for (const GUID* category :
         {&CLSID_VideoInputDeviceCategory, &CLSID_AudioInputDeviceCategory}) {
        ComPtr<IEnumMoniker> monikers;
        ASSERT_EQ(devEnum->CreateClassEnumerator(*category, monikers.Put(), 0), S_OK);
        ComPtr<IMoniker> moniker;
        ASSERT_EQ(monikers->Next(1, moniker.Put(), nullptr), S_OK);
        LPOLESTR name = nullptr;
        ASSERT_EQ(moniker->GetDisplayName(nullptr, nullptr, &name), S_OK);
        // rfind with a start position of 0 can only match at the front, so it returns 0 exactly
        // when the display name begins with the card's name, whatever follows it.
        EXPECT_EQ(std::u16string(name).rfind(u"Vondra Virtual TV Card", 0), 0u);
        CoTaskMemFree(name);
        // The same ComPtr is handed to Next again. S_FALSE here means the first device was also
        // the last one in this category.
        EXPECT_EQ(monikers->Next(1, moniker.Put(), nullptr), S_FALSE); // the last device
    }

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vondra\\Devices", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A DWORD of 0 stored under the card's own value name turns the card off. The device set made
    // after this write is expected to leave it out.
    const DWORD off = 0;
    ASSERT_EQ(RegSetValueExA(key, "VirtualCard", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off),
                             sizeof off),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // A new device set is built and enumerated, so the listing reflects the value just written.
    DeviceSet hidden = SystemDeviceSet();
    ASSERT_EQ(hidden.CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC,
                                      IID_ICreateDevEnum, devEnum.PutVoid()),
              S_OK);
    ComPtr<IEnumMoniker> none;
    // An empty category gives S_FALSE and leaves the enumerator null, rather than giving an
    // enumerator that lists nothing.
    EXPECT_EQ(devEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, none.Put(), 0),
              S_FALSE);
    EXPECT_FALSE(none);
}

TEST(VirtualCard, PreviewShowsLiveChangingFrames) {
    CardGraph g;
    ASSERT_EQ(g.RenderPreview(), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    ASSERT_TRUE(g.WaitFrames(3));
    const QImage first = g.Surface()->LatestFrame();
    ASSERT_TRUE(g.WaitFrames(3));
    const QImage later = g.Surface()->LatestFrame();
    EXPECT_EQ(first.size(), QSize(kDefaultWidth, kDefaultHeight));
    // The mean difference between two frames a few frames apart must exceed 0.5, so a frame
    // repeated by the renderer would fail here.
    EXPECT_GT(Difference(first, later), 0.5); // the station's picture moves
    EXPECT_EQ(g.control->Stop(), S_OK);
    // Stopped graphs can be changed again; running ones cannot.
    ASSERT_EQ(g.control->Run(), S_OK);
    // Removing a filter from a running graph is refused with VFW_E_NOT_STOPPED. The Stop after it
    // returns the graph to a state where it can be changed.
    EXPECT_EQ(g.graph->RemoveFilter(g.video.Get()), VFW_E_NOT_STOPPED);
    EXPECT_EQ(g.control->Stop(), S_OK);
}

TEST(VirtualCard, CrossbarAndTunerChooseThePicture) {
    CardGraph g;
    ComPtr<IAMCrossbar> xbar;
    ASSERT_EQ(g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, g.video.Get(), IID_IAMCrossbar,
                                       xbar.PutVoid()),
              S_OK);
    ComPtr<IAMTVTuner> tuner;
    ASSERT_EQ(g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, g.video.Get(), IID_IAMTVTuner,
                                       tuner.PutVoid()),
              S_OK);
    // The crossbar has two outputs, video decoder and audio decoder, and five inputs, three video
    // and two audio.
    LONG outputs = 0, inputs = 0;
    ASSERT_EQ(xbar->get_PinCounts(&outputs, &inputs), S_OK);
    ASSERT_EQ(outputs, 2);
    ASSERT_EQ(inputs, 5);
    struct PinRow {
        BOOL input;
        LONG index, related, type;
    };
    // The related column pairs each video pin with its audio pin. For example, S-Video (input 0)
    // and composite (input 2) both point to line audio (input 4), the tuner's video (1) and audio
    // (3) point at each other, and the two outputs point at each other.
    const PinRow rows[] = {
        {TRUE, 0, 4, PhysConn_Video_SVideo},        {TRUE, 1, 3, PhysConn_Video_Tuner},
        {TRUE, 2, 4, PhysConn_Video_Composite},     {TRUE, 3, 1, PhysConn_Audio_Tuner},
        {TRUE, 4, 2, PhysConn_Audio_Line},          {FALSE, 0, 1, PhysConn_Video_VideoDecoder},
        {FALSE, 1, 0, PhysConn_Audio_AudioDecoder},
    };
    for (const auto& r : rows) {
        LONG related = 0, type = 0;
        EXPECT_EQ(xbar->get_CrossbarPinInfo(r.input, r.index, &related, &type), S_OK);
        EXPECT_EQ(related, r.related) << r.index;
        EXPECT_EQ(type, r.type) << r.index;
    }
    // Output 0 is the video decoder and input 3 is tuner audio, so the route is refused by
    // CanRoute and by Route alike. Output 1 can take line audio on input 4.
    EXPECT_EQ(xbar->CanRoute(0, 3), S_FALSE);
    EXPECT_EQ(xbar->CanRoute(1, 4), S_OK);
    EXPECT_EQ(xbar->Route(0, 3), E_INVALIDARG);

    ASSERT_EQ(g.RenderPreview(), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    // Each change is followed by four frames, so the frame returned was made after the change and
    // not while it was in flight.
    auto frameAfter = [&](auto change) {
        change();
        g.WaitFrames(4);
        return g.Surface()->LatestFrame();
    };
    // Antenna channel 4 carries a station, and its sound is a 440 Hz tone.
    const QImage station = frameAfter([&] {
        tuner->put_InputType(0, TunerInputAntenna);
        tuner->put_Channel(4, AMTUNER_SUBCHAN_NO_TUNE, AMTUNER_SUBCHAN_DEFAULT);
    });
    EXPECT_EQ(g.driver->Card()->CurrentToneHz(), 440);
    // The arguments -2 and -1 are the numeric values of AMTUNER_SUBCHAN_NO_TUNE and
    // AMTUNER_SUBCHAN_DEFAULT. Channel 6 is another station, and channel 5 has none, so it shows
    // snow and the tone falls to 0.
    const QImage otherStation = frameAfter([&] { tuner->put_Channel(6, -2, -1); });
    const QImage snow = frameAfter([&] { tuner->put_Channel(5, -2, -1); });
    EXPECT_EQ(g.driver->Card()->CurrentToneHz(), 0); // silence between stations
    // An empty change takes a second snow frame, which is compared with the first below.
    const QImage snowLater = frameAfter([] {});
    // Video output 0 goes to S-Video (input 0) and audio output 1 goes to line audio (input 4).
    // The tone becomes the line tone.
    const QImage svideo = frameAfter([&] {
        xbar->Route(0, 0);
        xbar->Route(1, 4);
    });
    EXPECT_EQ(g.driver->Card()->CurrentToneHz(), kLineToneHz);
    EXPECT_GT(Difference(station, otherStation), 10);
    EXPECT_GT(Difference(station, snow), 10);
    // Snow is drawn afresh for each frame, so two snow frames differ by more than 30, more than
    // any of the other pairs need.
    EXPECT_GT(Difference(snow, snowLater), 30); // snow never holds still
    EXPECT_GT(Difference(svideo, snow), 10);
    EXPECT_EQ(g.control->Stop(), S_OK);
}

TEST(VirtualCard, AutoTuneFindsExactlyTheStationsOfEachBand) {
    CardGraph g;
    ComPtr<IAMTVTuner> tuner;
    ASSERT_EQ(g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, g.video.Get(), IID_IAMTVTuner,
                                       tuner.PutVoid()),
              S_OK);
    struct Band {
        TunerInputType type;
        LONG min, max;
        std::set<LONG> stations;
    };
    // The expected stations come from the same tables the card tunes from, so a station added to a
    // table is expected here without other changes.
    std::set<LONG> antenna, cable;
    for (const auto& s : kAntennaStations)
        antenna.insert(s.channel);
    for (const auto& s : kCableStations)
        cable.insert(s.channel);
    // Antenna spans channels 2 to 69 and cable spans 1 to 125. Each channel in the range is
    // auto-tuned in turn.
    for (const Band& band :
         {Band{TunerInputAntenna, 2, 69, antenna}, Band{TunerInputCable, 1, 125, cable}}) {
        ASSERT_EQ(tuner->put_InputType(0, band.type), S_OK);
        LONG low = 0, high = 0;
        ASSERT_EQ(tuner->ChannelMinMax(&low, &high), S_OK);
        EXPECT_EQ(low, band.min);
        EXPECT_EQ(high, band.max);
        std::set<LONG> found;
        for (LONG ch = low; ch <= high; ++ch) {
            LONG signal = -1;
            ASSERT_EQ(tuner->AutoTune(ch, &signal), S_OK);
            // A signal of 1 counts as a station found. The set must match exactly, so a false find
            // fails the test as much as a missed one.
            if (signal == 1)
                found.insert(ch);
        }
        EXPECT_EQ(found, band.stations);
    }
    // The tuner has a single input, index 0, so index 1 is refused.
    EXPECT_EQ(tuner->put_InputType(1, TunerInputCable), E_INVALIDARG);
}

TEST(VirtualCard, ProcAmpRangesChangeThePicture) {
    CardGraph g;
    ComPtr<IAMVideoProcAmp> procAmp;
    ASSERT_EQ(g.video.As(procAmp), S_OK);
    for (const auto& p : kProcAmps) {
        LONG min, max, step, def, caps;
        ASSERT_EQ(procAmp->GetRange(p.property, &min, &max, &step, &def, &caps), S_OK);
        // Each range is checked not to be 0 to 255. A value one above the maximum is refused
        // rather than clamped.
        EXPECT_FALSE(min == 0 && max == 255) << p.property;
        EXPECT_EQ(procAmp->Set(p.property, max + 1, VideoProcAmp_Flags_Manual), E_INVALIDARG);
    }
    LONG value, flags;
    // Gamma is not among the card's adjustments, so Get reports it unsupported.
    EXPECT_EQ(procAmp->Get(VideoProcAmp_Gamma, &value, &flags), E_PROP_ID_UNSUPPORTED);

    ASSERT_EQ(g.RenderPreview(), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    g.WaitFrames(4);
    const double normal = MeanLevel(g.Surface()->LatestFrame());
    // Brightness 9000 must raise the mean level by more than 40 and 1000 must lower it by more
    // than 40. Get afterwards returns the last value set.
    ASSERT_EQ(procAmp->Set(VideoProcAmp_Brightness, 9000, VideoProcAmp_Flags_Manual), S_OK);
    g.WaitFrames(4);
    const double bright = MeanLevel(g.Surface()->LatestFrame());
    ASSERT_EQ(procAmp->Set(VideoProcAmp_Brightness, 1000, VideoProcAmp_Flags_Manual), S_OK);
    g.WaitFrames(4);
    const double dark = MeanLevel(g.Surface()->LatestFrame());
    ASSERT_EQ(procAmp->Get(VideoProcAmp_Brightness, &value, &flags), S_OK);
    EXPECT_EQ(value, 1000);
    EXPECT_GT(bright, normal + 40);
    EXPECT_LT(dark, normal - 40);
    EXPECT_EQ(g.control->Stop(), S_OK);
}

TEST(VirtualCard, RecordsMjpegAtTheConfiguredRateWithPcmSound) {
    testsupport::TempConfig config;
    const std::string path = config.Root() + "/record.avi";
    CardGraph g;
    // Frame times are in 100 ns units: 10,000,000 / 667,111 gives about 14.99 frames a second, the
    // rate the probe checks for below.
    ASSERT_EQ(g.SetFrameTime(667111), S_OK);
    ASSERT_EQ(g.RenderCapture(path), S_OK);
    ComPtr<IConfigAviMux> aviMux;
    ASSERT_EQ(g.mux.As(aviMux), S_OK);
    EXPECT_EQ(aviMux->SetOutputCompatibilityIndex(TRUE), S_OK);
    EXPECT_EQ(aviMux->SetMasterStream(1), S_OK);
    // Held back, then released, as the engine starts a capture.
    REFERENCE_TIME never = MAX_TIME;
    // The fourth argument is the stop time. The preview is given none, so it runs on.
    EXPECT_EQ(g.builder->ControlStream(&PIN_CATEGORY_PREVIEW, nullptr, nullptr, &never, 0, 0),
              S_OK);
    // The third argument is the start time. A start at MAX_TIME holds the capture pin back while
    // the graph runs.
    EXPECT_EQ(g.builder->ControlStream(&PIN_CATEGORY_CAPTURE, nullptr, &never, nullptr, 0, 0),
              S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    ComPtr<IAMDroppedFrames> counters;
    ASSERT_EQ(g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, g.video.Get(), IID_IAMDroppedFrames,
                                       counters.PutVoid()),
              S_OK);
    // Five preview frames arrive while the capture pin counts none, which shows the capture is
    // held back independently of the preview.
    ASSERT_TRUE(g.WaitFrames(5)); // the preview runs while the capture is held back
    LONG captured = -1;
    EXPECT_EQ(counters->GetNumNotDropped(&captured), S_OK);
    EXPECT_EQ(captured, 0);
    // With no start and a stop of MAX_TIME, the capture starts at once and runs until the graph
    // stops.
    EXPECT_EQ(g.builder->ControlStream(&PIN_CATEGORY_CAPTURE, nullptr, nullptr, &never, 0, 0),
              S_OK);
    std::this_thread::sleep_for(5s);
    ASSERT_EQ(g.control->Stop(), S_OK);
    LONG dropped = -1;
    EXPECT_EQ(counters->GetNumNotDropped(&captured), S_OK);
    EXPECT_EQ(counters->GetNumDropped(&dropped), S_OK);
    EXPECT_GT(captured, 0);

    const MediaProbe probe(path);
    EXPECT_EQ(probe.Value("video", "codec_name"), "mjpeg") << probe.Text();
    EXPECT_NEAR(probe.Number("video", "r_frame_rate"), 14.99, 0.005) << probe.Text();
    EXPECT_EQ(probe.Value("audio", "codec_name"), "pcm_s16le") << probe.Text();
    EXPECT_EQ(probe.Value("audio", "sample_rate"), "44100") << probe.Text();
    // Every frame the pin counted reached the file, but the one that may have been on its way
    // when the end of stream went in.
    const double frames = probe.Number("video", "nb_frames");
    // A negative frame count ends the test here, before the comparison with the pin's count.
    ASSERT_GE(frames, 0) << probe.Text();
    EXPECT_NEAR(frames, captured, 1) << probe.Text();
}

TEST(VirtualCard, CaptureStreamWithAStopTimeRecordsThatMuchWhileThePreviewRunsOn) {
    testsupport::TempConfig config;
    const std::string path = config.Root() + "/stopped.avi";
    CardGraph g;
    ASSERT_EQ(g.SetFrameTime(667111), S_OK);
    ASSERT_EQ(g.RenderCapture(path), S_OK);
    REFERENCE_TIME never = MAX_TIME;
    // The capture is held back as the graph starts, so the one-second window below is measured
    // from its release.
    ASSERT_EQ(g.builder->ControlStream(&PIN_CATEGORY_CAPTURE, nullptr, &never, nullptr, 0, 0),
              S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    ComPtr<IAMDroppedFrames> counters;
    ASSERT_EQ(g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, g.video.Get(), IID_IAMDroppedFrames,
                                       counters.PutVoid()),
              S_OK);
    // One second of stream: the 15 frames that start within it at 14.99 frames per second.
    REFERENCE_TIME second = UNITS;
    // The stop is at UNITS, one second. Frames start every 0.0667111 s, so frames 0 to 14 start
    // within it, and frame 15 starts at about 1.0007 s, past the stop.
    ASSERT_EQ(g.builder->ControlStream(&PIN_CATEGORY_CAPTURE, nullptr, nullptr, &second, 0, 0),
              S_OK);
    LONG captured = -1;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return counters->GetNumNotDropped(&captured) == S_OK && captured >= 15; }, 20s));
    // The preview goes on while the capture pin gives nothing more.
    ASSERT_TRUE(g.WaitFrames(15));
    EXPECT_EQ(counters->GetNumNotDropped(&captured), S_OK);
    EXPECT_EQ(captured, 15);
    ASSERT_EQ(g.control->Stop(), S_OK);

    const MediaProbe probe(path);
    EXPECT_EQ(probe.Value("video", "nb_frames"), "15") << probe.Text();
    // The sound ends with the picture: its buffers that start within the second.
    const double samples = probe.Number("audio", "nb_frames");
    ASSERT_GE(samples, 0) << probe.Text();
    // The sound length in seconds, samples divided by rate, must be within one frame time (0.0667
    // s) of one second.
    EXPECT_NEAR(samples / probe.Number("audio", "sample_rate"), 1.0, 667111.0 / UNITS)
        << probe.Text();
}

TEST(VirtualCard, WriterFailuresComeBackAsStatuses) {
    {
        CardGraph g;
        // Rendering into a folder that does not exist succeeds. The failure comes from Run, and
        // the graph is left stopped.
        ASSERT_EQ(g.RenderCapture("/nonexistent-folder/x.avi"), S_OK);
        EXPECT_EQ(g.control->Run(), STATUS_PATH_NOT_FOUND);
        OAFilterState state;
        EXPECT_EQ(g.control->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Stopped);
    }
    {
        // A device that is always full: the start works, the first write fails.
        CardGraph g;
        // Every write to /dev/full fails for lack of space, while opening it works. The error
        // therefore arrives as a graph event, waited for up to 10 s.
        ASSERT_EQ(g.RenderCapture("/dev/full"), S_OK);
        ComPtr<IMediaEventEx> events;
        ASSERT_EQ(g.graph.As(events), S_OK);
        ASSERT_EQ(g.control->Run(), S_OK);
        LONG code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 10000), S_OK);
        EXPECT_EQ(code, EC_ERRORABORT);
        EXPECT_EQ(static_cast<HRESULT>(p1), STATUS_DISK_FULL);
        // Stop still succeeds after the writer has aborted.
        EXPECT_EQ(g.control->Stop(), S_OK);
    }
}

// A recording on a disk that fills up: the writer tells the graph (EC_ERRORABORT with
// STATUS_DISK_FULL) before the disk is full, the recording is drained at once and the file is
// finalised: a header with the length and an index, every frame it counts readable. The
// preview renderer keeps showing frames meanwhile.
TEST(VirtualCard, RecordingOnAFillingDiskEndsItselfFinalised) {
    testsupport::TempConfig config;
    // A tmpfs of 3 << 20 bytes, that is 3 MiB, holds only a few seconds of recording at this rate.
    testsupport::SmallDisk disk(config.Root(), 3u << 20);
    ASSERT_TRUE(disk.Mounted()) << "needs a 3 MB tmpfs of its own; " << disk.Error();
    const std::string path = disk.Path() + "/full.avi";
    CardGraph g;
    ASSERT_EQ(g.SetFrameTime(667111), S_OK);
    ASSERT_EQ(g.RenderCapture(path), S_OK);
    ComPtr<IMediaEventEx> events;
    ASSERT_EQ(g.graph.As(events), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // Up to 60 s is allowed for the disk to come close enough to full that the writer warns.
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 60000), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    EXPECT_EQ(static_cast<HRESULT>(p1), STATUS_DISK_FULL);
    ASSERT_TRUE(g.WaitFrames(5)); // the picture goes on
    ASSERT_EQ(g.control->Stop(), S_OK);

    const MediaProbe probe(path, true);
    // A duration over 0.5 s shows the header was written with the length rather than left as it
    // was at the start.
    EXPECT_GT(probe.Number("format", "duration"), 0.5) << probe.Text();
    // The header's frame count, and the frames read one by one, agree.
    const double counted = probe.Number("video", "nb_frames");
    EXPECT_GT(counted, 5) << probe.Text();
    // The header's frame count equals the frames actually read, so the index and the data agree.
    EXPECT_EQ(probe.Number("video", "nb_read_frames"), counted) << probe.Text();
}

// A write that fails where the free space did not warn (here the process's file size limit):
// reported with its own status, the recording drained, and the file holds every frame
// written before the failure, readable one by one.
TEST(VirtualCard, RecordingWhoseWritesFailKeepsItsFramesReadable) {
    testsupport::TempConfig config;
    const std::string path = config.Root() + "/limited.avi";
    CardGraph g;
    ASSERT_EQ(g.SetFrameTime(667111), S_OK);
    ASSERT_EQ(g.RenderCapture(path), S_OK);
    ComPtr<IMediaEventEx> events;
    ASSERT_EQ(g.graph.As(events), S_OK);
    // The process's file size limit of 1,500,000 bytes is set before Run, so the first write past
    // it fails without any warning from free space.
    testsupport::FileSizeLimit limit(1500000);
    ASSERT_TRUE(limit.Set()) << limit.Error();
    ASSERT_EQ(g.control->Run(), S_OK);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // The result is kept while Stop and Lift run first. An ASSERT that fails returns early, so
    // doing them first keeps the graph stopped and the limit lifted for the probe and for later
    // tests.
    const HRESULT got = events->GetEvent(&code, &p1, &p2, 60000);
    EXPECT_EQ(g.control->Stop(), S_OK);
    limit.Lift();
    ASSERT_EQ(got, S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    // This failure has its own status, distinct from the disk-full status of the test above.
    EXPECT_EQ(static_cast<HRESULT>(p1), STATUS_FILE_TOO_LARGE);

    const MediaProbe probe(path, true);
    EXPECT_GT(probe.Number("video", "nb_read_frames"), 5) << probe.Text();
}

} // namespace

namespace {

// The result of FindInterface is ignored, so a card without a tuner gives an empty pointer, which
// the callers check.
ComPtr<IAMTVTuner> TunerOf(CardGraph& g) {
    ComPtr<IAMTVTuner> tuner;
    g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, g.video.Get(), IID_IAMTVTuner, tuner.PutVoid());
    return tuner;
}

// This works like TunerOf: an empty pointer when the card offers no analogue video decoder.
ComPtr<IAMAnalogVideoDecoder> DecoderOf(CardGraph& g) {
    ComPtr<IAMAnalogVideoDecoder> decoder;
    g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, g.video.Get(), IID_IAMAnalogVideoDecoder,
                             decoder.PutVoid());
    return decoder;
}

} // namespace

TEST(VirtualCard, EveryRegionPutsTheStationsOnItsPlansAndTunesItsCarriers) {
    CardGraph g;
    const ComPtr<IAMTVTuner> tuner = TunerOf(g);
    ASSERT_TRUE(tuner);
    LONG country = 0;
    ASSERT_EQ(tuner->get_CountryCode(&country), S_OK);
    // Before any country is put, the tuner reports code 82.
    EXPECT_EQ(country, 82); // Korea before any region is put
    // Each region is put in turn on the same tuner, so every region after the first starts from
    // the plans of the one before it.
    for (const TvRegion& region : TvRegions()) {
        SCOPED_TRACE(region.code);
        ASSERT_EQ(tuner->put_CountryCode(region.countryCode), S_OK);
        ASSERT_EQ(tuner->get_CountryCode(&country), S_OK);
        EXPECT_EQ(country, region.countryCode);
        for (const TunerInputType band : {TunerInputAntenna, TunerInputCable}) {
            // The cable and antenna bands each use the region's plan of that kind. The channel
            // range must equal that plan's first and last channel.
            const TvPlan& plan = band == TunerInputCable ? region.cable : region.antenna;
            SCOPED_TRACE(plan.id);
            ASSERT_EQ(tuner->put_InputType(0, band), S_OK);
            LONG low = 0, high = 0;
            ASSERT_EQ(tuner->ChannelMinMax(&low, &high), S_OK);
            EXPECT_EQ(low, plan.first);
            EXPECT_EQ(high, plan.last);
            const std::vector<LONG> stations = g.driver->Card()->StationChannels(band);
            // Both bands are compared with the length of the antenna table, so the station count
            // per band must not depend on the band.
            EXPECT_EQ(stations.size(), std::size(kAntennaStations)); // every station has a place
            std::vector<LONG> found;
            for (LONG ch = low; ch <= high; ++ch) {
                LONG signal = -1;
                ASSERT_EQ(tuner->AutoTune(ch, &signal), S_OK);
                LONG picture = 0, sound = 0;
                const HRESULT hr = tuner->get_VideoFrequency(&picture);
                EXPECT_EQ(picture, PictureHzOf(plan, ch)) << ch;
                // A channel with no picture carrier in the plan reports 0 Hz and S_FALSE. A
                // channel with a carrier reports S_OK and a sound carrier offset by the region's
                // standard.
                EXPECT_EQ(hr, picture ? S_OK : S_FALSE);
                if (picture) {
                    ASSERT_EQ(tuner->get_AudioFrequency(&sound), S_OK);
                    EXPECT_EQ(sound - picture, SoundOffsetHzOf(region.tunerStandard));
                }
                if (signal == 1) {
                    found.push_back(ch);
                    // A station found on a channel with no carrier would be a station off the
                    // plan.
                    EXPECT_NE(picture, 0) << "a station off the plan at " << ch;
                }
            }
            // Channels are scanned in ascending order, so found comes out sorted and is compared
            // with the station list sorted.
            std::vector<LONG> sorted = stations;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(found, sorted);
            // Only the first region in the list is checked against the tables in their own order,
            // unsorted.
            if (&region == &TvRegions()[0]) { // Korea keeps its stations where they were
                std::vector<LONG> korean;
                for (const auto& s : band == TunerInputCable ? std::span(kCableStations)
                                                             : std::span(kAntennaStations))
                    korean.push_back(s.channel);
                EXPECT_EQ(stations, korean);
            }
        }
    }
    // An unknown country keeps the region.
    EXPECT_EQ(tuner->put_CountryCode(999), E_INVALIDARG);
    ASSERT_EQ(tuner->get_CountryCode(&country), S_OK);
    EXPECT_EQ(country, TvRegions().back().countryCode);
}

TEST(VirtualCard, RegionSetsThePictureAndTheDecoderFollowsItOrItsPin) {
    CardGraph g;
    const ComPtr<IAMTVTuner> tuner = TunerOf(g);
    const ComPtr<IAMAnalogVideoDecoder> decoder = DecoderOf(g);
    ASSERT_TRUE(tuner);
    ASSERT_TRUE(decoder);
    ComPtr<IAMCrossbar> xbar;
    ASSERT_EQ(g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, g.video.Get(), IID_IAMCrossbar,
                                       xbar.PutVoid()),
              S_OK);
    VirtualCard& card = *g.driver->Card();
    LONG standard = 0, lines = 0, locked = -1;

    // Korea as before: 640x480 at 29.97 frames a second, NTSC-M Korea on the tuner.
    EXPECT_EQ(card.Video().width, kDefaultWidth);
    EXPECT_EQ(card.Video().height, kDefaultHeight);
    EXPECT_EQ(card.NativeFrameTime(), kDefaultFrameTime);
    // Reading the format gives NTSC-M Korea before any country is put.
    ASSERT_EQ(decoder->get_TVFormat(&standard), S_OK);
    EXPECT_EQ(standard, static_cast<LONG>(tvstd::NTSC_M_KR));

    // Germany: 720x576 at 25, PAL-B/G on the tuner and, detected, on composite.
    ASSERT_EQ(tuner->put_CountryCode(49), S_OK);
    EXPECT_EQ(card.Video().width, 720);
    EXPECT_EQ(card.Video().height, 576);
    // A frame time of 400,000 units of 100 ns is 0.04 s, which is 25 frames a second.
    EXPECT_EQ(card.NativeFrameTime(), 400000);
    ASSERT_EQ(decoder->get_NumberOfLines(&lines), S_OK);
    EXPECT_EQ(lines, 625);
    ASSERT_EQ(xbar->Route(0, 2), S_OK); // composite
    // A pinned standard of 0 means detect, which shows the composite source's own PAL-B/G. A
    // pinned standard of another colour system loses the colour, and one of another line count
    // loses the lock and gives a black picture.
    const struct {
        TvStandard pinned;
        TvStandard shown;
        bool colour;
        bool locked;
    } pins[] = {
        {0, tvstd::PAL_BG, true, true},                // detected: the source's own
        {tvstd::PAL_BG, tvstd::PAL_BG, true, true},    // pinned right
        {tvstd::SECAM_L, tvstd::SECAM_L, false, true}, // another colour system: no colour
        {tvstd::NTSC_M, tvstd::NTSC_M, false, false},  // another line count: black
    };
    for (const auto& p : pins) {
        SCOPED_TRACE(p.pinned);
        ASSERT_EQ(decoder->put_TVFormat(static_cast<LONG>(p.pinned)), S_OK);
        ASSERT_EQ(decoder->get_TVFormat(&standard), S_OK);
        EXPECT_EQ(standard, static_cast<LONG>(p.shown));
        ASSERT_EQ(decoder->get_HorizontalLocked(&locked), S_OK);
        EXPECT_EQ(locked, p.locked ? 1 : 0);
        const VirtualCard::Picture picture = card.CurrentPicture();
        // The picture is black exactly when the decoder is not locked. Colour is checked only when
        // locked, since black carries none.
        EXPECT_EQ(picture.pattern == "black", !p.locked);
        if (p.locked) {
            EXPECT_EQ(picture.colour, p.colour);
        }
    }
    // Only one standard may be pinned, so two combined ones are refused, as is -1. Putting 0
    // returns to detection.
    EXPECT_EQ(decoder->put_TVFormat(static_cast<LONG>(tvstd::PAL_BG | tvstd::NTSC_M)),
              E_INVALIDARG);
    EXPECT_EQ(decoder->put_TVFormat(-1), E_INVALIDARG);
    ASSERT_EQ(decoder->put_TVFormat(0), S_OK);

    // The tuner input takes the region's tuner standard whatever the pin.
    ASSERT_EQ(decoder->put_TVFormat(static_cast<LONG>(tvstd::NTSC_M)), S_OK);
    // NTSC-M stays pinned, yet routing to the tuner input shows the region's PAL-B/G.
    ASSERT_EQ(xbar->Route(0, kTunerVideoInput), S_OK);
    ASSERT_EQ(decoder->get_TVFormat(&standard), S_OK);
    EXPECT_EQ(standard, static_cast<LONG>(tvstd::PAL_BG));

    // The preview of a 625-line region is 720x576.
    ASSERT_EQ(g.RenderPreview(), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    ASSERT_TRUE(g.WaitFrames(3));
    // The preview takes the region's 625-line size of 720x576.
    EXPECT_EQ(g.Surface()->LatestFrame().size(), QSize(720, 576));
    EXPECT_EQ(g.control->Stop(), S_OK);

    // Back to a 525-line region: the sizes and rate of before.
    ASSERT_EQ(tuner->put_CountryCode(1), S_OK);
    EXPECT_EQ(card.Video().width, kDefaultWidth);
    EXPECT_EQ(card.Video().height, kDefaultHeight);
    EXPECT_EQ(card.Video().frameTime, kDefaultFrameTime);
}
