// Preview and capture on the fake driver: the state machine, the capture build's failure
// rows, running and stopping, the time limit and the report.

#include "tests/tuner/engine/EngineFixture.h"

#include "common/RecordingOptions.h"
#include "tests/support/TempConfig.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

class Streams : public EngineFixture {
protected:
    // Adds the standard fake card, builds and starts the engine (which, as the first test shows,
    // leaves it previewing), then sets a default capture file; the overlong-path test relies on
    // that name surviving a refused start.
    TestEngine& Started() {
        fake.AddStandardCard();
        TestEngine& e = MakeEngine();
        e.Start();
        e.SetCaptureFile("/tmp/vondra-engine-test.avi");
        return e;
    }
    // Compares whole recorded call lines, not prefixes, so the arguments must match exactly as the
    // fake prints them.
    bool Has(const std::string& line) {
        const auto calls = fake.Calls();
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }
    enum class State { Nothing, PreviewBuilt, Previewing, CaptureBuilt, Capturing };
    // Checks the invariants first, then returns the most advanced state that holds. The checks
    // must run from Capturing down: a capturing engine also has its capture graph built, so
    // testing CaptureBuilt first would report it as only built.
    State StateOf(const TestEngine& e) {
        // The invariants hold in every state.
        EXPECT_FALSE(e.PreviewGraphBuilt() && e.CaptureGraphBuilt());
        EXPECT_FALSE(e.Capturing() && e.Previewing());
        EXPECT_TRUE(!e.Capturing() || e.CaptureGraphBuilt());
        if (e.Capturing())
            return State::Capturing;
        if (e.CaptureGraphBuilt())
            return State::CaptureBuilt;
        if (e.Previewing())
            return State::Previewing;
        if (e.PreviewGraphBuilt())
            return State::PreviewBuilt;
        return State::Nothing;
    }
};

// Walks the engine through every state and the moves between them, including the refused ones, and
// expects no message box on the way.
TEST_F(Streams, StateTableThroughANormalLife) {
    TestEngine& e = Started();
    EXPECT_EQ(StateOf(e), State::Previewing);
    EXPECT_EQ(fake.GraphState(), State_Running);
    EXPECT_TRUE(e.StopPreview());
    EXPECT_EQ(StateOf(e), State::PreviewBuilt);
    EXPECT_FALSE(e.StopPreview()); // not previewing: false, nothing shown
    e.TearDownGraph();
    EXPECT_EQ(StateOf(e), State::Nothing);
    EXPECT_TRUE(e.BuildCaptureGraph());
    EXPECT_EQ(StateOf(e), State::CaptureBuilt);
    EXPECT_TRUE(e.BuildPreviewGraph()); // tears the capture shape down first
    EXPECT_EQ(StateOf(e), State::PreviewBuilt);
    EXPECT_TRUE(e.StartPreview());
    EXPECT_EQ(StateOf(e), State::Previewing);
    // Starting a capture from Previewing replaces the preview shape, so the engine lands straight
    // in Capturing.
    EXPECT_TRUE(e.StartCapture(e.CaptureFile(), false, 0));
    EXPECT_EQ(StateOf(e), State::Capturing);
    EXPECT_FALSE(e.BuildPreviewGraph()); // wrong state: refused silently
    // Stopping leaves the capture graph built, so the preview has to be built again before it can
    // run.
    EXPECT_TRUE(e.StopCaptureGraph());
    EXPECT_EQ(StateOf(e), State::CaptureBuilt);
    EXPECT_TRUE(e.BuildPreviewGraph());
    EXPECT_TRUE(e.StartPreview());
    EXPECT_EQ(StateOf(e), State::Previewing);
    EXPECT_TRUE(boxes.empty()) << Texts().front();
}

// AvgTimePerFrame is in 100-ns units, so 667111 is about 14.99 frames per second. The renderer
// gets the child window style, and -1 (OATRUE) makes it visible.
TEST_F(Streams, PreviewIsAttachedToTheWindowAtTheForcedFrameRate) {
    Started();
    EXPECT_TRUE(Has("builder.RenderStream(PREVIEW, vcap, null, null)"));
    EXPECT_TRUE(Has("vcap.capture.SetFormat(AvgTimePerFrame=667111)"));
    EXPECT_TRUE(Has("renderer.put_WindowStyle(0x40000000)"));
    EXPECT_TRUE(Has("renderer.SetWindowPosition(10, 10, 0, 0)"));
    EXPECT_TRUE(Has("renderer.put_Visible(-1)"));
}

