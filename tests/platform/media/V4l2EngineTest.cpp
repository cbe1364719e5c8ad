// The engine and the capture graph on the emulated V4L2 card (libv4l2emu.so preloaded by the
// test command): preview, channels, the scan, input switching, picture values and recordings
// that ffprobe judges. Sound for recordings comes from the virtual card's audio device, the
// emulated card having no ALSA device of its own.

#include "platform/media/api/Media.h"
#include "platform/media/builder/SystemBackend.h"
#include "platform/media/drivers/v4l2/V4l2Driver.h"
#include "platform/media/drivers/virtual/VirtualCard.h"
#include "platform/media/filters/HeadlessSurface.h"
#include "platform/media/filters/VideoRenderer.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/engine/EngineTexts.h"
#include "tuner/video/EngineWindow.h"
#include "common/RecordingOptions.h"
#include "common/TunerCommand.h"
#include "tests/support/media/EngineOnCard.h"

#include <V4l2Emu.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

std::string EmuPath() {
    const char* path = std::getenv("V4L2EMU_PATH");
    return path ? path : v4l2emu::kDefaultPath;
}

// The card's current input, read through a descriptor of the test's own.
int CardInput() {
    const int fd = ::open(EmuPath().c_str(), O_RDWR);
    int input = -1;
    ::ioctl(fd, VIDIOC_G_INPUT, &input);
    ::close(fd);
    return input;
}

// How far the picture is from the emulator's colour bars: the mean distance, over the seven
// bars' middles, of the picture's RGB from the bars' (BT.601 from their Y'CbCr). A few levels
// for the bars; tens for snow or black.
double DistanceFromBars(const QImage& frame) {
    if (frame.isNull())
        return 1e9;
    const QImage rgb =
        frame.convertToFormat(QImage::Format_RGB888).scaled(v4l2emu::kWidth, v4l2emu::kHeight);
    double sum = 0;
    for (unsigned bar = 0; bar < 7; ++bar) {
        const v4l2emu::Yuv& want = v4l2emu::kBars[bar];
        const double y = 1.164 * (want.y - 16), u = want.u - 128.0, v = want.v - 128.0;
        const double r = std::clamp(y + 1.596 * v, 0.0, 255.0);
        const double g = std::clamp(y - 0.392 * u - 0.813 * v, 0.0, 255.0);
        const double b = std::clamp(y + 2.017 * u, 0.0, 255.0);
        const QColor got = rgb.pixelColor(int(bar * v4l2emu::kBarWidth + v4l2emu::kBarWidth / 2),
                                          int(v4l2emu::kBarsHeight / 2));
        sum += (std::abs(got.red() - r) + std::abs(got.green() - g) + std::abs(got.blue() - b)) / 3;
    }
    return sum / 7;
}

double MeanLevel(const QImage& frame) {
    const QImage grey = frame.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            sum += grey.constScanLine(y)[x];
    return grey.isNull() ? 0 : sum / (double(grey.width()) * grey.height());
}

// Calls one of the emulator's exported void(void) controls (the library is preloaded).
void CallEmu(const char* symbol) {
    auto* fn = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, symbol));
    ASSERT_NE(fn, nullptr) << symbol << ": is libv4l2emu.so preloaded?";
    fn();
}

// Unplugs the emulated card; plugs it back in when the scope ends, so the tests after this one
// find it again.
class Unplugged {
public:
    Unplugged() { CallEmu(v4l2emu::kUnplugSymbol); }
    ~Unplugged() { CallEmu(v4l2emu::kReplugSymbol); }
    Unplugged(const Unplugged&) = delete;
    Unplugged& operator=(const Unplugged&) = delete;
};

