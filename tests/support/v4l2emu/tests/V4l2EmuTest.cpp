// The emulated card seen by independent clients: v4l2-compliance, GStreamer's v4l2src (read and
// mmap modes) and a plain V4L2 client of ours, each a separate process with the library preloaded.

#include "V4l2Emu.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using testsupport::BinDir;
using testsupport::Subprocess;

namespace {

constexpr auto kDeadline = 120s;

// Environment for one child: the emulator preloaded, libv4l2 off, the card's variables as given.
class EmuEnvironment {
public:
    explicit EmuEnvironment(std::vector<std::pair<std::string, std::string>> vars) {
        vars.emplace_back("LD_PRELOAD", BinDir() + "/../lib/libv4l2emu.so");
        for (auto& [name, value] : vars) {
            const char* old = std::getenv(name.c_str());
            m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            setenv(name.c_str(), value.c_str(), 1);
        }
        const char* libv4l2 = std::getenv("GST_V4L2_USE_LIBV4L2");
        m_saved.push_back(
            {"GST_V4L2_USE_LIBV4L2", libv4l2 ? std::optional<std::string>(libv4l2) : std::nullopt});
        unsetenv("GST_V4L2_USE_LIBV4L2");
    }
    ~EmuEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

struct Finished {
    int exit = -1;
    std::string out, err;
};

Finished RunToEnd(std::vector<std::string> argv) {
    Subprocess process(std::move(argv));
    Finished run;
    const auto code = process.Wait(kDeadline);
    run.exit = code ? *code : -1;
    run.out = process.Stdout();
    run.err = process.Stderr();
    return run;
}

std::string TempPath(const char* name) {
    return "/tmp/v4l2emu-test-" + std::to_string(getpid()) + "-" + name;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Y, U, V of the pixel pair at (x, y) of a YUYV frame.
v4l2emu::Yuv PixelAt(const uint8_t* frame, unsigned x, unsigned y) {
    const uint8_t* p = frame + y * v4l2emu::kBytesPerLine + (x & ~1u) * 2;
    return {p[0], p[1], p[3]};
}

// The centre of bar `bar` in the bars region.
v4l2emu::Yuv BarAt(const uint8_t* frame, unsigned bar) {
    return PixelAt(frame, bar * v4l2emu::kBarWidth + v4l2emu::kBarWidth / 2,
                   v4l2emu::kBarsHeight / 2);
}

::testing::AssertionResult ShowsBars(const uint8_t* frame) {
    for (unsigned bar = 0; bar < 7; ++bar) {
        const v4l2emu::Yuv got = BarAt(frame, bar), want = v4l2emu::kBars[bar];
        if (got.y != want.y || got.u != want.u || got.v != want.v)
            return ::testing::AssertionFailure()
                   << "bar " << bar << " is " << int(got.y) << "," << int(got.u) << ","
                   << int(got.v) << " instead of " << int(want.y) << "," << int(want.u) << ","
                   << int(want.v);
    }
    return ::testing::AssertionSuccess();
}

// The left edge of the moving box: the first white pixel on the box's middle row.
int BoxLeft(const uint8_t* frame) {
    for (unsigned x = 0; x < v4l2emu::kWidth; x += 2)
        if (PixelAt(frame, x, v4l2emu::kBoxTop + v4l2emu::kBoxSize / 2).y == v4l2emu::kWhite.y)
            return int(x);
    return -1;
}

// Snow: neutral chroma, and luma that varies wildly from pixel to pixel over the bars region.
bool IsSnow(const uint8_t* frame) {
    unsigned changes = 0;
    for (unsigned x = 0; x + 2 < v4l2emu::kWidth; x += 2) {
        const auto a = PixelAt(frame, x, 100), b = PixelAt(frame, x + 2, 100);
        if (a.u != 128 || a.v != 128)
            return false;
        if (std::abs(int(a.y) - int(b.y)) > 8)
            ++changes;
    }
    return changes > v4l2emu::kWidth / 4;
}

// Frames captured by gst-launch-1.0's v4l2src into a raw file.
std::vector<uint8_t> CaptureWithGst(const std::string& ioMode, int frames,
                                    const std::string& extraControls, const std::string& family) {
    const std::string out = TempPath("frames.yuv");
    std::vector<std::string> argv = {"/usr/bin/gst-launch-1.0",
                                     "-q",
                                     "v4l2src",
                                     "device=" + std::string(v4l2emu::kDefaultPath),
                                     "io-mode=" + ioMode,
                                     "num-buffers=" + std::to_string(frames)};
    if (!extraControls.empty())
        argv.push_back("extra-controls=" + extraControls);
    for (const char* rest : {"!", "video/x-raw,format=YUY2", "!", "filesink"})
        argv.push_back(rest);
    argv.push_back("location=" + out);
    Finished run;
    {
        EmuEnvironment env({{"V4L2EMU_FAMILY", family}});
        run = RunToEnd(argv);
    }
    EXPECT_EQ(run.exit, 0) << run.out << run.err;
    std::vector<uint8_t> data = ReadAll(out);
    unlink(out.c_str());
    return data;
}

TEST(V4l2Emu, ComplianceFindsNoFailureIncludingStreaming) {
    Finished run;
    {
        EmuEnvironment env({});
        run = RunToEnd({"/usr/bin/v4l2-compliance", "-d", v4l2emu::kDefaultPath, "-s", "10"});
    }
    std::smatch total;
    const std::regex summary(
        R"(Total for v4l2emu device \S+: (\d+), Succeeded: (\d+), Failed: (\d+), Warnings: (\d+))");
    ASSERT_TRUE(std::regex_search(run.out, total, summary)) << run.out << run.err;
    EXPECT_EQ(total[3], "0") << run.out;
    EXPECT_EQ(total[1], total[2]) << run.out;
    EXPECT_EQ(total[4], "0") << run.out;
    EXPECT_EQ(run.exit, 0) << run.out;
}

// Both of v4l2src's I/O modes reach EOS with whole frames: bars in order at default controls, the
// box moving from one frame to the next.
TEST(V4l2Emu, GstreamerCapturesBarsWithAMovingBoxInBothIoModes) {
    for (const char* mode : {"mmap", "rw"}) {
        SCOPED_TRACE(mode);
        const std::vector<uint8_t> data = CaptureWithGst(mode, 3, "", "saa7134");
        ASSERT_EQ(data.size(), 3u * v4l2emu::kSizeImage);
        const uint8_t* first = data.data();
        const uint8_t* second = first + v4l2emu::kSizeImage;
        EXPECT_TRUE(ShowsBars(first));
        EXPECT_TRUE(ShowsBars(second));
        const int a = BoxLeft(first), b = BoxLeft(second);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        EXPECT_NE(a, b);
        // The default station's carrier is drawn: the first digit's top row is lit ("6").
        EXPECT_EQ(PixelAt(first, v4l2emu::kDigitLeft + 1, v4l2emu::kDigitTop + 1).y,
                  v4l2emu::kWhite.y);
    }
}

// A control set through v4l2src changes the picture as the family's range says.
TEST(V4l2Emu, PictureControlsChangeTheBarsInEachFamily) {
    struct Case {
        const char* family;
        const char* controls;
        unsigned bar;
        v4l2emu::Yuv expected;
    };
    const Case cases[] = {
        // saa7134 brightness 200 of 0..255 (default 128): +72 levels on white's 180.
        {"saa7134", "c,brightness=200", 0, {252, 128, 128}},
        // bttv saturation 0: every bar loses its colour, yellow keeps its luma.
        {"bttv", "c,saturation=0", 1, {162, 128, 128}},
        // cx88 hue 0 of 0..255 (default 128): half a turn, yellow's chroma mirrored.
        {"cx88", "c,hue=0", 1, {162, 212, 114}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.controls);
        const std::vector<uint8_t> data = CaptureWithGst("mmap", 1, c.controls, c.family);
        ASSERT_EQ(data.size(), v4l2emu::kSizeImage);
        const v4l2emu::Yuv got = BarAt(data.data(), c.bar);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.u, c.expected.u);
        EXPECT_EQ(got.v, c.expected.v);
    }
}

// Tuning: the signal is 0 right after a frequency change, rises after the lock delay on a station
// only, and the picture is the station's bars there and snow elsewhere.
TEST(V4l2Emu, TunerLocksOnStationsOnlyAndNonStationsShowSnow) {
    struct Case {
        unsigned khz;
        bool station;
    };
    const Case cases[] = {{181250, true}, {181250 + 900, true}, {187250, false}, {100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.khz);
        const std::string frame = TempPath("probe.yuv");
        Finished run;
        {
            EmuEnvironment env({{"V4L2EMU_LOCK_MS", std::string("400")}});
            run = RunToEnd({BinDir() + "/v4l2emu-probe", v4l2emu::kDefaultPath,
                            std::to_string(c.khz), "400", frame});
        }
        ASSERT_EQ(run.exit, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("signal-at-tune 0\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.station ? "signal-after-lock 65535\n" : "signal-after-lock 0\n"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("bytesused 614400 field 4\n"), std::string::npos) << run.out;
        const std::vector<uint8_t> data = ReadAll(frame);
        unlink(frame.c_str());
        ASSERT_EQ(data.size(), v4l2emu::kSizeImage);
        if (c.station)
            EXPECT_TRUE(ShowsBars(data.data()));
        else
            EXPECT_TRUE(IsSnow(data.data()));
    }
}

} // namespace
