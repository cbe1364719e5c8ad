// Building and releasing the upstream graph on the fake driver: every failure row with its
// text, status and what is left afterwards.

#include "tests/tuner/engine/EngineFixture.h"

namespace {

// One case for the parameterised test: when scriptPrefix is set, the fake driver answers the call
// whose description starts with it with status; the two indices pick devices on the standard card;
// result is what BuildGraph must return and message is the one box text expected.
struct BuildRow {
    const char* name;
    const char* scriptPrefix; // nullptr: nothing scripted
    HRESULT status;
    int videoDevice;
    int audioDevice;
    bool result;
    const char* message; // nullptr: no box
    bool graphKept;      // video filter and graph still held afterwards
    bool audioOn;        // m_captureAudio afterwards
};

// Rows with result true may still show a box: a missing stream configuration is reported but the
// graph is kept, and an audio device index past the last keeps the graph while turning audio
// capture off.
const BuildRow kRows[] = {
    {"no builder", "CoCreateInstance(CaptureGraphBuilder", E_FAIL, 0, 0, false,
     "그래프빌더를 초기화할 수 없음", false, true},
    {"no device enumerator", "CoCreateInstance(SystemDeviceEnum", E_FAIL, 0, 0, false, nullptr,
     false, true},
    {"video device beyond the last", nullptr, S_OK, 1, 0, false,
     "에러 1: 비디오 필터생성 할 수 없음.", false, true},
    {"video device not bound", "vcap.moniker.BindToObject", E_FAIL, 0, 0, false,
     "에러 80004005: 비디오 필터생성 할 수 없음.", false, true},
    {"no filter graph", "CoCreateInstance(FilterGraph", E_OUTOFMEMORY, 0, 0, false,
     "필터그래프 생성 할 수 없음.", false, true},
    {"graph refused by builder", "builder.SetFiltergraph", E_FAIL, 0, 0, false,
     "빌더로 그래프를 전달 할 수 없음", false, true},
    {"video filter not added", "graph.AddFilter(vcap", E_UNEXPECTED, 0, 0, false,
     "에러 8000ffff: 비디오 캡처필터를 필터그래프로 추가할 수 없음", false, true},
    {"no video stream config", "builder.FindInterface(CAPTURE, vcap, IAMStreamConfig",
     E_NOINTERFACE, 0, 0, true, "에러 80004002: 비디오 캡처를 찾을 수 없음 :IAMStreamConfig", true,
     true},
    {"audio device beyond the last", nullptr, S_OK, 0, 5, true, "오디오 캡처필터를 생성할 수 없음.",
     true, false},
    {"audio filter not added", "graph.AddFilter(acap", E_FAIL, 0, 0, false,
     "에러 80004005: 오디오캡처를 필터그래프로 추가 할 수없음.", false, true},
    {"no audio stream config", "builder.FindInterface(CAPTURE, acap, IAMStreamConfig",
     E_NOINTERFACE, 0, 0, true, "오디오 캡처장치를 찾을 수 없음:IAMStreamConfig", true, true},
    {"everything there", nullptr, S_OK, 0, 0, true, nullptr, true, true},
};

// Each row runs on a fresh EngineFixture, so fake, boxes and engine never carry over between rows.
class BuildGraphRows : public EngineFixture, public ::testing::WithParamInterface<BuildRow> {};

TEST_P(BuildGraphRows, MessageStatusAndWhatIsKept) {
    const BuildRow& row = GetParam();
    fake.AddStandardCard();
    // Rows without a prefix run the fake card unchanged, so their failures come only from the
    // device indices.
    if (row.scriptPrefix != nullptr)
        fake.Script(row.scriptPrefix, row.status);
    TestEngine& e = MakeEngine();
    e.SetVideoDevice(row.videoDevice);
    e.SetAudioDevice(row.audioDevice);

    EXPECT_EQ(e.BuildGraph(), row.result);

    // The streamed Texts().front() is evaluated only when the expectation fails, and then at least
    // one box exists, so it never reads an empty list.
    if (row.message == nullptr)
        EXPECT_TRUE(boxes.empty()) << Texts().front();
    else
        EXPECT_EQ(Texts(), std::vector<std::string>{row.message});
    // Whether the graph is kept is checked three ways: the engine's two pointers and the
    // references the fake sees held on the video filter.
    EXPECT_EQ(e.Upstream().VideoCapture() != nullptr, row.graphKept);
    EXPECT_EQ(e.Upstream().Graph() != nullptr, row.graphKept);
    EXPECT_EQ(fake.RefsHeldByOthers("vcap") > 0, row.graphKept);
    EXPECT_EQ(e.CaptureAudio(), row.audioOn);
}

// gtest test names may hold only letters, digits and underscores, so spaces become underscores:
// "no builder" runs as Rows/BuildGraphRows.MessageStatusAndWhatIsKept/no_builder.
INSTANTIATE_TEST_SUITE_P(Rows, BuildGraphRows, ::testing::ValuesIn(kRows), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
});

TEST_F(EngineFixture, MissingBuilderReleasesNothingAndMissingEnumeratorKeepsBuilder) {
    fake.AddStandardCard();
    fake.Script("CoCreateInstance(SystemDeviceEnum", E_FAIL);
    TestEngine& e = MakeEngine();
    EXPECT_FALSE(e.BuildGraph());
    // A failed enumerator leaves the builder in place, held by exactly one outside reference.
    EXPECT_NE(e.Upstream().Builder(), nullptr);
    EXPECT_EQ(fake.RefsHeldByOthers("builder"), 1u);
}