// Combing on the moving box: the mean horizontal distance, over the box's rows, from the box's
// left edge on an odd row (the older field) to its edge on the even row next to it (the newer
// field). A frame woven as the card delivers it measures kBoxStep / 2 (negative with the fields
// swapped); a picture of a single instant, about 0. -1000 when a row shows no box. `luma` is
// kWidth x kHeight, one byte a pixel.
double Combing(const std::vector<std::uint8_t>& luma) {
    const auto edge = [&](unsigned row) {
        const std::uint8_t* line = luma.data() + std::size_t(row) * v4l2emu::kWidth;
        for (unsigned x = 0; x < v4l2emu::kWidth; ++x)
            if (line[x] > 128)
                return int(x);
        return -1;
    };
    double sum = 0;
    // The middle rows of the box: a scaler or a codec may soften its top and bottom.
    const unsigned top = v4l2emu::kBoxTop + 4, bottom = v4l2emu::kBoxTop + v4l2emu::kBoxSize - 4;
    for (unsigned row = top; row < bottom; ++row) {
        const int a = edge(row), b = edge(row + 1);
        if (a < 0 || b < 0)
            return -1000;
        sum += row % 2 == 0 ? a - b : b - a;
    }
    return sum / (bottom - top);
}

std::vector<std::uint8_t> LumaOf(const QImage& frame) {
    const QImage grey =
        frame.convertToFormat(QImage::Format_Grayscale8).scaled(v4l2emu::kWidth, v4l2emu::kHeight);
    std::vector<std::uint8_t> luma(std::size_t(v4l2emu::kWidth) * v4l2emu::kHeight);
    for (unsigned y = 0; y < v4l2emu::kHeight && !grey.isNull(); ++y)
        std::memcpy(luma.data() + std::size_t(y) * v4l2emu::kWidth, grey.constScanLine(int(y)),
                    v4l2emu::kWidth);
    return luma;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using testsupport::ReportWindow;
using testsupport::TestHost;

// Waits (bounded) until `surface` has shown `frames` more frames; its picture.
QImage NextFrame(HeadlessSurface* surface, int frames = 5) {
    if (surface == nullptr)
        return {};
    const int target = surface->FrameCount() + frames;
    testsupport::WaitUntil([&] { return surface->FrameCount() >= target; }, 20s);
    return surface->LatestFrame();
}

// Records `seconds` and waits until the limit is reached and the capture stopped.
void RecordFor(CCaptureEngine& engine, const std::string& path, int seconds) {
    ASSERT_TRUE(engine.StartCapture(path.c_str(), true, seconds));
    testsupport::ProcessUntil([&] { return engine.LimitReached(); }, 30s);
    ASSERT_TRUE(engine.LimitReached());
    ASSERT_TRUE(engine.StopCapture());
}

// The engine's graph's event queue, referenced; null without a graph.
ComPtr<IMediaEvent> EventsOf(const CCaptureEngine& engine) {
    ComPtr<IMediaEvent> events;
    if (IGraphBuilder* graph = engine.Upstream().Graph())
        graph->QueryInterface(IID_IMediaEvent, events.PutVoid());
    return events;
}

class V4l2Engine : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call.text.toStdString());
            return IDOK;
        });
        host = std::make_shared<TestHost>();
        driver = std::make_shared<V4l2Driver>(std::vector<std::string>{EmuPath()});
        // The emulated tuner locks within V4L2EMU_LOCK_MS (set short by the test command).
        driver->lockTimeout = 300ms;
        driver->lockPoll = 10ms;
        // The video window's own host (without a window): boxes and scan reports as the
        // program has them.
        engine = std::make_unique<CCaptureEngine>(
            std::make_unique<EngineWindow>(nullptr),
            DriverDeviceSet({driver, std::make_shared<VirtualCardDriver>()}, host));
        engine->ReadProfile();
        engine->Start();
    }
    void TearDown() override {
        engine.reset();
        SetMessageBoxHandler(m_previous);
    }
    QImage Frame(int frames = 5) { return NextFrame(host->latest, frames); }

    testsupport::TempConfig config;
    std::shared_ptr<TestHost> host;
    std::shared_ptr<V4l2Driver> driver;
    std::unique_ptr<CCaptureEngine> engine;
    std::vector<std::string> boxes;