// The stored choices reach the card and the builder: the preview's rate when the preview is
// built, the capture's rate and format when a capture starts (read then, each time). A card
// that does not tell its own rate gets NTSC's at the full rate. While the capture runs the
// store marks it unfinished; its end clears the mark.
struct StoredChoice {
    // Names the row in test output through operator<< below.
    const char* name;
    // When false, nothing is written and the engine runs on its defaults.
    bool stored;
    recording::Options options;
    // The expected AvgTimePerFrame text for preview and capture: 667111 is about 14.99 frames per
    // second and 333667 about 29.97.
    const char* previewRate;
    const char* captureRate;
    // The expected first argument of SetOutputFileName.
    const char* subtype;
};

// Lets gtest print a row by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const StoredChoice& c) {
    return os << c.name;
}

class StoredChoices : public Streams, public ::testing::WithParamInterface<StoredChoice> {
protected:
    testsupport::TempConfig config;
};

// The preview's rate is fixed when the engine starts. The calls are then cleared, so the capture's
// SetFormat and writer calls are checked on their own, along with the unfinished mark that lives
// only while the capture runs.
TEST_P(StoredChoices, ReachTheCardAndTheBuilder) {
    const StoredChoice& c = GetParam();
    if (c.stored)
        recording::WriteStored(c.options);
    TestEngine& e = Started();
    const std::string rate = "vcap.capture.SetFormat(AvgTimePerFrame=";
    // Exactly one SetFormat call happens at start, the preview's.
    EXPECT_EQ(fake.Calls("vcap.capture.SetFormat"),
              std::vector<std::string>{rate + c.previewRate + ")"});
    fake.ClearCalls();
    ASSERT_TRUE(e.StartCapture("/tmp/vondra-engine-test.mkv", false, 0));
    EXPECT_TRUE(Has(std::string("builder.SetOutputFileName(") + c.subtype +
                    ", \"/tmp/vondra-engine-test.mkv\")"));
    EXPECT_TRUE(Has(rate + c.captureRate + ")"));
    const auto mark = recording::ReadUnfinished();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->file, "/tmp/vondra-engine-test.mkv");
    // For "nothing stored" this compares with the format of default-constructed options.
    EXPECT_EQ(mark->format, c.options.format);
    EXPECT_TRUE(e.StopCapture());
    EXPECT_FALSE(recording::ReadUnfinished());
    EXPECT_TRUE(boxes.empty()) << Texts().front();
}

// The rows show Rate::Full giving 333667 and Rate::Reduced giving 667111. The first options field
// picks the writer subtype, the second the capture's rate, and the third the preview's.
INSTANTIATE_TEST_SUITE_P(
    Streams, StoredChoices,
    ::testing::Values(
        StoredChoice{"nothing stored", false, {}, "667111", "667111", "Avi"},
        StoredChoice{"MKV at full, preview reduced",
                     true,
                     {recording::Format::MkvFfv1, recording::Rate::Full, recording::Rate::Reduced},
                     "667111",
                     "333667",
                     "MatroskaFfv1"},
        StoredChoice{"MP4 reduced, preview full",
                     true,
                     {recording::Format::Mp4H264, recording::Rate::Reduced, recording::Rate::Full},
                     "333667",
                     "667111",
                     "Mp4H264"}));

