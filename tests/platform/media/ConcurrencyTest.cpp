// What the channel scan worker does to the layer while the user-interface thread goes on:
// finding the tuner around the capture filter and auto-tuning, against crossbar switches,
// picture adjustments and renderer connections made at the same time. No streaming here, so
// ThreadSanitizer sees every lock involved.

#include "tests/support/media/FakeDeviceSet.h"
#include "platform/media/api/InterfaceSearch.h"
#include "platform/media/filters/VideoRenderer.h"
#include "platform/media/filters/HeadlessSurface.h"
#include "platform/media/drivers/virtual/VirtualCard.h"
#include "platform/media/drivers/card/ChannelPlan.h"
#include "platform/media/drivers/virtual/VirtualCardTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace {

// A worker thread scans the antenna channels three times while this thread switches the crossbar,
// changes brightness and connects and drops a renderer. Every scan must find exactly the channels
// of kAntennaStations.
TEST(MediaConcurrency, ScanOnAWorkerWhileTheCardIsSwitched) {
    VirtualCardDriver driver;
    ComPtr<IBaseFilter> video;
    ASSERT_EQ(driver.Devices(CLSID_VideoInputDeviceCategory)[0].create(video.Put()), S_OK);
    // The expected stations form a set, so a channel listed twice in kAntennaStations counts once,
    // just as it does in each scan's set.
    std::set<LONG> stations;
    for (const auto& s : kAntennaStations)
        stations.insert(s.channel);
    ComPtr<IAMCrossbar> xbar;
    ComPtr<IAMVideoProcAmp> procAmp;
    ASSERT_EQ(SearchInterface(&PIN_CATEGORY_CAPTURE, video.Get(), IID_IAMCrossbar, xbar.PutVoid()),
              S_OK);
    ASSERT_EQ(video.As(procAmp), S_OK);
    // Attach adopts the returned pointer without adding a reference, so the ComPtr releases it
    // once when it goes out of scope.
    ComPtr<IPin> preview =
        ComPtr<IPin>::Attach(FindPinOfCategory(video.Get(), PIN_CATEGORY_PREVIEW));
    ASSERT_TRUE(preview);

    // The worker reports through `failure` and always sets `done`, so a failure on it ends
    // the switching loop and is reported here, never a hang.
    std::atomic<bool> done{false};
    // Only the worker writes failure and scans, and this thread reads them only after join, so
    // they need no lock.
    std::string failure;
    std::vector<std::set<LONG>> scans;
    std::thread worker([&] {
        // SetDone's destructor runs on every way out of the lambda, the early returns included, so
        // the switching loop always ends.
        struct SetDone {
            std::atomic<bool>& done;
            ~SetDone() { done = true; }
        } setDone{done};
        for (int round = 0; round < 3; ++round) {
            // The tuner is searched again each round, so the upstream search also runs while Route
            // and Connect run on the other thread.
            ComPtr<IAMTVTuner> tuner;
            if (SearchInterface(&PIN_CATEGORY_CAPTURE, video.Get(), IID_IAMTVTuner,
                                tuner.PutVoid()) != S_OK)
                return void(failure = "no tuner found");
            if (tuner->put_InputType(0, TunerInputAntenna) != S_OK)
                return void(failure = "put_InputType failed");
            std::set<LONG> found;
            for (LONG ch = kAntennaMin; ch <= kAntennaMax; ++ch) {
                LONG signal = 0;
                // AutoTune's status is not checked; only a nonzero signal marks the channel as a
                // station.
                tuner->AutoTune(ch, &signal);
                if (signal)
                    found.insert(ch);
            }
            scans.push_back(found);
        }
    });
    // Runs until the worker ends, with no fixed count. Route cycles through inputs 0, 1, 2, and
    // brightness follows i % 10000.
    for (int i = 0; !done; ++i) {
        xbar->Route(0, i % 3);
        procAmp->Set(VideoProcAmp_Brightness, i % 10000, VideoProcAmp_Flags_Manual);
        // A renderer connected and dropped, as preview and capture graphs alternate.
        auto renderer = ComPtr<IBaseFilter>::Attach(
            static_cast<IBaseFilter*>(VideoRenderer::Create(std::make_unique<HeadlessSurface>())));
        ComPtr<IEnumPins> pins;
        ComPtr<IPin> input;
        renderer->EnumPins(pins.Put());
        pins->Next(1, input.Put(), nullptr);
        // Connect is always followed by Disconnect, so the preview pin is free again for the next
        // pass.
        EXPECT_EQ(preview->Connect(input.Get(), nullptr), S_OK);
        EXPECT_EQ(preview->Disconnect(), S_OK);
    }
    // Joining before reading failure and scans orders the worker's writes before these reads.
    worker.join();
    EXPECT_EQ(failure, "");
    ASSERT_EQ(scans.size(), 3u);
    for (const auto& found : scans)
        EXPECT_EQ(found, stations);
}

