// The engine and the stored region on the virtual TV card: a Korean settings folder from before
// there were regions starts as it did, French and Russian regions tune stations of their own
// plans, and the channel page's OK (ApplyRegion) takes a new region on the running card.

#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"
#include "common/TvOptions.h"
#include "platform/media/builder/SystemBackend.h"
#include "platform/media/drivers/virtual/VirtualCard.h"
#include "platform/media/drivers/virtual/VirtualCardTables.h"
#include "platform/media/filters/HeadlessSurface.h"
#include "platform/store/Registry.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/TempConfig.h"
#include "tests/support/Wait.h"
#include "tests/support/media/EngineOnCard.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/video/EngineWindow.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using testsupport::TestHost;

// Every file of a folder with its contents.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().string()] = bytes.str();
    }
    return files;
}

class Region : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call.text.toStdString());
            return IDOK;
        });
    }
    void TearDown() override {
        engine.reset();
        SetMessageBoxHandler(m_previous);
    }
    void StartEngine() {
        host = std::make_shared<TestHost>();
        driver = std::make_shared<VirtualCardDriver>();
        engine = std::make_unique<CCaptureEngine>(std::make_unique<EngineWindow>(nullptr),
                                                  DriverDeviceSet({driver}, host));
        engine->ReadProfile();
        engine->Start();
    }
    // Waits (bounded) until the newest surface has shown a few more frames; its picture.
    QImage NextFrame() {
        HeadlessSurface* surface = host->latest;
        if (surface == nullptr)
            return {};
        const int target = surface->FrameCount() + 4;
        testsupport::WaitUntil([&] { return surface->FrameCount() >= target; }, 20s);
        return surface->LatestFrame();
    }
    ComPtr<IAMTVTuner> Tuner() {
        ComPtr<IAMTVTuner> tuner;
        EXPECT_EQ(engine->FindTuner(tuner.Put()), S_OK);
        return tuner;
    }
    LONG Carrier() {
        LONG hz = 0;
        Tuner()->get_VideoFrequency(&hz);
        return hz;
    }
    LONG Country() {
        LONG country = 0;
        Tuner()->get_CountryCode(&country);
        return country;
    }
    VirtualCard& TheCard() { return *driver->Card(); }

    testsupport::TempConfig config;
    std::shared_ptr<TestHost> host;
    std::shared_ptr<VirtualCardDriver> driver;
    std::unique_ptr<CCaptureEngine> engine;
    std::vector<std::string> boxes;

private:
    MessageBoxHandler m_previous;
};

TEST_F(Region, KoreanFolderFromBeforeStartsAsBefore) {
    // What a Korean user's folder held before regions: the channel page's strings and choice,
    // the renderer's choice beside where Region now goes.
    std::string tv(settings::kTVLength, '0'), catv(settings::kCATVLength, '0');
    tv[7] = tv[11] = tv[46] = '1';
    catv[3] = catv[99] = '1';
    {
        settings::SettingsKey channels(settings::kChannelKey);
        ASSERT_TRUE(channels.IsOpen());
        RegSetValueExA(channels.Handle(), settings::kTV, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(tv.c_str()), settings::kTVBufferSize);
        RegSetValueExA(channels.Handle(), settings::kCATV, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(catv.c_str()), settings::kCATVBufferSize);
        const DWORD source = 0, channel = 46;
        RegSetValueExA(channels.Handle(), settings::kSource, 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&source), sizeof source);
        RegSetValueExA(channels.Handle(), settings::kTVChannel, 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&channel), sizeof channel);
        settings::SettingsKey video(tvoptions::kOptionsKey);
        RegSetValueExA(video.Handle(), "Sink", 0, REG_SZ, reinterpret_cast<const BYTE*>("auto"), 5);
    }
    const auto before = Snapshot(config.StoreFolder());
    ASSERT_FALSE(before.empty());

    StartEngine();
    ASSERT_TRUE(engine->SetSource(0));
    ASSERT_TRUE(engine->Tune(46)); // the stored channel, as the video window tunes it
    EXPECT_EQ(Country(), 82);
    EXPECT_EQ(Carrier(), 663250000); // Korean UHF 46, as always
    LONG low = 0, high = 0;
    ASSERT_EQ(Tuner()->ChannelMinMax(&low, &high), S_OK);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 69);
    EXPECT_EQ(TheCard().Standard(), tvstd::NTSC_M_KR);
    EXPECT_EQ(TheCard().CurrentPicture().pattern, "zone-plate"); // its station
    EXPECT_EQ(NextFrame().size(), QSize(kDefaultWidth, kDefaultHeight));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    engine.reset();

    // Nothing stored was changed or added: no Region, no InputStandard.
    EXPECT_EQ(Snapshot(config.StoreFolder()), before);
}