// The card offers only a capture pin with IAMStreamConfig. The preview is rendered from that pin
// and its IVideoWindow is found under the CAPTURE category, with no message box.
TEST_F(Streams, DeviceWithoutPreviewPinPreviewsFromCapturePinSilently) {
    FakeFilter& vcap = fake.AddVideoDevice("vcap");
    vcap.AddPin("capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE).Offer(IID_IAMStreamConfig);
    TestEngine& e = MakeEngine();
    e.Start();
    EXPECT_TRUE(e.Previewing());
    EXPECT_EQ(e.Preview()->PictureFrom(), DownstreamShape::RendererPin::Capture);
    EXPECT_TRUE(Has("builder.FindInterface(CAPTURE, vcap, IVideoWindow)"));
    EXPECT_NE(e.Preview()->VideoWindow(), nullptr);
    EXPECT_TRUE(boxes.empty()) << Texts().front();
}

// With a FORMAT_VideoInfo2 format, SetFormat is never called, for the preview or the capture, and
// no box explains it.
TEST_F(Streams, FormatOtherThanVideoInfoKeepsTheDeviceRateWithoutMessage) {
    FakeFilter& vcap = fake.AddStandardCard();
    vcap.Pin("capture").formatType = FORMAT_VideoInfo2;
    TestEngine& e = MakeEngine();
    e.Start();
    ASSERT_TRUE(e.StartCapture("/tmp/vondra-engine-test.avi", false, 0));
    EXPECT_TRUE(e.StopCapture());
    EXPECT_TRUE(fake.Calls("vcap.capture.SetFormat").empty());
    EXPECT_TRUE(boxes.empty()) << Texts().front();
}

// The pin's counters (2 dropped, 300 delivered) are read when the capture stops and appear as-is
// in the report below.
TEST_F(Streams, StartCaptureRunsWithStreamControlAndReadsCounters) {
    TestEngine& e = Started();
    FakeFilter& vcap = fake.Filter("vcap");
    vcap.Pin("capture").dropped = 2;
    vcap.Pin("capture").notDropped = 300;
    fake.ClearCalls();
    ASSERT_TRUE(e.StartCapture("/tmp/vondra-engine-test.avi", false, 0));
    EXPECT_TRUE(Has("builder.SetOutputFileName(Avi, \"/tmp/vondra-engine-test.avi\")"));
    EXPECT_TRUE(Has("mux.SetOutputCompatibilityIndex(1)"));
    EXPECT_TRUE(Has("mux.SetMasterStream(1)"));
    EXPECT_TRUE(Has("builder.RenderStream(CAPTURE, vcap, null, mux)"));
    EXPECT_TRUE(Has("builder.RenderStream(CAPTURE, acap, null, mux)"));
    EXPECT_TRUE(Has("builder.ControlStream(PREVIEW, null, null, MAX)"));
    EXPECT_TRUE(Has("builder.ControlStream(CAPTURE, null, MAX, null)"));
    EXPECT_TRUE(Has("builder.ControlStream(CAPTURE, null, null, MAX)"));
    EXPECT_TRUE(e.StopCapture());
    EXPECT_TRUE(e.Previewing());
    // The AVI writer is gone before the preview renderer is rendered again.
    EXPECT_EQ(fake.RefsHeldByOthers("mux"), 0u);
    e.ShowCaptureReport();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Texts()[0], "동영상을 다음과 같이 캡처했습니다. \n캡처: 300 프레임, 놓침: 2 프레임 ");
    EXPECT_EQ(boxes[0].caption.toStdString(), "동영상 캡처완료");
    EXPECT_EQ(boxes[0].owner, nullptr);
}

// When ControlStream is refused, the graph is paused and then run instead. The frame counters are
// never queried, so the report shows zeros.
TEST_F(Streams, WithoutStreamControlTheGraphPausesThenRunsAndCountsStayZero) {
    TestEngine& e = Started();
    fake.Script("builder.ControlStream(PREVIEW", E_FAIL);
    fake.ClearCalls();
    ASSERT_TRUE(e.StartCapture("/tmp/vondra-engine-test.avi", false, 0));
    const auto graphCalls = fake.Calls("graph.");
    EXPECT_NE(std::find(graphCalls.begin(), graphCalls.end(), "graph.Pause()"), graphCalls.end());
    EXPECT_TRUE(fake.Calls("vcap.capture.GetNum").empty());
    e.StopCapture();
    e.ShowCaptureReport();
    EXPECT_EQ(Texts().back(),
              "동영상을 다음과 같이 캡처했습니다. \n캡처: 0 프레임, 놓침: 0 프레임 ");
}

