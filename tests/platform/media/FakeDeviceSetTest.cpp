// The fake device set: what the engine's tests rely on (recorded calls, scripted statuses,
// the builder's searches over the fake topology, references given back).

#include "tests/support/media/FakeDeviceSet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// The objects a test keeps after BuildUpstream. Their ComPtrs hold the only references that
// outlive it.
struct Graph {
    ComPtr<ICaptureGraphBuilder> builder;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IBaseFilter> vcap;
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. devEnum, monikers and moniker are released on return.
Graph BuildUpstream(FakeDeviceSet& fake) {
    DeviceSet set = fake.Set();
    Graph g;
    EXPECT_EQ(set.CoCreateInstance(CLSID_CaptureGraphBuilder, nullptr, CLSCTX_INPROC,
                                   IID_ICaptureGraphBuilder, g.builder.PutVoid()),
              S_OK);
    EXPECT_EQ(set.CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder,
                                   g.graph.PutVoid()),
              S_OK);
    ComPtr<ICreateDevEnum> devEnum;
    EXPECT_EQ(set.CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC,
                                   IID_ICreateDevEnum, devEnum.PutVoid()),
              S_OK);
    ComPtr<IEnumMoniker> monikers;
    EXPECT_EQ(devEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.Put(), 0),
              S_OK);
    ComPtr<IMoniker> moniker;
    ULONG fetched = 0;
    // fetched is not checked; a missing moniker shows as a null moniker on the next line.
    EXPECT_EQ(monikers->Next(1, moniker.Put(), &fetched), S_OK);
    EXPECT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, g.vcap.PutVoid()), S_OK);
    EXPECT_EQ(g.builder->SetFiltergraph(g.graph.Get()), S_OK);
    EXPECT_EQ(g.graph->AddFilter(g.vcap.Get(), nullptr), S_OK);
    return g;
}

// The recorded names follow BuildUpstream's call order one for one, each prefixed with the object
// the fake calls it by.
TEST(FakeDeviceSet, RecordsEveryCallInOrder) {
    FakeDeviceSet fake;
    fake.AddStandardCard();
    Graph g = BuildUpstream(fake);
    EXPECT_EQ(fake.Calls(),
              (Lines{"CoCreateInstance(CaptureGraphBuilder)", "CoCreateInstance(FilterGraph)",
                     "CoCreateInstance(SystemDeviceEnum)",
                     "devenum.CreateClassEnumerator(VideoInputDevice)", "videoenum.Next(1)",
                     "vcap.moniker.BindToObject(IBaseFilter)", "builder.SetFiltergraph(graph)",
                     "graph.AddFilter(vcap)"}));
}

// The crossbar and tuner are reached from the capture filter by category search. IVideoWindow is
// absent until a renderer exists, and the failed search leaves the out pointer null.
TEST(FakeDeviceSet, BuilderFindsDeviceInterfacesAroundTheCaptureFilter) {
    FakeDeviceSet fake;
    fake.AddStandardCard();
    Graph g = BuildUpstream(fake);
    ComPtr<IAMCrossbar> xbar;
    EXPECT_EQ(g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, g.vcap.Get(), IID_IAMCrossbar,
                                       xbar.PutVoid()),
              S_OK);
    ComPtr<IAMTVTuner> tuner;
    EXPECT_EQ(g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, g.vcap.Get(), IID_IAMTVTuner,
                                       tuner.PutVoid()),
              S_OK);
    ComPtr<IAMStreamConfig> config;
    EXPECT_EQ(g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, g.vcap.Get(), IID_IAMStreamConfig,
                                       config.PutVoid()),
              S_OK);
    ComPtr<IVideoWindow> none;
    EXPECT_EQ(g.builder->FindInterface(&PIN_CATEGORY_PREVIEW, g.vcap.Get(), IID_IVideoWindow,
                                       none.PutVoid()),
              E_NOINTERFACE);
    EXPECT_FALSE(none);

    // Preview rendered: the renderer is found downstream of the preview pin.
    EXPECT_EQ(g.builder->RenderStream(&PIN_CATEGORY_PREVIEW, g.vcap.Get(), nullptr, nullptr), S_OK);
    ComPtr<IVideoWindow> window;
    EXPECT_EQ(g.builder->FindInterface(&PIN_CATEGORY_PREVIEW, g.vcap.Get(), IID_IVideoWindow,
                                       window.PutVoid()),
              S_OK);
    // The crossbar and tuner found above are not in the graph's filter list.
    EXPECT_EQ(fake.FiltersInGraph(), (Lines{"vcap", "renderer"}));
    EXPECT_EQ(xbar->Route(0, 1), S_OK);
    EXPECT_EQ(xbar->Route(0, 3), E_INVALIDARG); // audio input to the video output
    // routedTo holds the last accepted route; the rejected Route(0, 3) left output 0 on input 1.
    EXPECT_EQ(fake.Filter("xbar").routedTo.at(0), 1);
}

