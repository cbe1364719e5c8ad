// Input selection, tuning and picture adjustments on the fake driver.

#include "tests/tuner/engine/EngineFixture.h"

#include "common/TunerCommand.h"
#include "common/TvOptions.h"
#include "platform/store/Registry.h"
#include "tests/support/TempConfig.h"
#include "tuner/engine/EngineTexts.h"
#include "tuner/engine/ProcAmpScaling.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

TEST_F(EngineFixture, StartSelectsTheTunerRoute) {
    fake.AddStandardCard();
    TestEngine& e = MakeEngine();
    fake.Filter("xbar").routedTo.clear();
    e.Start();
    EXPECT_TRUE(e.Previewing());
    EXPECT_EQ(e.Upstream().InputCount(), 3);
    // Route 1 starts at the tuner input (1); its audio companion (3) follows to output 1.
    EXPECT_EQ(fake.Calls("xbar.Route"),
              (std::vector<std::string>{"xbar.Route(0, 1)", "xbar.Route(1, 3)"}));
}

TEST_F(EngineFixture, SetSourceRoutesTheInputOfItsConnectorType) {
    struct Row {
        int source;
        std::vector<std::string> routes;
    };
    // The standard card's crossbar has S-video on pin 0, the tuner on 1 and composite on 2,
    // each with its sound companion.
    const Row rows[] = {
        {0, {"xbar.Route(0, 1)", "xbar.Route(1, 3)"}},
        {1, {"xbar.Route(0, 1)", "xbar.Route(1, 3)"}},
        {2, {"xbar.Route(0, 2)", "xbar.Route(1, 4)"}},
        {3, {"xbar.Route(0, 0)", "xbar.Route(1, 4)"}},
    };
    fake.AddStandardCard();
    TestEngine& e = MakeEngine();
    e.Start();
    for (const Row& row : rows) {
        fake.ClearCalls();
        EXPECT_EQ(e.SourceState(row.source), kSourcePresent) << row.source;
        EXPECT_TRUE(e.SetSource(row.source));
        EXPECT_EQ(e.Source(), row.source);
        EXPECT_EQ(fake.Calls("xbar.Route"), row.routes) << row.source;
    }
    EXPECT_TRUE(boxes.empty());
}

// Cards as they come: each source goes to the first input of its type wherever the card has
// put it, and a source the card lacks is refused with a box, the input left as it was.
TEST_F(EngineFixture, SourcesFindTheirInputsOnEveryCardShape) {
    constexpr LONG T = PhysConn_Video_Tuner, C = PhysConn_Video_Composite,
                   S = PhysConn_Video_SVideo;
    struct Shape {
        const char* name;
        std::vector<LONG> inputs;
        int pin[4]; // the video pin each source routes, -1 for a missing input
        int first;  // the source of the card's first input
    };
    const Shape shapes[] = {
        {"usb grabber", {C, S}, {-1, -1, 0, 1}, 2},
        {"usb tuner", {C, S, T}, {2, 2, 0, 1}, 2},
        {"no S-video", {T, C}, {0, 0, 1, -1}, 0},
        {"two composites", {T, C, C, S}, {0, 0, 1, 3}, 0},
        {"S-video only", {S}, {-1, -1, -1, 0}, 3},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        FakeDeviceSet card;
        FakeFilter& vcap = card.AddVideoDevice("vcap");
        FakePin& videoIn = vcap.AddPin("VideoIn", PINDIR_INPUT, &PIN_CATEGORY_ANALOGVIDEOIN);
        vcap.AddPin("capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE).Offer(IID_IAMStreamConfig);
        FakeFilter& xbar = card.AddFilter("xbar");
        xbar.Offer(IID_IAMCrossbar);
        for (std::size_t i = 0; i < shape.inputs.size(); ++i) {
            xbar.crossbarInputs.push_back({-1, shape.inputs[i]});
            xbar.AddPin("in" + std::to_string(i), PINDIR_INPUT);
        }
        xbar.crossbarOutputs = {{-1, PhysConn_Video_VideoDecoder}};
        xbar.AddPin("VideoDecoderOut", PINDIR_OUTPUT).ConnectTo(videoIn);
        auto e = std::make_unique<TestEngine>(WindowlessHost(), card.Set());
        e->Start();
        EXPECT_EQ(e->FirstSource(), shape.first);
        e->SetSource(shape.first);
        for (int source = 0; source < 4; ++source) {
            card.ClearCalls();
            const std::size_t before = boxes.size();
            const bool present = shape.pin[source] >= 0;
            EXPECT_EQ(e->SourceState(source), present ? kSourcePresent : kSourceMissing) << source;
            EXPECT_EQ(e->SetSource(source), present) << source;
            if (present) {
                EXPECT_EQ(e->Source(), source);
                EXPECT_EQ(card.Calls("xbar.Route"),
                          (std::vector<std::string>{"xbar.Route(0, " +
                                                    std::to_string(shape.pin[source]) + ")"}))
                    << source;
                EXPECT_EQ(boxes.size(), before);
            } else {
                EXPECT_NE(e->Source(), source);
                EXPECT_TRUE(card.Calls("xbar.Route").empty()) << source;
                ASSERT_EQ(boxes.size(), before + 1) << source;
                EXPECT_EQ(boxes.back().text.toStdString(), source < 2 ? enginetext::kNoTunerInput
                                                           : source == 2
                                                               ? enginetext::kNoCompositeInput
                                                               : enginetext::kNoSVideoInput);
            }
        }
        e.reset();
    }
}

// win.ini's CompositeInput / SVideoInput / TunerInput pick another of several inputs of one
// type; a number the card does not have means the first.
TEST_F(EngineFixture, ProfileChoosesAmongSeveralInputsOfOneType) {
    const struct {
        const char* composite;
        int pin;
    } cases[] = {{"1", 2}, {"0", 1}, {"2", 1}, {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("CompositeInput=") + c.composite);
        testsupport::TempConfig config;
        WriteProfileStringA("vondra", "CompositeInput", c.composite);
        FakeDeviceSet card;
        FakeFilter& vcap = card.AddVideoDevice("vcap");
        FakePin& videoIn = vcap.AddPin("VideoIn", PINDIR_INPUT, &PIN_CATEGORY_ANALOGVIDEOIN);
        vcap.AddPin("capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE).Offer(IID_IAMStreamConfig);
        FakeFilter& xbar = card.AddFilter("xbar");
        xbar.Offer(IID_IAMCrossbar);
        for (const LONG type :
             {PhysConn_Video_Tuner, PhysConn_Video_Composite, PhysConn_Video_Composite}) {
            xbar.crossbarInputs.push_back({-1, type});
            xbar.AddPin("in" + std::to_string(xbar.crossbarInputs.size()), PINDIR_INPUT);
        }
        xbar.crossbarOutputs = {{-1, PhysConn_Video_VideoDecoder}};
        xbar.AddPin("VideoDecoderOut", PINDIR_OUTPUT).ConnectTo(videoIn);
        auto e = std::make_unique<TestEngine>(WindowlessHost(), card.Set());
        e->ReadProfile();
        e->Start();
        card.ClearCalls();
        EXPECT_TRUE(e->SetSource(2));
        EXPECT_EQ(card.Calls("xbar.Route"),
                  (std::vector<std::string>{"xbar.Route(0, " + std::to_string(c.pin) + ")"}));
        e.reset();
    }
}

TEST_F(EngineFixture, SetSourceWithoutCrossbarKeepsTheInputAndFails) {
    FakeFilter& vcap = fake.AddVideoDevice("vcap");
    vcap.AddPin("capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE);
    TestEngine& e = MakeEngine();
    e.Start();
    EXPECT_FALSE(e.SetSource(1));
    EXPECT_EQ(e.Source(), 1);
    EXPECT_FALSE(e.Tune(11));
}

TEST_F(EngineFixture, TuneSetsChannelThenInputTypeOfTheSource) {
    fake.AddStandardCard();
    TestEngine& e = MakeEngine();
    e.Start();
    for (auto [source, type] : {std::pair{0, 1}, std::pair{1, 0}}) {
        e.SetSource(source);
        fake.ClearCalls();
        EXPECT_TRUE(e.Tune(11));
        EXPECT_EQ(fake.Calls("tuner."), (std::vector<std::string>{"tuner.put_Channel(11, -2, -1)",
                                                                  "tuner.put_InputType(0, " +
                                                                      std::to_string(type) + ")"}));
    }
}

// Device ranges the adjustments meet: plain 8-bit, the virtual card's, signed hues, a 128-value
// range, a grid of 256 steps of 256, a signed wide one, ten steps of ten, a stepping that does
// not divide the range, a single value and the whole 32-bit span.
struct Range {
    long min, max, step;
};
std::ostream& operator<<(std::ostream& os, const Range& r) {
    return os << r.min << ".." << r.max << " step " << r.step;
}

TEST(ProcAmpScaling, TableOfCases) {
    struct Row {
        Range range;
        int set;
        long device;
        int readBack;
    };
    constexpr long kMin32 = -2147483647L - 1, kMax32 = 2147483647L;
    const Row rows[] = {
        {{0, 255, 1}, 0, 0, 0},
        {{0, 255, 1}, 127, 127, 127},
        {{0, 255, 1}, 255, 255, 255},
        {{0, 255, 1}, 300, 44, 44}, // low 8 bits
        {{0, 10000, 1}, 1, 39, 1},
        {{0, 10000, 1}, 127, 4980, 127},
        {{0, 10000, 1}, 255, 10000, 255},
        {{0, 10000, 0}, 127, 4980, 127},  // a step of 0 counts as 1
        {{0, 10000, -5}, 127, 4980, 127}, // as does a negative one
        {{-180, 180, 1}, 0, -180, 0},
        {{-180, 180, 1}, 127, -1, 127},
        {{-180, 180, 1}, 128, 1, 128},
        {{-180, 180, 1}, 255, 180, 255},
        {{-128, 127, 1}, 0, -128, 0},
        {{-128, 127, 1}, 127, -1, 127},
        {{-128, 127, 1}, 128, 0, 128},
        {{-128, 127, 1}, 255, 127, 255},
        {{0, 127, 1}, 1, 0, 0},
        {{0, 127, 1}, 127, 63, 126},
        {{0, 127, 1}, 128, 64, 129}, // 128.5 rounds away from zero
        {{0, 127, 1}, 255, 127, 255},
        {{0, 65280, 256}, 1, 256, 1},
        {{0, 65280, 256}, 127, 32512, 127},
        {{0, 65280, 256}, 255, 65280, 255},
        {{-10000, 10000, 1}, 127, -39, 127},
        {{0, 100, 10}, 13, 10, 26},
        {{0, 100, 10}, 127, 50, 128},
        {{0, 100, 10}, 255, 100, 255},
        {{0, 110, 40}, 254, 110, 255}, // the nearest step (120) lies past max
        {{5, 5, 1}, 0, 5, 0},
        {{5, 5, 1}, 127, 5, 0},
        {{5, 5, 1}, 255, 5, 0},
        {{kMin32, kMax32, 1}, 1, -2130640639, 1},
        {{kMin32, kMax32, 1}, 127, -8421505, 127},
        {{kMin32, kMax32, 1}, 255, kMax32, 255},
    };
    for (const Row& r : rows) {
        const Range& g = r.range;
        EXPECT_EQ(procamp::DeviceValue(r.set, g.min, g.max, g.step), r.device)
            << g << ", set " << r.set;
        EXPECT_EQ(procamp::AdjustmentValue(r.device, g.min, g.max), r.readBack)
            << g << ", device " << r.device;
    }
    // Device values the adjustments do not produce: the middle of an even range rounds up,
    // and values outside the range read as its ends.
    const struct {
        Range range;
        long device;
        int read;
    } reads[] = {
        {{-180, 180, 1}, 0, 128},   {{-180, 180, 1}, -50, 92}, {{-180, 180, 1}, -181, 0},
        {{-180, 180, 1}, 500, 255}, {{5, 5, 1}, 6, 0},
    };
    for (const auto& r : reads)
        EXPECT_EQ(procamp::AdjustmentValue(r.device, r.range.min, r.range.max), r.read)
            << r.range << ", device " << r.device;
}

// On a range of 256 steps or more every adjustment value survives a trip through the device;
// on fewer steps both directions keep their order. Every device value lies on the range's
// grid of steps from min, or is max itself.
TEST(ProcAmpScaling, RoundTripAndOrder) {
    const Range wide[] = {
        {0, 255, 1},        {0, 10000, 1},       {-180, 180, 1},
        {-128, 127, 1},     {0, 65280, 256},     {0, 65535, 256},
        {-10000, 10000, 1}, {0, 1000, 3},        {-2147483647L - 1, 2147483647L, 1},
        {0, 255 * 7, 7},    {-1000000, 0, 3000},
    };
    const Range narrow[] = {
        {0, 127, 1}, {0, 100, 10}, {0, 100, 30}, {0, 110, 40},
        {0, 9, 1},   {0, 1, 1},    {5, 5, 1},    {-3, 3, 1},
    };
    auto onGrid = [](const Range& g, long device) {
        return device >= g.min && device <= g.max &&
               (device == g.max || (std::int64_t(device) - g.min) % g.step == 0);
    };
    for (const Range& g : wide) {
        for (int v = 0; v <= 255; ++v) {
            const long device = procamp::DeviceValue(v, g.min, g.max, g.step);
            EXPECT_TRUE(onGrid(g, device)) << g << ", set " << v << " gives " << device;
            EXPECT_EQ(procamp::AdjustmentValue(device, g.min, g.max), v)
                << g << ", set " << v << " gives " << device;
        }
    }
    for (const Range& g : narrow) {
        long lastDevice = g.min;
        for (int v = 0; v <= 255; ++v) {
            const long device = procamp::DeviceValue(v, g.min, g.max, g.step);
            EXPECT_TRUE(onGrid(g, device)) << g << ", set " << v << " gives " << device;
            EXPECT_GE(device, lastDevice) << g << ", set " << v;
            lastDevice = device;
        }
        EXPECT_EQ(procamp::DeviceValue(255, g.min, g.max, g.step), g.max) << g;
        int lastRead = 0;
        for (long device = g.min - 2; device <= g.max + 2; ++device) {
            const int read = procamp::AdjustmentValue(device, g.min, g.max);
            EXPECT_GE(read, lastRead) << g << ", device " << device;
            EXPECT_LE(read, 255) << g << ", device " << device;
            lastRead = read;
        }
    }
}

TEST_F(EngineFixture, AdjustmentsGoToTheirPropertiesWithTheManualFlag) {
    FakeFilter& vcap = fake.AddStandardCard();
    TestEngine& e = MakeEngine();
    e.Start();
    fake.ClearCalls();
    EXPECT_TRUE(e.SetBrightness(127));
    EXPECT_TRUE(e.SetContrast(255));
    EXPECT_TRUE(e.SetHue(127));
    EXPECT_TRUE(e.SetSaturation(127));
    EXPECT_EQ(fake.Calls("vcap.Set("),
              (std::vector<std::string>{"vcap.Set(0, 4980, 2)", "vcap.Set(1, 10000, 2)",
                                        "vcap.Set(2, -1, 2)", "vcap.Set(3, 4980, 2)"}));
    EXPECT_EQ(e.GetBrightness(), 127);
    EXPECT_EQ(e.GetContrast(), 255);
    EXPECT_EQ(e.GetHue(), 127);
    EXPECT_EQ(e.GetSaturation(), 127);
    vcap.values[VideoProcAmp_Hue] = -50;
    EXPECT_EQ(e.GetHue(), 92);
    EXPECT_TRUE(boxes.empty());
}

// The picture values are saved as the engine reads them and restored by setting them again:
// a stored 127 lands on the device's own step grid (the engine hands the device's stepping to
// the scaling) and stays 127 however often it goes round.
TEST_F(EngineFixture, StoredAdjustmentsSurviveRepeatedSaveAndRestore) {
    FakeFilter& vcap = fake.AddStandardCard();
    TestEngine& e = MakeEngine();
    e.Start();
    const struct {
        LONG property;
        Range range;
        bool (TestEngine::*set)(int);
        int (TestEngine::*get)();
        LONG device; // for 127
    } rows[] = {
        {VideoProcAmp_Brightness,
         {0, 255, 1},
         &TestEngine::SetBrightness,
         &TestEngine::GetBrightness,
         127},
        {VideoProcAmp_Contrast,
         {0, 65535, 256},
         &TestEngine::SetContrast,
         &TestEngine::GetContrast,
         32512},
        {VideoProcAmp_Hue, {-180, 180, 1}, &TestEngine::SetHue, &TestEngine::GetHue, -1},
        {VideoProcAmp_Saturation,
         {-128, 127, 1},
         &TestEngine::SetSaturation,
         &TestEngine::GetSaturation,
         -1},
    };
    for (const auto& r : rows) {
        FakeFilter::Range& range = vcap.ranges[r.property];
        range.min = r.range.min;
        range.max = r.range.max;
        range.step = r.range.step;
    }
    for (const auto& r : rows) {
        EXPECT_TRUE((e.*r.set)(127)) << r.range;
        EXPECT_EQ(vcap.values[r.property], r.device) << r.range;
        std::vector<int> saved;
        for (int round = 0; round < 10; ++round) {
            saved.push_back((e.*r.get)());
            EXPECT_TRUE((e.*r.set)(saved.back())) << r.range;
        }
        EXPECT_EQ(saved, std::vector<int>(10, 127)) << r.range;
        EXPECT_EQ(vcap.values[r.property], r.device) << r.range;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EngineFixture, AdjustmentFailures) {
    FakeFilter& vcap = fake.AddStandardCard();
    TestEngine& e = MakeEngine();
    e.Start();

    // A property without a range is unsupported: nothing is set.
    vcap.ranges.erase(VideoProcAmp_Contrast);
    fake.ClearCalls();
    EXPECT_FALSE(e.SetContrast(127));
    EXPECT_EQ(e.GetContrast(), 0);
    EXPECT_TRUE(fake.Calls("vcap.Set(").empty());

    // A refused value: false, silently; the device keeps its value.
    fake.Script("vcap.Set(0", E_INVALIDARG);
    EXPECT_FALSE(e.SetBrightness(10));
    fake.Script("vcap.Get(0", E_FAIL);
    EXPECT_EQ(e.GetBrightness(), 0);
    EXPECT_TRUE(boxes.empty());

    // No adjustment interface at all: one box per call.
    vcap.Withhold(IID_IAMVideoProcAmp);
    EXPECT_FALSE(e.SetSaturation(127));
    EXPECT_EQ(e.GetSaturation(), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>(
                           2, "에러 80004002: IAMVideoProcAmp객체 인터페이스를 얻을 수 없음"));
}

} // namespace

namespace {

// The position of the first recorded call starting with `prefix`; the record's size for none.
size_t FirstCall(const std::vector<std::string>& calls, const std::string& prefix) {
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0)
            return i;
    return calls.size();
}

TEST_F(EngineFixture, GraphPutsTheStoredRegionBeforeAnythingIsTunedOrRouted) {
    const struct {
        const char* stored; // nullptr: nothing stored (Korea)
        const char* put;
    } rows[] = {{nullptr, "tuner.put_CountryCode(82)"},
                {"FR", "tuner.put_CountryCode(33)"},
                {"GB", "tuner.put_CountryCode(44)"},
                {"nowhere", "tuner.put_CountryCode(82)"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored ? row.stored : "(none)");
        testsupport::TempConfig config;
        if (row.stored)
            tvoptions::WriteRegion(row.stored);
        FakeDeviceSet local;
        local.AddStandardCard();
        TestEngine e(WindowlessHost(), local.Set());
        e.Start();
        e.SetSource(0);
        e.Tune(5);
        const std::vector<std::string> calls = local.Calls("");
        EXPECT_EQ(local.Calls("tuner.put_CountryCode"), std::vector<std::string>{row.put});
        const size_t put = FirstCall(calls, "tuner.put_CountryCode");
        EXPECT_LT(put, FirstCall(calls, "xbar.Route"));
        EXPECT_LT(put, FirstCall(calls, "tuner.put_Channel"));
        EXPECT_LT(put, FirstCall(calls, "vcap.capture.GetFormat"));
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EngineFixture, ApplyRegionPutsItAgainOrRebuildsWithTheChannel) {
    testsupport::TempConfig config;
    fake.AddStandardCard();
    TestEngine& e = MakeEngine();
    e.Start();
    ASSERT_TRUE(e.SetSource(1));
    ASSERT_TRUE(e.Tune(7));

    // Same line count: the country code on the tuner in place, then the channel again.
    fake.ClearCalls();
    tvoptions::WriteRegion("US");
    ASSERT_TRUE(e.ApplyRegion());
    EXPECT_EQ(fake.Calls("tuner.put_CountryCode"),
              std::vector<std::string>{"tuner.put_CountryCode(1)"});
    EXPECT_TRUE(fake.Calls("CoCreateInstance").empty()) << "no rebuild";
    std::vector<std::string> calls = fake.Calls("tuner.put_");
    EXPECT_EQ(calls.back(), "tuner.put_InputType(0, 0)"); // cable, after the channel
    EXPECT_LT(FirstCall(calls, "tuner.put_CountryCode"), FirstCall(calls, "tuner.put_Channel(7"));

    // Another line count: built again, then the cable input and channel 7 restored.
    fake.ClearCalls();
    tvoptions::WriteRegion("NL");
    ASSERT_TRUE(e.ApplyRegion());
    calls = fake.Calls("");
    const size_t added = FirstCall(calls, "graph2.AddFilter(vcap)"); // a new graph
    ASSERT_LT(added, calls.size()) << "rebuilt";
    const size_t put = FirstCall(calls, "tuner.put_CountryCode(31)");
    ASSERT_LT(put, calls.size());
    EXPECT_LT(added, put);
    std::vector<std::string> after(calls.begin() + static_cast<long>(put), calls.end());
    EXPECT_LT(FirstCall(after, "tuner.put_Channel(7"), after.size());
    EXPECT_EQ(fake.Calls("xbar.Route").back(), "xbar.Route(1, 3)");
    EXPECT_EQ(e.Source(), 1);
    EXPECT_EQ(e.Channel(), 7);

    // A tuner that refuses the region: the picture goes on, no box (the log says why).
    fake.Script("tuner.put_CountryCode", E_INVALIDARG);
    tvoptions::WriteRegion("DE");
    EXPECT_TRUE(e.ApplyRegion());
    EXPECT_TRUE(e.Previewing());
    EXPECT_TRUE(boxes.empty());
}

} // namespace