private:
    MessageBoxHandler m_previous;
};

TEST_F(V4l2Engine, PreviewFollowsChannelsAndInputs) {
    ASSERT_TRUE(engine->Previewing()) << (boxes.empty() ? "" : boxes.front());
    ASSERT_TRUE(engine->SetSource(0)); // antenna
    EXPECT_EQ(CardInput(), 0);
    ASSERT_TRUE(engine->Tune(8)); // a station
    // Frames already queued may still show the earlier tuning: look well after the lock.
    EXPECT_LT(DistanceFromBars(Frame(15)), 12);
    ASSERT_TRUE(engine->Tune(9)); // nothing there: snow
    EXPECT_GT(DistanceFromBars(Frame(15)), 30);

    ASSERT_TRUE(engine->SetSource(2)); // composite: the camera feed's bars, whatever the channel
    EXPECT_EQ(CardInput(), 1);
    EXPECT_LT(DistanceFromBars(Frame(15)), 12);
    ASSERT_TRUE(engine->SetSource(3)); // S-video: no signal, black
    EXPECT_EQ(CardInput(), 2);
    EXPECT_LT(MeanLevel(Frame(15)), 30);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(V4l2Engine, ScanFindsExactlyTheEmulatedStations) {
    ReportWindow window;
    ASSERT_TRUE(engine->StartScan(HwndOf(&window), 0));
    testsupport::ProcessUntil([&] { return !engine->Scanning(); }, 120s);
    QCoreApplication::processEvents();
    ASSERT_FALSE(engine->Scanning());
    // The default stations: 61.25, 181.25 and 513.25 MHz, antenna channels 3, 8 and 21.
    EXPECT_EQ(window.reports, (std::vector<LPARAM>{3, 8, 21}));
}

// Values 0..255 read back as set on a control of 255 steps or more (bttv's 0..65280 by 256),
// within half a device step on a coarser one; the ends reach the device's own.
TEST_F(V4l2Engine, PictureValuesRoundTripThroughTheDeviceRange) {
    const struct {
        std::uint32_t id;
        bool (CCaptureEngine::*set)(int);
        int (CCaptureEngine::*get)();
    } controls[] = {
        {V4L2_CID_BRIGHTNESS, &CCaptureEngine::SetBrightness, &CCaptureEngine::GetBrightness},
        {V4L2_CID_CONTRAST, &CCaptureEngine::SetContrast, &CCaptureEngine::GetContrast},
        {V4L2_CID_HUE, &CCaptureEngine::SetHue, &CCaptureEngine::GetHue},
        {V4L2_CID_SATURATION, &CCaptureEngine::SetSaturation, &CCaptureEngine::GetSaturation},
    };
    const int fd = ::open(EmuPath().c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    for (const auto& c : controls) {
        v4l2_queryctrl q{};
        q.id = c.id;
        ASSERT_EQ(::ioctl(fd, VIDIOC_QUERYCTRL, &q), 0);
        const double steps = double(q.maximum - q.minimum) / q.step;
        const int tolerance = steps >= 255 ? 0 : int(std::ceil(255 / steps / 2));
        for (int value : {0, 37, 128, 200, 255}) {
            ASSERT_TRUE((engine.get()->*c.set)(value));
            EXPECT_NEAR((engine.get()->*c.get)(), value, tolerance) << q.name << " " << value;
            v4l2_control now{};
            now.id = c.id;
            ASSERT_EQ(::ioctl(fd, VIDIOC_G_CTRL, &now), 0);
            if (value == 0) {
                EXPECT_EQ(now.value, q.minimum) << q.name;
            } else if (value == 255) {
                EXPECT_EQ(now.value, q.maximum) << q.name;
            }
        }
    }
    ::close(fd);
}

// A device with only a capture pin records and previews at once: the builder puts a tee behind
// the capture pin. The file holds MJPEG at the engine's 14.99 frames per second (the card
// delivers 29.97) and PCM, as long as the limit; the preview runs on through the recording.
// Sets the card's picture controls back to their defaults (an earlier test of the process may
// have left them anywhere), through a descriptor of the test's own.
void DefaultPictureControls() {
    const int fd = ::open(EmuPath().c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    for (std::uint32_t id :
         {V4L2_CID_BRIGHTNESS, V4L2_CID_CONTRAST, V4L2_CID_SATURATION, V4L2_CID_HUE}) {
        v4l2_queryctrl q{};
        q.id = id;
        ASSERT_EQ(::ioctl(fd, VIDIOC_QUERYCTRL, &q), 0);
        v4l2_control c{};
        c.id = id;
        c.value = q.default_value;
        ASSERT_EQ(::ioctl(fd, VIDIOC_S_CTRL, &c), 0);
    }
    ::close(fd);
}

TEST_F(V4l2Engine, RecordingWhilePreviewingWritesMjpegAndPcm) {
    DefaultPictureControls(); // the levels below are the card's own
    ASSERT_TRUE(engine->Previewing());
    ASSERT_TRUE(engine->SetSource(0));
    ASSERT_TRUE(engine->Tune(3));
    const std::string path = config.VideosDir() + "/capture.avi";
    ASSERT_TRUE(engine->StartCapture(path.c_str(), true, 2)) << boxes.front();
    // The preview shows frames while the file is written.
    ASSERT_FALSE(Frame(10).isNull());
    testsupport::ProcessUntil([&] { return engine->LimitReached(); }, 30s);
    ASSERT_TRUE(engine->LimitReached());
    ASSERT_TRUE(engine->StopCapture());
    EXPECT_TRUE(engine->Previewing());
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    const testsupport::MediaProbe probe(path);
    EXPECT_EQ(probe.Value("video", "codec_name"), "mjpeg") << probe.Text();
    const double rate = probe.Number("video", "r_frame_rate");
    const double seconds = probe.Number("video", "duration");
    EXPECT_NEAR(rate, 14.99, 0.01) << probe.Text();
    EXPECT_NEAR(seconds, 2.0, 1 / rate) << probe.Text();
    EXPECT_EQ(probe.Value("audio", "codec_name"), "pcm_s16le") << probe.Text();
    EXPECT_EQ(probe.Streams("audio"), 1) << probe.Text();
    // The report counts the frames in the file.
    EXPECT_EQ(engine->NotDropped(), std::lround(seconds * rate)) << probe.Text();

    // JPEG's own 4:2:0 at full range, as players expect it.
    EXPECT_EQ(probe.Value("video", "pix_fmt"), "yuvj420p") << probe.Text();
    // The card's limited range is stretched: its black (16) decodes as 0, its white (235, the
    // station's digits) as 255, and the 75 % white bar (180) as 191.
    const std::string grey = config.VideosDir() + "/frame.grey";
    ASSERT_EQ(std::system(("ffmpeg -v error -y -i '" + path +
                           "' -frames:v 1 -f rawvideo -pix_fmt gray '" + grey + "'")
                              .c_str()),
              0);
    std::ifstream in(grey, std::ios::binary);
    std::vector<std::uint8_t> luma((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(luma.size(), std::size_t(v4l2emu::kWidth) * v4l2emu::kHeight);
    auto at = [&](unsigned x, unsigned y) {
        return int(luma[std::size_t(y) * v4l2emu::kWidth + x]);
    };
    std::vector<int> band;
    int brightest = 0;
    for (unsigned y = v4l2emu::kBarsHeight + 8; y < v4l2emu::kHeight - 8; ++y)
        for (unsigned x = 0; x < v4l2emu::kWidth; ++x) {
            band.push_back(at(x, y));
            brightest = std::max(brightest, at(x, y));
        }
    std::nth_element(band.begin(), band.begin() + band.size() / 2, band.end());
    EXPECT_NEAR(band[band.size() / 2], 0, 2) << "black";
    EXPECT_NEAR(brightest, 255, 2) << "white";
    EXPECT_NEAR(at(v4l2emu::kBarWidth / 2, v4l2emu::kBarsHeight / 2), 191, 3) << "75 % white";
}

// The other formats from the emulated card, at its full rate and at 14.99: the codec, the
// rate, the card's interleaved fields flagged bottom first (NTSC), the video's duration within
// a frame of the limit, and every frame decodes.
TEST_F(V4l2Engine, EachFormatRecordsAsChosen) {
    struct Case {
        recording::Format format;
        recording::Rate rate;
        const char* codec;
    };
    for (const Case& c : {Case{recording::Format::MkvFfv1, recording::Rate::Full, "ffv1"},
                          Case{recording::Format::Mp4H264, recording::Rate::Full, "h264"},
                          Case{recording::Format::Mp4H264, recording::Rate::Reduced, "h264"}}) {
        SCOPED_TRACE(std::string(recording::NameOf(c.format)) + " at " + recording::NameOf(c.rate));
        recording::WriteStored({c.format, c.rate, recording::Rate::Reduced});
        const std::string path =
            config.VideosDir() + "/formats." + recording::ExtensionOf(c.format);
        ASSERT_TRUE(engine->StartCapture(path.c_str(), true, 2)) << boxes.front();
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!engine->LimitReached() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(engine->LimitReached());
        ASSERT_TRUE(engine->StopCapture());
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        const testsupport::MediaProbe probe(path, true);
        const double rate = probe.Number("video", "r_frame_rate");
        ASSERT_GT(rate, 0) << probe.Text();
        EXPECT_EQ(probe.Value("video", "codec_name"), c.codec);
        EXPECT_NEAR(rate, c.rate == recording::Rate::Full ? 29.97 : 14.99, 0.01) << probe.Text();
        EXPECT_EQ(probe.Value("video", "field_order"), "bb");
        // An MP4's AAC runs on by its encoder's padding: the video's frames tell its length.
        EXPECT_NEAR(probe.Number("video", "nb_read_frames") / rate, 2.0, 1 / rate) << probe.Text();
        if (c.format == recording::Format::MkvFfv1) {
            EXPECT_NEAR(probe.Number("format", "duration"), 2.0, 1 / rate) << probe.Text();
        }
        EXPECT_EQ(testsupport::CommandOutput("ffmpeg -v error -i '" + path + "' -f null - 2>&1"),
                  "");
    }
}

// A second recording after the first builds its tee afresh, and the preview comes back after
// each: the tee leaves the graph with the recording.
TEST_F(V4l2Engine, RecordingsRepeatAndThePreviewComesBack) {
    ASSERT_TRUE(engine->Previewing());
    for (const char* name : {"first.avi", "second.avi"}) {
        const std::string path = config.VideosDir() + "/" + name;
        RecordFor(*engine, path, 1);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        ASSERT_TRUE(engine->Previewing());
        EXPECT_FALSE(Frame(5).isNull()) << "the preview after " << name;
        const testsupport::MediaProbe probe(path);
        EXPECT_EQ(probe.Streams("video"), 1) << name << probe.Text();
        EXPECT_EQ(probe.Streams("audio"), 1) << name << probe.Text();
        EXPECT_EQ(probe.Value("video", "codec_name"), "mjpeg") << name << probe.Text();
        EXPECT_EQ(probe.Value("audio", "codec_name"), "pcm_s16le") << name << probe.Text();
    }
}

// Waits (bounded) for the graph's error event; its status, or S_OK when none came.
HRESULT WaitForErrorEvent(IMediaEvent* events) {
    HRESULT status = S_OK;
    testsupport::WaitUntil(
        [&] {
            LONG code = 0;
            LONG_PTR param1 = 0, param2 = 0;
            if (events->GetEvent(&code, &param1, &param2, 100) != S_OK)
                return false;
            events->FreeEventParams(code, param1, param2);
            if (code == EC_ERRORABORT)
                status = static_cast<HRESULT>(param1);
            return code == EC_ERRORABORT;
        },
        30s);
    return status;
}

// A card pulled out while previewing: the graph reports the failure as its error event, the
// engine tears down without hanging, and the next device listing leaves the card out.
TEST_F(V4l2Engine, UnpluggingWhilePreviewingGivesTheErrorEventAndDropsTheCard) {
    ASSERT_TRUE(engine->Previewing());
    ASSERT_FALSE(Frame(5).isNull());
    const ComPtr<IMediaEvent> events = EventsOf(*engine);
    ASSERT_TRUE(events);
    Unplugged unplugged;
    // The device is gone, whichever read or buffer request of the source failed first.
    const HRESULT status = WaitForErrorEvent(events.Get());
    EXPECT_EQ(status, STATUS_DEVICE_GONE) << std::hex << status;
    // The preview runs on as it can: the engine shows no box for a preview's failure.
    EXPECT_FALSE(engine->ReadGraphEvents());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    engine.reset();
    EXPECT_TRUE(driver->Devices(CLSID_VideoInputDeviceCategory).empty());
}

// A card pulled out while recording: the capture fails as a failed write does (the video window
// ends it and shows the failure's box, naming the file), the stop returns, and the card is
// gone from the next listing.
TEST_F(V4l2Engine, UnpluggingWhileRecordingFailsTheCaptureWithItsBox) {
    ASSERT_TRUE(engine->Previewing());
    const std::string path = config.VideosDir() + "/unplugged.avi";
    ASSERT_TRUE(engine->StartCapture(path.c_str(), true, 60));
    ASSERT_FALSE(Frame(10).isNull());
    Unplugged unplugged;
    // As the video window does on each of the graph's notifications.
    ASSERT_TRUE(testsupport::ProcessUntil([&] { return engine->ReadGraphEvents(); }, 30s));
    // Never a full disk or a generic write failure: the card is gone.
    EXPECT_EQ(engine->CaptureFailure(), STATUS_DEVICE_GONE) << std::hex << engine->CaptureFailure();
    // The stop returns; the preview it brings back cannot run on a card that is gone, and
    // says so in a box of its own.
    ASSERT_TRUE(engine->StopCapture());
    EXPECT_FALSE(engine->Previewing());
    const std::size_t before = boxes.size();
    engine->ShowCaptureFailure();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_NE(boxes.back().find(path), std::string::npos) << boxes.back();
    engine.reset();
    EXPECT_TRUE(driver->Devices(CLSID_VideoInputDeviceCategory).empty());
    EXPECT_TRUE(std::filesystem::exists(path));
}

// The card weaves two fields half a frame apart. The preview deinterlaces: its pictures show
// the box of one instant. The recording keeps the fields as the card delivered them, in their
// order: its frames comb on the box's edges by the half step, the even rows ahead.
TEST_F(V4l2Engine, PreviewIsDeinterlacedWhileTheRecordingKeepsBothFields) {
    ASSERT_TRUE(engine->Previewing());
    ASSERT_TRUE(engine->SetSource(2)); // composite: the camera feed's moving box
    DefaultPictureControls();          // white box on black
    std::vector<double> preview;
    for (int i = 0; i < 7; ++i)
        preview.push_back(Combing(LumaOf(Frame(3))));
    EXPECT_NEAR(Median(preview), 0, 1.0) << ::testing::PrintToString(preview);

    const std::string path = config.VideosDir() + "/fields.avi";
    RecordFor(*engine, path, 1);
    const std::string raw = config.VideosDir() + "/fields.gray";
    ASSERT_EQ(
        std::system(("ffmpeg -v error -y -i '" + path + "' -f rawvideo -pix_fmt gray '" + raw + "'")
                        .c_str()),
        0);
    std::ifstream in(raw, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const std::size_t frameBytes = std::size_t(v4l2emu::kWidth) * v4l2emu::kHeight;
    ASSERT_GE(bytes.size() / frameBytes, 5u);
    std::vector<double> recorded;
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes)
        recorded.push_back(Combing(std::vector<std::uint8_t>(
            bytes.begin() + long(at), bytes.begin() + long(at + frameBytes))));
    EXPECT_NEAR(Median(recorded), v4l2emu::kBoxStep / 2.0, 1.0)
        << ::testing::PrintToString(recorded);
}

} // namespace

namespace {

// What each card family's inputs are, as the card numbers them, per panel source (-1: the
// card has no input of the source's type), and the picture each source shows.
enum class Shows { Station, Bars, Black, Nothing };
struct FamilyCase {
    const char* family;
    int input[4]; // terrestrial TV, cable TV, composite, S-video
    Shows shows[4];
};
constexpr Shows St = Shows::Station, Ba = Shows::Bars, Bl = Shows::Black, No = Shows::Nothing;
constexpr FamilyCase kFamilies[] = {
    {"saa7134", {0, 0, 1, 2}, {St, St, Ba, Bl}},
    {"bttv", {0, 0, 1, 2}, {St, St, Ba, Bl}},
    {"cx88", {0, 0, 1, 2}, {St, St, Ba, Bl}},
    {"saa7134-cos", {0, 0, 2, 1}, {St, St, Ba, Bl}},
    {"no-svideo", {0, 0, 1, -1}, {St, St, Ba, No}},
    {"usbtv", {-1, -1, 0, 1}, {No, No, Ba, Bl}},
    {"em28xx", {2, 2, 0, 1}, {St, St, Ba, Bl}},
    {"stk1160", {-1, -1, 0, 1}, {No, No, Ba, Bl}},
    // A digital grabber without TV standards: composite only, by its name "Camera 1".
    {"hdmi", {-1, -1, 0, -1}, {No, No, Ba, No}},
};

const FamilyCase* CurrentFamily() {
    const char* family = std::getenv("V4L2EMU_FAMILY");
    const std::string name = family && *family ? family : "saa7134";
    for (const FamilyCase& c : kFamilies)
        if (name == c.family)
            return &c;
    return nullptr;
}

} // namespace

// Each of the panel's four sources goes to the card's input of its type, wherever the family
// puts it, and shows that input's picture; a source the card lacks is refused with a box and
// the picture stays as it was. Runs once per family, pixel format and tuner kind.
TEST_F(V4l2Engine, SourcesSelectTheInputOfTheirTypeOrSayItIsMissing) {
    const FamilyCase* family = CurrentFamily();
    ASSERT_NE(family, nullptr) << "no expectations for this V4L2EMU_FAMILY";
    ASSERT_TRUE(engine->Previewing()) << (boxes.empty() ? "" : boxes.front());
    const char* missing[4] = {enginetext::kNoTunerInput, enginetext::kNoTunerInput,
                              enginetext::kNoCompositeInput, enginetext::kNoSVideoInput};
    for (int source : {2, 3, 0, 1}) {
        SCOPED_TRACE("source " + std::to_string(source));
        const int before = CardInput();
        boxes.clear();
        if (family->input[source] < 0) {
            EXPECT_EQ(engine->SourceState(source), kSourceMissing);
            EXPECT_FALSE(engine->SetSource(source));
            EXPECT_EQ(CardInput(), before);
            EXPECT_EQ(boxes, std::vector<std::string>{missing[source]});
            continue;
        }
        EXPECT_EQ(engine->SourceState(source), kSourcePresent);
        ASSERT_TRUE(engine->SetSource(source));
        EXPECT_EQ(CardInput(), family->input[source]);
        if (source < 2) {
            ASSERT_TRUE(engine->Tune(8)); // 181.25 MHz on both bands
        }
        const QImage frame = Frame(15);
        if (family->shows[source] == Shows::Black)
            EXPECT_LT(MeanLevel(frame), 30);
        else
            EXPECT_LT(DistanceFromBars(frame), 12);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}