// The filter has only a capture pin, so preview rendering returns the success code
// VFW_S_NOPREVIEWPIN and splits the capture stream with a tee.
TEST(FakeDeviceSet, PreviewWithoutPreviewPinGoesThroughATee) {
    FakeDeviceSet fake;
    FakeFilter& vcap = fake.AddVideoDevice("vcap");
    vcap.AddPin("capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE);
    Graph g = BuildUpstream(fake);
    ComPtr<IBaseFilter> mux;
    ComPtr<IFileSinkFilter> sink;
    const std::u16string file = u"/tmp/x.avi";
    // SetOutputFileName gives back the AVI mux, which then becomes the capture stream's
    // destination.
    ASSERT_EQ(g.builder->SetOutputFileName(&MEDIASUBTYPE_Avi, file.c_str(), mux.Put(), sink.Put()),
              S_OK);
    EXPECT_EQ(g.builder->RenderStream(&PIN_CATEGORY_CAPTURE, g.vcap.Get(), nullptr, mux.Get()),
              S_OK);
    EXPECT_EQ(g.builder->RenderStream(&PIN_CATEGORY_PREVIEW, g.vcap.Get(), nullptr, nullptr),
              VFW_S_NOPREVIEWPIN);
    // The capture pin now feeds a tee, whose one output goes on to the mux and whose other
    // feeds the new renderer.
    const Lines filters = fake.FiltersInGraph();
    ASSERT_NE(std::find(filters.begin(), filters.end(), "tee"), filters.end())
        << testing::PrintToString(filters);
    FakeFilter& tee = fake.Filter("tee");
    // The only pin added to vcap is the capture pin; its partner must now be the tee's input.
    FakePin* teeInput = vcap.Pins().front()->Partner();
    ASSERT_NE(teeInput, nullptr);
    EXPECT_EQ(teeInput->Name(), "tee.Input");
    int feedsMux = 0, feedsRenderer = 0;
    for (FakePin* out : tee.Pins()) {
        if (out->Direction() != PINDIR_OUTPUT || out->Partner() == nullptr)
            continue;
        const std::string owner = out->Partner()->Filter()->Name();
        // rfind with position 0 is a prefix test, so any filter whose name starts with "renderer"
        // counts as a renderer. Each connected tee output adds to exactly one of the two counters.
        feedsMux += owner.rfind("renderer", 0) != 0;
        feedsRenderer += owner.rfind("renderer", 0) == 0;
    }
    EXPECT_EQ(feedsMux, 1);
    EXPECT_EQ(feedsRenderer, 1);
    ComPtr<IVideoWindow> window;
    // The renderer now hangs off the capture pin through the tee, so it is found under the capture
    // category.
    EXPECT_EQ(g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, g.vcap.Get(), IID_IVideoWindow,
                                       window.PutVoid()),
              S_OK);
    ComPtr<IConfigAviMux> config;
    EXPECT_EQ(mux.As(config), S_OK);
}