// scriptPrefix names the call the fake fails with status. started says whether StartCapture still
// returns true after showing the message.
struct CaptureRow {
    const char* name;
    const char* scriptPrefix;
    HRESULT status;
    const char* message;
    bool started;
};

// Three rows (master stream, renderer window, frame rate) show their message but keep capturing;
// the rest abort. The hex in a message is the failing HRESULT, e.g. 80070005 for E_ACCESSDENIED.
const CaptureRow kCaptureRows[] = {
    {"writer not created", "builder.SetOutputFileName", E_FAIL, "캡처 파일을 설정 할 수없습니다.",
     false},
    {"master stream refused", "mux.SetMasterStream", E_INVALIDARG, "SetMasterStream 실패!", true},
    {"video not rendered", "builder.RenderStream(CAPTURE, vcap", E_FAIL,
     "비디오 캡처 스트림을 렌더링 할 수없습니다.", false},
    {"preview not rendered", "builder.RenderStream(PREVIEW", VFW_E_CANNOT_RENDER,
     "비디오 미리보기 스트림을 렌더링 할 수 없습니다.", false},
    {"audio not rendered", "builder.RenderStream(CAPTURE, acap", E_FAIL,
     "오디오 캡처 스트림을 렌더링 할 수없습니다.", false},
    {"no renderer window", "builder.FindInterface(PREVIEW, vcap, IVideoWindow", E_NOINTERFACE,
     "이 그래프는 미리보기 할 수없습니다.", true},
    {"frame rate not set", "vcap.capture.SetFormat", VFW_E_NOT_STOPPED,
     "캡처 프레임 레이트를 설정 할 수없습니다.", true},
    {"no media control", "graph.QueryInterface(IMediaControl", E_NOINTERFACE,
     "에러 80004002: IMediaControl 인터페이스를 구할 수 없습니다.", false},
    {"graph does not run", "graph.Run", E_ACCESSDENIED,
     "에러 80070005: 그래프를 시작할 수 없습니다.", false},
};

class CaptureRows : public Streams, public ::testing::WithParamInterface<CaptureRow> {};

// Starts from the built preview, not a running one, and asks for a 3-second limit so the failure
// rows can check that no limit is left armed.
TEST_P(CaptureRows, MessageAndOutcome) {
    const CaptureRow& row = GetParam();
    TestEngine& e = Started();
    ASSERT_TRUE(e.StopPreview());
    fake.Script(row.scriptPrefix, row.status);
    EXPECT_EQ(e.StartCapture("/tmp/vondra-engine-test.avi", true, 3), row.started);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(Texts().front(), row.message);
    EXPECT_EQ(e.Capturing(), row.started);
    if (!row.started) {
        // Nothing half-built is left behind, and the timer does not run for nothing.
        EXPECT_EQ(fake.RefsHeldByOthers("mux"), 0u);
        EXPECT_FALSE(e.TimeLimited());
    }
}