TEST(MediaConcurrency, ScanOnAWorkerWhileTheRegionChanges) {
    VirtualCardDriver driver;
    ComPtr<IBaseFilter> video;
    ASSERT_EQ(driver.Devices(CLSID_VideoInputDeviceCategory)[0].create(video.Put()), S_OK);
    ComPtr<IAMTVTuner> tuner;
    ASSERT_EQ(SearchInterface(&PIN_CATEGORY_CAPTURE, video.Get(), IID_IAMTVTuner, tuner.PutVoid()),
              S_OK);
    ComPtr<IAMAnalogVideoDecoder> decoder;
    ASSERT_EQ(video.As(decoder), S_OK);
    // Korea and Germany: other plans, other line counts. A station found is one of either.
    const LONG countries[] = {82, 49};
    std::set<LONG> stations;
    // Collects the union of both plans' antenna stations, setting each country in turn before
    // asking the card for its station channels.
    for (const LONG country : countries) {
        ASSERT_EQ(tuner->put_CountryCode(country), S_OK);
        for (const LONG ch : driver.Card()->StationChannels(TunerInputAntenna))
            stations.insert(ch);
    }

    std::atomic<bool> done{false};
    std::string failure;
    std::vector<std::set<LONG>> scans;
    std::thread worker([&] {
        struct SetDone {
            std::atomic<bool>& done;
            ~SetDone() { done = true; }
        } setDone{done};
        for (int round = 0; round < 5; ++round) {
            if (tuner->put_InputType(0, TunerInputAntenna) != S_OK)
                return void(failure = "put_InputType failed");
            // These starting values are chosen so that, if the call reports S_OK without writing
            // them, low = 0 fails the low < 1 check.
            LONG low = 0, high = -1;
            // The range must lie in 1..69 whichever plan is current when it is read.
            if (tuner->ChannelMinMax(&low, &high) != S_OK || low < 1 || high > 69)
                return void(failure = "ChannelMinMax outside the antenna string");
            std::set<LONG> found;
            for (LONG ch = low; ch <= high; ++ch) {
                LONG signal = 0, hz = 0;
                tuner->AutoTune(ch, &signal);
                // The frequency is read only to race get_VideoFrequency against the country
                // change; its value is ignored.
                tuner->get_VideoFrequency(&hz);
                if (signal)
                    found.insert(ch);
            }
            scans.push_back(found);
        }
    });
    for (int i = 0; !done; ++i) {
        // Alternates between the two plans (82, 49, 82, …) on every pass.
        tuner->put_CountryCode(countries[i % 2]);
        // For i = 0, 3, 6, … the format is PAL_BG; on the other passes it is 0.
        decoder->put_TVFormat(i % 3 ? 0 : static_cast<LONG>(tvstd::PAL_BG));
        LONG standard = 0;
        decoder->get_TVFormat(&standard);
    }
    worker.join();
    EXPECT_EQ(failure, "");
    ASSERT_EQ(scans.size(), 5u);
    for (const auto& found : scans)
        for (const LONG ch : found)
            EXPECT_TRUE(stations.count(ch)) << ch;
}

// 2..69 is 68 AutoTune calls on the worker and 68 Route calls here. A total of 136 means no record
// from either thread was lost.
TEST(MediaConcurrency, FakeRecordsCallsFromTwoThreads) {
    FakeDeviceSet fake;
    fake.AddStandardCard();
    FakeFilter& tuner = fake.Filter("tuner");
    FakeFilter& xbar = fake.Filter("xbar");
    std::thread worker([&] {
        for (LONG ch = 2; ch <= 69; ++ch) {
            LONG signal = 0;
            tuner.AutoTune(ch, &signal);
        }
    });
    for (int i = 0; i < 68; ++i)
        xbar.Route(0, i % 3);
    worker.join();
    EXPECT_EQ(fake.Calls("tuner.AutoTune(").size(), 68u);
    EXPECT_EQ(fake.Calls("xbar.Route(").size(), 68u);
    EXPECT_EQ(fake.Calls().size(), 136u);
}

} // namespace