TEST_F(Region, FrenchAndRussianRegionsTuneAStationOfTheirPlans) {
    const struct {
        const char* code;
        TvStandard tuner;
    } rows[] = {{"FR", tvstd::SECAM_L}, {"RU", tvstd::SECAM_DK}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        testsupport::TempConfig folder;
        tvoptions::WriteRegion(row.code);
        const TvRegion& region = RegionByCode(row.code);
        StartEngine();
        EXPECT_EQ(Country(), region.countryCode);
        ASSERT_TRUE(engine->SetSource(0));
        // A station of the card on the region's antenna plan, and a channel it names.
        const std::vector<LONG> stations = TheCard().StationChannels(TunerInputAntenna);
        ASSERT_FALSE(stations.empty());
        const TvChannel* channel = ChannelOf(region.antenna, static_cast<int>(stations[0]));
        ASSERT_NE(channel, nullptr);
        ASSERT_TRUE(engine->Tune(channel->number));
        EXPECT_EQ(Carrier(), channel->pictureKHz * 1000) << (channel->name ? channel->name : "");
        LONG signal = 0;
        ASSERT_EQ(Tuner()->SignalPresent(&signal), S_OK);
        EXPECT_EQ(signal, AMTUNER_SIGNALPRESENT);
        EXPECT_EQ(TheCard().Standard(), row.tuner);
        EXPECT_EQ(NextFrame().size(), QSize(720, 576));
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        engine.reset();
    }
}

TEST_F(Region, ApplyRegionTakesTheNewRegionOnTheRunningCard) {
    StartEngine();
    ASSERT_TRUE(engine->SetSource(0));
    ASSERT_TRUE(engine->Tune(7));
    EXPECT_EQ(Carrier(), 175250000);

    // Same line count: put again on the card in use, the channel tuned again.
    tvoptions::WriteRegion("US");
    ASSERT_TRUE(engine->ApplyRegion());
    EXPECT_EQ(Country(), 1);
    EXPECT_EQ(TheCard().Standard(), tvstd::NTSC_M);
    EXPECT_EQ(Carrier(), 175250000);

    // Germany: another picture size, so the graph is built again with input and channel.
    tvoptions::WriteRegion("DE");
    ASSERT_TRUE(engine->ApplyRegion());
    EXPECT_EQ(Country(), 49);
    EXPECT_EQ(engine->Source(), 0);
    EXPECT_EQ(engine->Channel(), 7);
    EXPECT_EQ(Carrier(), 189250000); // E7
    EXPECT_EQ(TheCard().RoutedTo(0), kTunerVideoInput);
    EXPECT_EQ(NextFrame().size(), QSize(720, 576));

    // A pinned composite standard of another colour system reaches the decoder.
    settings::SettingsKey video(tvoptions::kOptionsKey);
    RegSetValueExA(video.Handle(), tvoptions::kInputStandard, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>("NTSC_443"), 9);
    ASSERT_TRUE(engine->ApplyRegion());
    ASSERT_TRUE(engine->SetSource(2));
    EXPECT_TRUE(TheCard().CurrentPicture().colour); // "NTSC_443" names no standard: detected
    RegSetValueExA(video.Handle(), tvoptions::kInputStandard, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>("SECAM_L"), 8);
    ASSERT_TRUE(engine->ApplyRegion());
    EXPECT_EQ(TheCard().Standard(), tvstd::SECAM_L);
    EXPECT_FALSE(TheCard().CurrentPicture().colour);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace
