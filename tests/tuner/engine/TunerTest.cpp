// Input selection, tuning and picture adjustments on the fake driver.

#include "tests/tuner/engine/EngineFixture.h"

#include "tuner/engine/ProcAmpScaling.h"

#include <string>
#include <vector>

namespace {

TEST_F(EngineFixture, StartSelectsTheTunerRoute) {
    fake.AddStandardCard();
    TestEngine& e = MakeEngine();
    fake.Filter("xbar").routedTo.clear();
    e.Start();
    EXPECT_TRUE(e.Previewing());
    EXPECT_EQ(e.m_inputCount, 3);
    // Route 1 starts at the tuner input (1); its audio companion (3) follows to output 1.
    EXPECT_EQ(fake.Calls("xbar.Route"),
              (std::vector<std::string>{"xbar.Route(0, 1)", "xbar.Route(1, 3)"}));
}

TEST_F(EngineFixture, SetSourceRoutesCrossbarPinThenRouterRoute) {
    struct Row {
        int source;
        std::vector<std::string> routes;
    };
    // Direct switch of output 0, then the router's route (S-video: pin 0 but route 3, which a
    // three-route card does not have).
    const Row rows[] = {
        {0, {"xbar.Route(0, 1)", "xbar.Route(0, 1)", "xbar.Route(1, 3)"}},
        {1, {"xbar.Route(0, 1)", "xbar.Route(0, 1)", "xbar.Route(1, 3)"}},
        {2, {"xbar.Route(0, 2)", "xbar.Route(0, 2)", "xbar.Route(1, 4)"}},
        {3, {"xbar.Route(0, 0)"}},
    };
    fake.AddStandardCard();
    TestEngine& e = MakeEngine();
    e.Start();
    for (const Row& row : rows) {
        fake.ClearCalls();
        EXPECT_TRUE(e.SetSource(row.source));
        EXPECT_EQ(e.Source(), row.source);
        EXPECT_EQ(fake.Calls("xbar.Route"), row.routes) << row.source;
    }
    EXPECT_TRUE(boxes.empty());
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

TEST(ProcAmpScaling, TableRowByRow) {
    struct Row {
        long min, max;
        bool saturation;
        int set;
        long device;
        int readBack;
    };
    const Row rows[] = {
        {0, 255, false, 127, 127, 128},
        {0, 255, false, 255, 255, 0},
        {0, 10000, false, 0, 0, 1},
        {0, 10000, false, 127, 4961, 127},
        {0, 10000, false, 255, 9961, 255},
        {0, 10000, true, 127, 4960, 127},
        {-180, 180, false, 127, 179, 127},
        {-180, 180, true, 255, 358, 254},
        {-10000, 10000, false, 127, 9922, 127},
        {0, 10000, false, 300, 1718, 44},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(procamp::DeviceValue(r.set, r.min, r.max, r.saturation), r.device)
            << r.min << ".." << r.max << " set " << r.set;
        EXPECT_EQ(procamp::AdjustmentValue(r.device, r.min, r.max), r.readBack)
            << r.min << ".." << r.max << " device " << r.device;
    }
    EXPECT_EQ(procamp::AdjustmentValue(-50, -180, 180), 222); // two's-complement truncation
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
              (std::vector<std::string>{"vcap.Set(0, 4961, 2)", "vcap.Set(1, 9961, 2)",
                                        "vcap.Set(2, 179, 2)", "vcap.Set(3, 4960, 2)"}));
    EXPECT_EQ(e.GetBrightness(), 127);
    EXPECT_EQ(e.GetContrast(), 255);
    EXPECT_EQ(e.GetHue(), 127);
    EXPECT_EQ(e.GetSaturation(), 127);
    vcap.values[VideoProcAmp_Hue] = -50;
    EXPECT_EQ(e.GetHue(), 222);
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