// gtest test names may hold only letters, digits and underscores. These names have only letters
// and spaces, so swapping spaces is enough.
INSTANTIATE_TEST_SUITE_P(Rows, CaptureRows, ::testing::ValuesIn(kCaptureRows),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// The failed start restores the running preview, and a later StopCapture returns false but does
// not disturb it.
TEST_F(Streams, FailedStartCaptureBringsThePreviewBack) {
    TestEngine& e = Started();
    fake.Script("builder.SetOutputFileName", E_FAIL);
    EXPECT_FALSE(e.StartCapture("/tmp/vondra-engine-test.avi", true, 3));
    EXPECT_TRUE(e.Previewing());
    EXPECT_FALSE(e.StopCapture()); // the window's sequence still ends the capture: harmless
    EXPECT_TRUE(e.Previewing());
}

TEST_F(Streams, EmptyFileNameIsRefusedWithItsMessage) {
    TestEngine& e = Started();
    EXPECT_FALSE(e.StartCapture("", false, 0));
    EXPECT_EQ(Texts().front(), "파일명 이 설정이 안되어있습니다.");
    EXPECT_TRUE(e.Previewing());
}

// "/tmp/" plus 250 characters plus ".avi" is 259 and accepted; one more makes 260, which is
// refused whole. The stored name stays the old one and SetOutputFileName is never reached.
TEST_F(Streams, OverlongPathIsRefusedNeverCut) {
    TestEngine& e = Started();
    const std::string ok = "/tmp/" + std::string(250, 'a') + ".avi"; // 259 characters
    const std::string tooLong = "/tmp/" + std::string(251, 'a') + ".avi";
    ASSERT_EQ(ok.size(), 259u);
    fake.ClearCalls();
    EXPECT_FALSE(e.StartCapture(tooLong.c_str(), false, 0));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(fake.Calls("builder.SetOutputFileName").empty());
    EXPECT_STREQ(e.CaptureFile(), "/tmp/vondra-engine-test.avi");
    EXPECT_TRUE(e.Previewing());
    EXPECT_TRUE(e.StartCapture(ok.c_str(), false, 0));
    EXPECT_EQ(e.CaptureFile(), ok);
}

// LimitPassed subtracts in unsigned 32-bit arithmetic, so the difference survives the wrap. It
// passes once the difference reaches the limit: 999 fails, 1000 passes.
TEST_F(Streams, TimeLimitAcrossTheCounterWrap) {
    struct Case {
        DWORD start, now, limit;
        bool passed;
    };
    const Case cases[] = {
        {1000, 1999, 1000, false},         {1000, 2000, 1000, true},
        {0xFFFFFF00u, 0xE7u, 1000, false}, // 0x100 + 0xE7 = 487 ms across the wrap
        {0xFFFFFF00u, 0x2E8u, 1000, true}, // exactly 1000 ms across the wrap
        {0xFFFFFFFFu, 0u, 1, true},        {5, 4, 3000, true}, // "now" before start: long past
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCaptureGraph::LimitPassed(c.now, c.start, c.limit), c.passed)
            << c.start << " " << c.now;
}

// A time limit on a clock the test moves, from just short of the counter's wrap so the limit
// runs across it. Each step: milliseconds since StartCapture, the frames the capture pin has
// delivered by then, and LimitReached's answer at that tick.
struct LimitStep {
    DWORD elapsed;
    LONG frames;
    bool reached;
};

struct LimitCase {
    const char* name;
    int seconds;
    // seconds is the limit handed to StartCapture; steps are checked in order on one capture.
    bool counters; // the capture pin offers IAMDroppedFrames
    std::vector<LimitStep> steps;
};

// Makes gtest name a failing case by its name instead of dumping the struct.
void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

// At 14.99 frames per second one second holds 15 frames (the 15th starts at 934 ms), three
// seconds 45.
const LimitCase kLimitCases[] = {
    {"ends on the last frame",
     1,
     true,
     {{0, 0, false}, {400, 0, false}, {420, 1, false}, {1300, 14, false}, {1350, 15, true}}},
    {"a slow encoder's frames are waited for",
     1,
     true,
     {{0, 1, false}, {1000, 12, false}, {1400, 13, false}, {2900, 14, false}, {3000, 15, true}}},
    {"a stream that stops ends two seconds after its last frame",
     1,
     true,
     {{0, 1, false}, {600, 10, false}, {1000, 10, false}, {2599, 10, false}, {2600, 10, true}}},
    {"a stream that never starts ends two seconds after the start",
     1,
     true,
     {{0, 0, false}, {1000, 0, false}, {1999, 0, false}, {2000, 0, true}}},
    // The limit's clock starts with the first frame: a stream that starts late and stops
    // still runs the whole limit from there.
    {"the clock counts from the first frame",
     3,
     true,
     {{0, 0, false},
      {1500, 1, false},
      {2000, 8, false},
      {4000, 8, false},
      {4499, 8, false},
      {4500, 8, true}}},
    {"without frame counts the clock counts from the start",
     1,
     false,
     {{0, 0, false}, {999, 0, false}, {1000, 0, true}}},
};

class LimitCases : public Streams, public ::testing::WithParamInterface<LimitCase> {};

// On these steps the limit ends the capture when the expected frame count is reached. Otherwise it
// ends at the later of first frame plus the limit and last count change plus two seconds: 1500 +
// 3000 = 4500 beats 2000 + 2000 = 4000, and 0 + 1000 loses to 600 + 2000 = 2600.
TEST_P(LimitCases, LimitReachedOnTheTicks) {
    const LimitCase& c = GetParam();
    TestEngine& e = Started();
    if (!c.counters)
        fake.Script("builder.FindInterface(CAPTURE, vcap, IAMDroppedFrames", E_NOINTERFACE);
    // 0xFFFFFE00 is 512 ms before the 32-bit tick counter wraps, so every step from 512 ms on
    // crosses it.
    const DWORD start = 0xFFFFFE00u;
    DWORD now = start;
    // The lambda holds `now` by reference, so each assignment in the loop moves the engine's
    // clock.
    e.SetClock([&now] { return now; });
    FakePin& pin = fake.Filter("vcap").Pin("capture");
    // The pin already holds the first step's count when the capture starts, so a case can begin
    // with a frame already counted.
    pin.notDropped = c.steps.front().frames;
    fake.ClearCalls();
    ASSERT_TRUE(e.StartCapture("/tmp/vondra-engine-test.avi", true, c.seconds));
    // The capture pins are released for the limit's stream time.
    EXPECT_TRUE(Has("builder.ControlStream(CAPTURE, null, null, " +
                    std::to_string(c.seconds * 10000000LL) + ")"));
    EXPECT_EQ(e.TimeLimitMs(), c.seconds * 1000u);
    for (const LimitStep& step : c.steps) {
        now = start + step.elapsed;
        pin.notDropped = step.frames;
        EXPECT_EQ(e.LimitReached(), step.reached)
            << "at " << step.elapsed << " ms with " << step.frames << " frames";
    }
    EXPECT_TRUE(e.StopCapture());
}

// Replaces every non-alphanumeric character, including the apostrophe in "encoder's", since gtest
// names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Limit, LimitCases, ::testing::ValuesIn(kLimitCases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(),
        [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
});

