// The crossbar router over fake crossbars: route order, related pins, chains of crossbars,
// indices out of range and connector names.

#include "tests/support/media/FakeDeviceSet.h"
#include "tuner/engine/CrossbarRouter.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace {

using Pin = FakeFilter::CrossbarPin;

// Each test builds its graph in `fake` and makes the router from a capture input pin, following
// its connection to the crossbars upstream.
class Router : public ::testing::Test {
protected:
    // A crossbar filter with the given inputs and outputs (pins "in<i>", "out<i>").
    FakeFilter& AddCrossbar(const std::string& name, std::vector<Pin> inputs,
                            std::vector<Pin> outputs) {
        // The filter offers IID_IAMCrossbar, and crossbarInputs/crossbarOutputs give each pin's
        // related index and connector type; a related value of -1 means the pin has no related
        // pin.
        FakeFilter& xbar = fake.AddFilter(name);
        xbar.Offer(IID_IAMCrossbar);
        for (std::size_t i = 0; i < inputs.size(); ++i)
            xbar.AddPin("in" + std::to_string(i), PINDIR_INPUT);
        for (std::size_t i = 0; i < outputs.size(); ++i)
            xbar.AddPin("out" + std::to_string(i), PINDIR_OUTPUT);
        // The pins are added first, so "in<i>" and "out<i>" line up with entries i of the two
        // vectors.
        xbar.crossbarInputs = std::move(inputs);
        xbar.crossbarOutputs = std::move(outputs);
        return xbar;
    }
    FakePin& CaptureInput() {
        FakeFilter& vcap = fake.AddVideoDevice("vcap");
        return vcap.AddPin("VideoIn", PINDIR_INPUT, &PIN_CATEGORY_ANALOGVIDEOIN);
    }
    // Reads every route's input name into a 64-byte buffer; EXPECT_EQ lets the loop go on past a
    // failing index.
    std::vector<std::string> Names(const CCrossbarRouter& router) {
        LONG count = 0;
        router.RouteCount(&count);
        std::vector<std::string> names;
        for (LONG i = 0; i < count; ++i) {
            char name[64] = {};
            EXPECT_EQ(router.RouteInputName(i, name, sizeof name), S_OK);
            names.push_back(name);
        }
        return names;
    }

    FakeDeviceSet fake;
};

// Inputs: S-video, tuner, composite, tuner audio, line audio; outputs: video and audio decoder.
const std::vector<Pin> kCardInputs = {{4, PhysConn_Video_SVideo},
                                      {3, PhysConn_Video_Tuner},
                                      {4, PhysConn_Video_Composite},
                                      {1, PhysConn_Audio_Tuner},
                                      {2, PhysConn_Audio_Line}};
// Inputs 0 and 2 are related to input 4 and input 1 to input 3, while the two outputs are related
// to each other.
const std::vector<Pin> kCardOutputs = {{1, PhysConn_Video_VideoDecoder},
                                       {0, PhysConn_Audio_AudioDecoder}};

TEST_F(Router, OneCrossbarGivesItsVideoInputsInPinOrder) {
    FakePin& start = CaptureInput();
    FakeFilter& xbar = AddCrossbar("xbar", kCardInputs, kCardOutputs);
    // Output 0 feeds the capture pin, so video routes end at output 0 and audio follows on related
    // output 1.
    xbar.Pin("out0").ConnectTo(start);
    CCrossbarRouter router(&start);

    // Only the video inputs are listed, so route 1 is input 1, the tuner.
    EXPECT_EQ(Names(router),
              (std::vector<std::string>{"Video SVideo", "Video Tuner", "Video Composite"}));
    LONG type = 0;
    EXPECT_EQ(router.RouteInputType(1, &type), S_OK);
    EXPECT_EQ(type, PhysConn_Video_Tuner);

    // The tuner's sound follows its picture through the related pins.
    fake.ClearCalls();
    // Route(0, 1) switches the picture; Route(1, 3) takes output 0's related output 1 and input
    // 1's related input 3.
    EXPECT_EQ(router.SelectRoute(1), S_OK);
    EXPECT_EQ(fake.Calls("xbar.Route"),
              (std::vector<std::string>{"xbar.Route(0, 1)", "xbar.Route(1, 3)"}));
}

TEST_F(Router, UnrelatedInputOrOutputSwitchesVideoOnly) {
    // Each pass uses its own device set and clears exactly one related index, the input's or the
    // output's; either gap leaves only the video route.
    for (bool inputUnrelated : {true, false}) {
        FakeDeviceSet local;
        FakeFilter& vcap = local.AddVideoDevice("vcap");
        FakePin& start = vcap.AddPin("VideoIn", PINDIR_INPUT, &PIN_CATEGORY_ANALOGVIDEOIN);
        FakeFilter& xbar = local.AddFilter("xbar");
        xbar.Offer(IID_IAMCrossbar);
        for (int i = 0; i < 5; ++i)
            xbar.AddPin("in" + std::to_string(i), PINDIR_INPUT);
        xbar.AddPin("out0", PINDIR_OUTPUT).ConnectTo(start);
        xbar.AddPin("out1", PINDIR_OUTPUT);
        xbar.crossbarInputs = kCardInputs;
        xbar.crossbarOutputs = kCardOutputs;
        if (inputUnrelated)
            xbar.crossbarInputs[1].related = -1;
        else
            xbar.crossbarOutputs[0].related = -1;
        CCrossbarRouter router(&start);
        // Calls are cleared after construction, so only SelectRoute's switching is counted.
        local.ClearCalls();
        router.SelectRoute(1);
        EXPECT_EQ(local.Calls("xbar.Route"), std::vector<std::string>{"xbar.Route(0, 1)"});
    }
}