// Both RenderStream scripts match a preview call; the longer prefix wins, so preview gets
// VFW_S_NOPREVIEWPIN and capture falls back to E_FAIL.
TEST(FakeDeviceSet, ScriptedStatusesWinByLongestPrefixAndDenyInterfaces) {
    FakeDeviceSet fake;
    fake.AddStandardCard();
    fake.Script("builder.RenderStream(", E_FAIL);
    fake.Script("builder.RenderStream(PREVIEW", VFW_S_NOPREVIEWPIN);
    fake.Script("graph.QueryInterface(IMediaControl)", E_NOINTERFACE);
    // BuildUpstream enumerates only video devices, so this script never fires and must not disturb
    // the recorded run.
    fake.Script("devenum.CreateClassEnumerator(AudioInputDevice)", S_FALSE);
    Graph g = BuildUpstream(fake);
    EXPECT_EQ(g.builder->RenderStream(&PIN_CATEGORY_PREVIEW, g.vcap.Get(), nullptr, nullptr),
              VFW_S_NOPREVIEWPIN);
    EXPECT_EQ(g.builder->RenderStream(&PIN_CATEGORY_CAPTURE, g.vcap.Get(), nullptr, nullptr),
              E_FAIL);
    ComPtr<IMediaControl> control;
    // A scripted QueryInterface status denies the interface even though the fake graph has it.
    EXPECT_EQ(g.graph.As(control), E_NOINTERFACE);
    EXPECT_EQ(fake.FiltersInGraph(), (Lines{"vcap"})); // scripted calls did nothing
}

TEST(FakeDeviceSet, CountsReferencesHeldByTheCodeUnderTest) {
    FakeDeviceSet fake;
    fake.AddStandardCard();
    {
        Graph g = BuildUpstream(fake);
        EXPECT_EQ(fake.RefsHeldByOthers("vcap"), 1u); // ours; the fake graph holds none
        // The one builder reference is g.builder.
        EXPECT_EQ(fake.RefsHeldByOthers("builder"), 1u);
    }
    // Once g's ComPtrs are released nothing is held, because BuildUpstream's enumerators and
    // moniker were released when it returned.
    EXPECT_EQ(fake.RefsHeldByOthers("vcap"), 0u);
    EXPECT_EQ(fake.RefsHeldByOthers("graph"), 0u);
    EXPECT_EQ(fake.RefsHeldByOthers("builder"), 0u);
}

} // namespace

// The enumerators, the fakes' and the media layer's alike (one template): Next gives what is
// left and says S_FALSE when it gave fewer than asked; Skip says S_FALSE when the end came
// before it had skipped them all, S_OK when it reached the end exactly; Reset starts again.
TEST(FakeDeviceSet, EnumeratorsCountAndSkipAsComDoes) {
    FakeDeviceSet fake;
    fake.AddStandardCard();
    Graph g = BuildUpstream(fake);
    ComPtr<IEnumPins> pins;
    ASSERT_EQ(g.vcap->EnumPins(pins.Put()), S_OK);
    std::vector<ComPtr<IPin>> all;
    for (ComPtr<IPin> pin; pins->Next(1, pin.Put(), nullptr) == S_OK;)
        all.push_back(pin);
    const ULONG count = static_cast<ULONG>(all.size());
    // At least two pins are needed so that Skip(count - 1) lands on a pin other than the first.
    ASSERT_GE(count, 2u);

    EXPECT_EQ(pins->Reset(), S_OK);
    // With count = 3, Skip(2) stops on the last pin and returns S_OK. Next(3) then gives one pin
    // and returns S_FALSE; fetched starts at 9 to show that it is overwritten.
    EXPECT_EQ(pins->Skip(count - 1), S_OK);
    IPin* out[3] = {};
    ULONG fetched = 9;
    EXPECT_EQ(pins->Next(3, out, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(out[0], all.back().Get());
    // Next fills a raw array, so its reference is released by hand.
    out[0]->Release();
    EXPECT_EQ(pins->Skip(1), S_FALSE);

    EXPECT_EQ(pins->Reset(), S_OK);
    // Skipping exactly count pins reaches the end without running past it, so Skip returns S_OK
    // and the following Next fetches nothing.
    EXPECT_EQ(pins->Skip(count), S_OK);
    EXPECT_EQ(pins->Next(1, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);

    ComPtr<IEnumFilters> filters;
    ASSERT_EQ(g.graph->EnumFilters(filters.Put()), S_OK);
    // After BuildUpstream the graph holds only vcap, so the first Skip(1) reaches the end and the
    // second runs past it.
    EXPECT_EQ(filters->Skip(1), S_OK);
    EXPECT_EQ(filters->Skip(1), S_FALSE);
}