// Before Start there is no renderer, so the call returns S_OK and does nothing. Afterwards exactly
// one renderer call passes the rectangle unchanged.
TEST_F(Streams, SetVideoPositionPassesRectangleOrDoesNothing) {
    fake.AddStandardCard();
    TestEngine& e = MakeEngine();
    EXPECT_EQ(e.SetVideoPosition(9, 18, 300, 200), S_OK); // no renderer yet
    e.Start();
    fake.ClearCalls();
    e.SetVideoPosition(9, 18, 300, 200);
    EXPECT_EQ(fake.Calls("renderer."),
              std::vector<std::string>{"renderer.SetWindowPosition(9, 18, 300, 200)"});
}

// A failed Stop keeps the preview running, and its box carries 80004005, the E_FAIL status.
TEST_F(Streams, StartPreviewAndStopPreviewFailures) {
    TestEngine& e = Started();
    fake.Script("graph.Stop", E_FAIL);
    EXPECT_FALSE(e.StopPreview());
    EXPECT_TRUE(e.Previewing());
    EXPECT_EQ(Texts().back(), "에러 80004005: 미리보기 그래프를 멈출 수 없음");
    fake.Unscript("graph.Stop");
    ASSERT_TRUE(e.StopPreview());
    fake.Script("graph.Run", E_FAIL);
    EXPECT_FALSE(e.StartPreview());
    EXPECT_EQ(Texts().back(), "에러 80004005: 미리보기 그래프를 실행할 수 없음.");
}