TEST_F(Router, TwoCrossbarsGiveTwoHopRoutesSwitchedUpstreamFirst) {
    FakePin& start = CaptureInput();
    // Near the capture filter: composite, and a video line from the upstream crossbar.
    FakeFilter& nearXbar =
        AddCrossbar("near", {{-1, PhysConn_Video_Composite}, {-1, PhysConn_Video_AUX}},
                    {{-1, PhysConn_Video_VideoDecoder}});
    // The near crossbar's input 1 is fed by the far one, so it is never a route of its own but
    // expands into the far crossbar's inputs in its place.
    nearXbar.Pin("out0").ConnectTo(start);
    FakeFilter& farXbar =
        AddCrossbar("far", {{-1, PhysConn_Video_Tuner}, {-1, PhysConn_Video_SVideo}},
                    {{-1, PhysConn_Video_AUX}});
    farXbar.Pin("out0").ConnectTo(nearXbar.Pin("in1"));
    CCrossbarRouter router(&start);

    EXPECT_EQ(Names(router),
              (std::vector<std::string>{"Video Composite", "Video Tuner", "Video SVideo"}));
    fake.ClearCalls();
    // Route 2 is the far S-video input, reached as far input 1 into near input 1.
    EXPECT_EQ(router.SelectRoute(2), S_OK);
    std::vector<std::string> routes;
    // The calls of both crossbars are gathered in order to check that the far one switches before
    // the near one; with related -1 everywhere, no audio routes appear.
    for (const std::string& line : fake.Calls())
        if (line.find(".Route(") != std::string::npos)
            routes.push_back(line);
    EXPECT_EQ(routes, (std::vector<std::string>{"far.Route(0, 1)", "near.Route(0, 1)"}));
}

TEST_F(Router, IndexEqualToCountAndUnconnectedStartFail) {
    FakePin& start = CaptureInput();
    AddCrossbar("xbar", kCardInputs, kCardOutputs).Pin("out0").ConnectTo(start);
    CCrossbarRouter router(&start);
    LONG count = 0, type = 0;
    char name[16];
    router.RouteCount(&count);
    // The count of 3 is used below as the first index past the end.
    ASSERT_EQ(count, 3);
    fake.ClearCalls();
    EXPECT_EQ(router.SelectRoute(count), E_FAIL);
    EXPECT_EQ(router.SelectRoute(-1), E_FAIL);
    EXPECT_EQ(router.RouteInputType(count, &type), E_FAIL);
    EXPECT_EQ(router.RouteInputName(count, name, sizeof name), E_FAIL);
    // A null name buffer fails even for a valid index.
    EXPECT_EQ(router.RouteInputName(0, nullptr, 16), E_FAIL);
    // No failing call reaches the crossbar.
    EXPECT_TRUE(fake.Calls("xbar.Route").empty());

    FakeDeviceSet other;
    FakePin& lonely =
        other.AddVideoDevice("v").AddPin("VideoIn", PINDIR_INPUT, &PIN_CATEGORY_ANALOGVIDEOIN);
    // Its start pin is unconnected, so RouteCount still succeeds but with no routes, and any
    // selection fails.
    CCrossbarRouter empty(&lonely);
    EXPECT_EQ(empty.RouteCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(empty.SelectRoute(0), E_FAIL);
}

TEST_F(Router, RoutesGiveBackTheirCrossbarReferences) {
    FakePin& start = CaptureInput();
    AddCrossbar("xbar", kCardInputs, kCardOutputs).Pin("out0").ConnectTo(start);
    {
        CCrossbarRouter router(&start);
        // Each of the three routes has one hop, and each hop keeps a reference to the crossbar
        // until the router is destroyed.
        EXPECT_EQ(fake.RefsHeldByOthers("xbar"), 3u); // one per stored hop
    }
    EXPECT_EQ(fake.RefsHeldByOthers("xbar"), 0u);
}

TEST(ConnectorNames, TableBufferSizeAndUnknownTypes) {
    struct Row {
        LONG type;
        LONG size;
        const char* name;
    };
    // A size of 6 leaves room for five characters and the terminator, so "Video Tuner" is cut to
    // "Video", and a size of 1 gives "". Types with no name, such as 14, 15, 0 and 0x100A, still
    // return S_OK with "Unknown".
    const Row rows[] = {
        {PhysConn_Video_Tuner, 6, "Video"},
        {PhysConn_Video_Tuner, 64, "Video Tuner"},
        {12, 64, "Video Decoder"},
        {13, 64, "Video Encoder"},
        {14, 64, "Unknown"},
        {15, 64, "Unknown"},
        {0, 64, "Unknown"},
        {0x1009, 64, "Audio Decoder"},
        {0x1001, 64, "Audio Line"},
        {0x100A, 64, "Unknown"},
        {PhysConn_Video_Composite, 1, ""},
    };
    for (const Row& row : rows) {
        char buffer[64];
        // Filling the buffer with 'x' makes a missing terminator show up in EXPECT_STREQ.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(CCrossbarRouter::ConnectorTypeName(buffer, row.size, row.type), S_OK);
        EXPECT_STREQ(buffer, row.name) << row.type << " size " << row.size;
    }
    char none[1];
    // A buffer size of 0 leaves no room even for the terminator, so the call fails.
    EXPECT_EQ(CCrossbarRouter::ConnectorTypeName(none, 0, 1), E_FAIL);
}

} // namespace