// The fake's objects, except that the second device enumerator cannot be created.
class SecondEnumeratorFails : public DeviceSetBackend {
public:
    explicit SecondEnumeratorFails(DeviceSet inner) : m_inner(std::move(inner)) {}
    // Only the second creation of a system device enumerator fails; the first and every other
    // class are forwarded to the wrapped fake backend.
    HRESULT CreateInstance(REFCLSID clsid, REFIID riid, void** ppv) override {
        if (clsid == CLSID_SystemDeviceEnum && ++m_enumerators == 2)
            return REGDB_E_CLASSNOTREG;
        return m_inner.Backend()->CreateInstance(clsid, riid, ppv);
    }

private:
    DeviceSet m_inner;
    int m_enumerators = 0;
};

TEST_F(EngineFixture, NoDeviceEnumeratorForTheAudioDevicesReleasesTheGraphSilently) {
    fake.AddStandardCard();
    // Built directly rather than through MakeEngine so the engine uses the wrapping backend
    // instead of the fake's own.
    engine = std::make_unique<TestEngine>(
        WindowlessHost(), DeviceSet(std::make_shared<SecondEnumeratorFails>(fake.Set())));
    engine->SetCaptureAudio(true);
    EXPECT_FALSE(engine->BuildGraph());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(engine->Upstream().VideoCapture(), nullptr);
    EXPECT_EQ(fake.RefsHeldByOthers("vcap"), 0u);
}

// With only an audio device on the fake, the test expects every call that needs the video filter
// to return false or zero and no box to appear.
TEST_F(EngineFixture, NoVideoDeviceAtAllIsSilentAndEveryDeviceOperationFailsHarmlessly) {
    fake.AddAudioDevice("acap");
    TestEngine& e = MakeEngine();
    EXPECT_FALSE(e.BuildGraph());
    EXPECT_FALSE(e.BuildPreviewGraph());
    EXPECT_FALSE(e.StartPreview());
    EXPECT_FALSE(e.BuildCaptureGraph());
    EXPECT_FALSE(e.Tune(11));
    EXPECT_FALSE(e.SetSource(2)); // a builder exists, the capture filter does not
    // The source number is stored even though routing it failed.
    EXPECT_EQ(e.Source(), 2);
    EXPECT_FALSE(e.SetBrightness(127));
    EXPECT_EQ(e.GetHue(), 0);
    e.Restart();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EngineFixture, NonVideoCapturePinUsesNoAudioDevice) {
    FakeFilter& vcap = fake.AddStandardCard();
    // The capture pin's major type is not video, so the engine must skip audio altogether, down to
    // never creating the second enumerator.
    vcap.Pin("capture").majorType = MEDIATYPE_Interleaved;
    TestEngine& e = MakeEngine();
    EXPECT_TRUE(e.BuildGraph());
    EXPECT_EQ(e.Upstream().AudioCapture(), nullptr);
    EXPECT_FALSE(e.CaptureAudio());
    EXPECT_TRUE(fake.Calls("devenum2").empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EngineFixture, NoAudioDeviceGivesVideoOnlyWithoutMessage) {
    FakeFilter& vcap = fake.AddVideoDevice("vcap");
    vcap.AddPin("capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE).Offer(IID_IAMStreamConfig);
    TestEngine& e = MakeEngine();
    EXPECT_TRUE(e.BuildGraph());
    EXPECT_FALSE(e.CaptureAudio());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(e.Upstream().Crossbar(), nullptr); // no analogue video input pin: no router
    EXPECT_TRUE(e.BuildPreviewGraph());
}

TEST_F(EngineFixture, RouterIsBuiltOnTheFirstAnalogueVideoInputOnly) {
    FakeFilter& vcap = fake.AddStandardCard();
    // A second analogue input fed by a one-input crossbar: had it been used, one route.
    FakePin& second = vcap.AddPin("VideoIn2", PINDIR_INPUT, &PIN_CATEGORY_ANALOGVIDEOIN);
    FakeFilter& other = fake.AddFilter("xbar2");
    other.Offer(IID_IAMCrossbar);
    other.AddPin("in0", PINDIR_INPUT);
    other.AddPin("out0", PINDIR_OUTPUT).ConnectTo(second);
    other.crossbarInputs = {{-1, PhysConn_Video_Composite}};
    other.crossbarOutputs = {{-1, PhysConn_Video_VideoDecoder}};
    TestEngine& e = MakeEngine();
    ASSERT_TRUE(e.BuildGraph());
    ASSERT_NE(e.Upstream().Crossbar(), nullptr);
    EXPECT_EQ(e.Upstream().InputCount(), 3); // the standard card's S-video, tuner and composite
}

TEST_F(EngineFixture, FreeGraphGivesBackEveryReference) {
    fake.AddStandardCard();
    TestEngine& e = MakeEngine();
    ASSERT_TRUE(e.BuildGraph());
    // The crossbar is confirmed held first, so the zero counts after FreeGraph show a release
    // rather than a reference never taken.
    EXPECT_GT(fake.RefsHeldByOthers("xbar"), 0u);
    e.FreeGraph();
    for (const char* name : {"builder", "graph", "vcap", "acap", "xbar", "tuner"})
        EXPECT_EQ(fake.RefsHeldByOthers(name), 0u) << name;
}

TEST_F(EngineFixture, ShowErrorPrintsLowerCaseHexWithoutLeadingZeros) {
    TestEngine& e = MakeEngine();
    // E_FAIL is 0x80004005 and prints as "80004005"; 0x0004027E prints as "4027e", lower case with
    // no padding.
    EXPECT_EQ(e.ShowError("에러 %x: a", E_FAIL), 0);
    e.ShowError("%x|%x", 0x0004027E, 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"에러 80004005: a", "4027e|1"}));
    // The box type's high nibble carries the icon and the low nibble the buttons.
    EXPECT_EQ(boxes[0].type & 0xF0, MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].type & 0x0F, MB_OK);
}

} // namespace