// A capture ended by the graph's error event: its box says what happened, the full disk and a
// failed write (or a card that went) as before, and a stream that stopped by itself as the
// graph that could not run, never as the disk; the cause the graph gave is in the details.
TEST_F(Streams, AFailedCaptureIsToldAsWhatItIsWithItsCause) {
    struct Case {
        HRESULT status;
        const char* cause;
        const char* what;
    };
    TestEngine& e = Started();
    const char* negotiation = "v4l2src0: Internal data stream error. (streaming stopped, reason "
                              "not-negotiated (-4))";
    // Each case is started, ended by a queued EC_ERRORABORT, and stopped before its failure box is
    // shown. The box must begin with its text, name the capture file, and carry the graph's cause
    // as details.
    for (const Case c : {Case{STATUS_DISK_FULL, "", "디스크 공간이 부족하여 캡처를 멈췄습니다."},
                         Case{E_ACCESSDENIED, "", "에러 80070005: 캡처 파일에 쓸 수 없어"},
                         Case{STATUS_DEVICE_GONE, "v4l2src0: Could not read from resource.",
                              "에러 80070037: 캡처 파일에 쓸 수 없어"},
                         Case{VFW_E_RUNTIME_ERROR, negotiation,
                              "에러 8004020b: 그래프를 실행할 수 없습니다.\n"}}) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        ASSERT_TRUE(e.StartCapture("/tmp/vondra-engine-test.avi", false, 0));
        fake.QueueEvent({EC_ERRORABORT, c.status, c.cause});
        // Returns true here because the event ended a capture. With only a preview running, the
        // test below gets false.
        ASSERT_TRUE(e.ReadGraphEvents());
        EXPECT_EQ(e.CaptureFailure(), c.status);
        ASSERT_TRUE(e.StopCapture());
        e.ShowCaptureFailure();
        ASSERT_EQ(boxes.size(), 1u) << Texts().front();
        const std::string text = Texts()[0];
        // rfind with position 0 checks only for a match at the start, so this is a prefix test.
        EXPECT_EQ(text.rfind(c.what, 0), 0u) << text;
        EXPECT_NE(text.find("/tmp/vondra-engine-test.avi"), std::string::npos) << text;
        EXPECT_EQ(boxes[0].details.toStdString(), c.cause);
    }
}

// A preview whose stream stops is rebuilt once and runs on; when the rebuilt one stops too, the
// picture's place says so with the cause, until the next start brings the picture back.
TEST_F(Streams, AStoppedPreviewIsRebuiltOnceThenTheWindowSaysWhy) {
    // The engine draws into a real 320 by 240 widget so the failure label's geometry can be
    // checked against it.
    fake.AddStandardCard();
    QWidget window;
    window.resize(320, 240);
    engine = std::make_unique<TestEngine>(std::make_unique<EngineWindow>(&window), fake.Set());
    TestEngine& e = *engine;
    e.Start();
    ASSERT_TRUE(e.Previewing());
    // Looked up anew each time, because the engine creates the label on the second failure and
    // removes it on restart.
    auto failure = [&] { return window.findChild<QLabel*>("pictureFailure"); };
    const char* cause = "videoconvertscale0: not negotiated";

    fake.ClearCalls();
    fake.QueueEvent({EC_ERRORABORT, VFW_E_RUNTIME_ERROR, cause});
    EXPECT_FALSE(e.ReadGraphEvents()); // nothing for a capture to end
    EXPECT_TRUE(e.Previewing());
    // The first failure rebuilds the preview once: one Stop and one Run, and no label.
    EXPECT_EQ(fake.Calls("graph.Stop").size(), 1u);
    EXPECT_EQ(fake.Calls("graph.Run").size(), 1u);
    EXPECT_EQ(failure(), nullptr);

    fake.ClearCalls();
    fake.QueueEvent({EC_ERRORABORT, VFW_E_RUNTIME_ERROR, cause});
    EXPECT_FALSE(e.ReadGraphEvents());
    EXPECT_FALSE(e.Previewing());
    EXPECT_TRUE(fake.Calls("graph.Run").empty()); // once only
    ASSERT_NE(failure(), nullptr);
    EXPECT_FALSE(failure()->isHidden());
    // The label covers the whole window. Its text holds 8004020b, the VFW_E_RUNTIME_ERROR status,
    // and the graph's cause.
    EXPECT_EQ(failure()->geometry(), window.rect());
    const std::string said = failure()->text().toStdString();
    EXPECT_NE(said.find("에러 8004020b: 미리보기 그래프를 실행할 수 없음."), std::string::npos)
        << said;
    EXPECT_NE(said.find(cause), std::string::npos) << said;
    EXPECT_TRUE(boxes.empty()) << Texts().front();

    // Restart brings the preview back and the label goes away.
    e.Restart();
    EXPECT_TRUE(e.Previewing());
    EXPECT_EQ(failure(), nullptr);
}

} // namespace
