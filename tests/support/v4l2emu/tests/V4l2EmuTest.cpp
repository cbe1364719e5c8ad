// The emulated card seen by independent clients: v4l2-compliance, GStreamer's v4l2src (read and
// mmap modes), v4l2-ctl, ffmpeg, scantv and v4lctl, and a plain V4L2 client of ours, each a
// separate process with the library preloaded.

#include "V4l2Emu.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <cstdio>
#include <csignal>
#include <memory>
#include <string>
#include <tuple>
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
        // A card state of this test process's own, so tests running side by side never share
        // one (processes started under one environment do, as users of one device do).
        vars.emplace_back("V4L2EMU_STATE", "/dev/shm/v4l2emu-test-" + std::to_string(getpid()));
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
                                    const std::string& extraControls, const std::string& family,
                                    const std::string& property = {}) {
    const std::string out = TempPath("frames.yuv");
    std::vector<std::string> argv = {"/usr/bin/gst-launch-1.0",
                                     "-q",
                                     "v4l2src",
                                     "device=" + std::string(v4l2emu::kDefaultPath),
                                     "io-mode=" + ioMode,
                                     "num-buffers=" + std::to_string(frames)};
    if (!extraControls.empty())
        argv.push_back("extra-controls=" + extraControls);
    if (!property.empty())
        argv.push_back(property);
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

// The tool's summary: every test passed, no warning.
void ExpectNoComplianceFailure(const Finished& run) {
    // "Total for v4l2emu device PATH: TOTAL, Succeeded: OK, Failed: FAILED, Warnings: WARNINGS"
    const size_t at = run.out.find("Total for v4l2emu device ");
    ASSERT_NE(at, std::string::npos) << run.out << run.err;
    const size_t colon = run.out.find(": ", at);
    ASSERT_NE(colon, std::string::npos) << run.out;
    unsigned total = 0, succeeded = 0, failed = 1, warnings = 1;
    ASSERT_EQ(std::sscanf(run.out.c_str() + colon, ": %u, Succeeded: %u, Failed: %u, Warnings: %u",
                          &total, &succeeded, &failed, &warnings),
              4)
        << run.out;
    EXPECT_EQ(failed, 0u) << run.out;
    EXPECT_EQ(succeeded, total) << run.out;
    EXPECT_EQ(warnings, 0u) << run.out;
    EXPECT_EQ(run.exit, 0) << run.out;
}

TEST(V4l2Emu, ComplianceFindsNoFailureIncludingStreaming) {
    // The default card; a grabber whose standards the tool sets in turn, 625-line ones among
    // them (720x576); a grabber without standards.
    for (const char* family : {"saa7134", "stk1160", "hdmi"}) {
        SCOPED_TRACE(family);
        Finished run;
        {
            EmuEnvironment env({{"V4L2EMU_FAMILY", family}, {"V4L2EMU_SOURCE_STD", "PAL_BG"}});
            run = RunToEnd({"/usr/bin/v4l2-compliance", "-d", v4l2emu::kDefaultPath, "-s", "10"});
        }
        ExpectNoComplianceFailure(run);
    }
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

// The lines of `text` that start with `prefix`, the rest of each.
std::vector<std::string> LinesAfter(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while ((at = text.find(prefix, at)) != std::string::npos) {
        at += prefix.size();
        found.push_back(text.substr(at, text.find('\n', at) - at));
    }
    return found;
}

// VIDIOC_ENUMSTD as the kernel has it: the card's standards by the kernel's names, in the
// kernel's order (a set such as "NTSC" or "PAL" first where the card has all of it, then its
// members not yet listed: "PAL-BG" takes PAL-B, -B1 and -G with it).
TEST(V4l2Clients, StandardsCarryTheKernelsNamesInItsOrder) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"saa7134",
         {"NTSC",  "NTSC-M",  "NTSC-M-JP", "NTSC-M-KR", "NTSC-443", "PAL",     "PAL-BG",
          "PAL-H", "PAL-I",   "PAL-DK",    "PAL-M",     "PAL-N",    "PAL-Nc",  "PAL-60",
          "SECAM", "SECAM-B", "SECAM-G",   "SECAM-H",   "SECAM-DK", "SECAM-L", "SECAM-Lc"}},
        {"cx88",
         {"NTSC-M", "NTSC-M-JP", "NTSC-443", "PAL-BG", "PAL-I", "PAL-DK", "PAL-M", "PAL-N",
          "PAL-Nc", "PAL-60", "SECAM-B", "SECAM-G", "SECAM-H", "SECAM-DK", "SECAM-L"}},
        {"usbtv", {"NTSC",    "NTSC-M",  "NTSC-M-JP", "NTSC-M-KR", "NTSC-443", "PAL",     "PAL-BG",
                   "PAL-H",   "PAL-I",   "PAL-DK",    "PAL-M",     "PAL-Nc",   "PAL-60",  "SECAM",
                   "SECAM-B", "SECAM-G", "SECAM-H",   "SECAM-DK",  "SECAM-L",  "SECAM-Lc"}},
        {"hdmi", {}},
    };
    for (const auto& [family, names] : cases) {
        Finished run;
        {
            EmuEnvironment env({{"V4L2EMU_FAMILY", std::string(family)}});
            run = RunToEnd({"/usr/bin/v4l2-ctl", "-d", v4l2emu::kDefaultPath, "--list-standards"});
        }
        ASSERT_EQ(run.exit, 0) << run.out << run.err;
        EXPECT_EQ(LinesAfter(run.out, "Name        : "), names) << family;
    }
}

// A composite source sent in PAL-B/G, captured by v4l2src in each standard it sets: the format
// is the standard's (720x576 for 625 lines), the bars keep their colour only in a PAL standard
// of 625 lines, and roll under a 525-line one. QUERYSTD tells the source as far as the family
// can; the record names every standard set.
TEST(V4l2Clients, TheSourceShowsOnlyInItsOwnStandard) {
    struct Case {
        const char* set; // v4l2src's name
        unsigned width, height;
        bool colour, rolling;
    };
    const Case cases[] = {
        {"PAL-BG", v4l2emu::k625Width, v4l2emu::k625Height, true, false},
        {"SECAM-L", v4l2emu::k625Width, v4l2emu::k625Height, false, false},
        {"NTSC-M", v4l2emu::kWidth, v4l2emu::kHeight, false, true},
    };
    const std::string log = TempPath("std.log");
    unlink(log.c_str());
    EmuEnvironment env({{"V4L2EMU_SOURCE_STD", "PAL_BG"}, {"V4L2EMU_STD_LOG", log}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // v4l2src sets the standard (the set of its colour system: "PAL" for PAL-BG), then
        // captures the grabber's first input, composite.
        const std::vector<uint8_t> data =
            CaptureWithGst("mmap", 2, "", "stk1160", std::string("norm=") + c.set);
        const size_t size = size_t(c.width) * c.height * 2;
        ASSERT_EQ(data.size(), 2 * size);
        // The yellow bar's chroma on the middle of its column, in the second frame.
        const uint8_t* second = data.data() + size;
        const size_t bar = (c.width / 7) * 3 / 2 & ~size_t(1);
        const uint8_t* pair = second + (v4l2emu::kBarsHeight / 2) * c.width * 2 + bar * 2;
        EXPECT_EQ(pair[1] != 128 || pair[3] != 128, c.colour)
            << int(pair[1]) << "," << int(pair[3]);
        // The first row of the black band below the bars, in each frame: it moves as the
        // picture rolls.
        const auto bandTop = [&](const uint8_t* frame) {
            for (unsigned row = 0; row < c.height; ++row)
                if (frame[row * c.width * 2] == v4l2emu::kBlack.y)
                    return row;
            return c.height;
        };
        const unsigned first = bandTop(data.data()), next = bandTop(second);
        EXPECT_EQ(first != next, c.rolling) << first << " " << next;
        if (!c.rolling) {
            EXPECT_EQ(first, v4l2emu::kBarsHeight);
        }
    }
    const Finished set =
        RunToEnd({"/usr/bin/v4l2-ctl", "-d", v4l2emu::kDefaultPath, "-s", "secam-l"});
    EXPECT_EQ(set.exit, 0) << set.out << set.err;
    std::ifstream in(log);
    std::vector<std::string> record;
    for (std::string line; std::getline(in, line);)
        record.push_back(line);
    unlink(log.c_str());
    EXPECT_EQ(record, (std::vector<std::string>{"PAL 0x000000ff", "SECAM 0x00ff0000",
                                                "NTSC 0x0000b000", "SECAM-L 0x00400000"}));

    // What VIDIOC_QUERYSTD says of the source on composite (input 1) and on S-video without a
    // signal (input 2), by family; "" where the family cannot tell (ENOTTY).
    const std::tuple<const char*, const char*, const char*> detected[] = {
        {"saa7134", "1", "Video Standard = 0x00000007"},
        {"bttv", "1", "Video Standard = 0x00ff06ff"}, // V4L2_STD_625_50: 50 Hz, nothing more
        {"saa7134", "2", "Video Standard = 0x00000000"},
        {"cx88", "1", ""},
    };
    for (const auto& [family, input, want] : detected) {
        SCOPED_TRACE(std::string(family) + " input " + input);
        EmuEnvironment familyEnv({{"V4L2EMU_FAMILY", std::string(family)}});
        const Finished run = RunToEnd({"/usr/bin/v4l2-ctl", "-d", v4l2emu::kDefaultPath, "-i",
                                       input, "--get-detected-standard"});
        if (*want == '\0') {
            EXPECT_NE(run.exit, 0);
            EXPECT_NE((run.out + run.err).find("VIDIOC_QUERYSTD: failed: Inappropriate ioctl"),
                      std::string::npos)
                << run.out << run.err;
        } else {
            EXPECT_EQ(run.exit, 0) << run.err;
            EXPECT_NE(run.out.find(want), std::string::npos) << run.out;
        }
    }
}

// v4l2-ctl sets the tuner, input, control and standard in one process and reads them back in
// another, as on a kernel device; lists the controls; streams through mmap buffers. v4lctl goes
// through libv4l2's raw system calls and sign-extended requests, and changes the same card.
TEST(V4l2Clients, V4l2CtlAndV4lctlShareTheCardAcrossProcesses) {
    EmuEnvironment env({});
    const std::string dev = v4l2emu::kDefaultPath;
    // A user of the card for the whole test, as a running viewer would be.
    Subprocess holder({"/usr/bin/v4l2-ctl", "-d", dev, "--sleep", "600"});
    const auto ctl = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"/usr/bin/v4l2-ctl", "-d", dev});
        return RunToEnd(args);
    };
    // Standard 2 of the list: NTSC-M-JP.
    Finished set = ctl({"-f", "181.25", "-i", "1", "-c", "brightness=200", "-s", "2"});
    ASSERT_EQ(set.exit, 0) << set.out << set.err;
    Finished get = ctl({"-F", "-I", "-C", "brightness", "-S", "-T"});
    ASSERT_EQ(get.exit, 0) << get.out << get.err;
    for (const char* expected :
         {"(181.250000 MHz)", "Video input : 1 (Composite1", "brightness: 200", "\tNTSC-M-JP\n",
          "Capabilities         : 62.5 kHz multi-standard"})
        EXPECT_NE(get.out.find(expected), std::string::npos) << expected << "\n" << get.out;
    Finished list = ctl({"--list-ctrls"});
    for (const char* control : {"brightness", "contrast", "saturation", "hue", "mute"})
        EXPECT_NE(list.out.find(control), std::string::npos) << control << "\n" << list.out;

    const std::string frames = TempPath("ctl.yuv");
    Finished stream =
        ctl({"--stream-mmap", "--stream-count", "3", "--stream-to", frames, "--stream-skip", "1"});
    EXPECT_EQ(stream.exit, 0) << stream.out << stream.err;
    const std::vector<uint8_t> data = ReadAll(frames);
    unlink(frames.c_str());
    ASSERT_EQ(data.size(), 3u * v4l2emu::kSizeImage);
    // The composite input's bars, brightened by 200 - 128 levels on white.
    EXPECT_EQ(BarAt(data.data(), 0).y, 252);

    Finished v4lctl = RunToEnd({"/usr/bin/v4lctl", "-c", dev, "bright", "100"});
    EXPECT_EQ(v4lctl.exit, 0) << v4lctl.out << v4lctl.err;
    v4lctl = RunToEnd({"/usr/bin/v4lctl", "-c", dev, "setinput", "Television"});
    EXPECT_EQ(v4lctl.exit, 0) << v4lctl.out << v4lctl.err;
    get = ctl({"-I", "-C", "brightness"});
    EXPECT_NE(get.out.find("Video input : 0 (Television"), std::string::npos) << get.out;
    EXPECT_NE(get.out.find("brightness: 100"), std::string::npos) << get.out;
    // Through libv4l2 (the default) and through xawtv's own V4L2 driver, whose requests arrive
    // sign-extended to 64 bits.
    for (const char* driver : {"libv4l", "v4l2"}) {
        v4lctl = RunToEnd({"/usr/bin/v4lctl", "-D", driver, "-c", dev, "list"});
        EXPECT_NE(v4lctl.out.find("NTSC NTSC-M NTSC-M-JP NTSC-M-KR"), std::string::npos)
            << driver << "\n"
            << v4lctl.out << v4lctl.err;
    }
    holder.Signal(SIGTERM);
    holder.Wait(kDeadline);
}

// ffmpeg finds the standard by the name "NTSC" and captures the tuner's station.
TEST(V4l2Clients, FfmpegCapturesWithTheNtscStandard) {
    const std::string out = TempPath("ffmpeg.yuv");
    Finished run;
    {
        EmuEnvironment env({});
        run = RunToEnd({"/usr/bin/ffmpeg", "-hide_banner", "-nostdin", "-f", "v4l2", "-standard",
                        "NTSC", "-i", v4l2emu::kDefaultPath, "-frames:v", "2", "-f", "rawvideo",
                        "-pix_fmt", "yuyv422", "-y", out});
    }
    EXPECT_EQ(run.exit, 0) << run.err;
    const std::vector<uint8_t> data = ReadAll(out);
    unlink(out.c_str());
    ASSERT_EQ(data.size(), 2u * v4l2emu::kSizeImage) << run.err;
    EXPECT_TRUE(ShowsBars(data.data() + v4l2emu::kSizeImage));
}

// scantv tunes the US broadcast band through libv4l2 and finds exactly the emulated stations.
TEST(V4l2Clients, ScantvFindsTheStationsOfChannels3_8And21) {
    const std::string out = TempPath("scantv.conf");
    Finished run;
    {
        EmuEnvironment env({});
        run = RunToEnd({"/usr/bin/scantv", "-c", v4l2emu::kDefaultPath, "-C", "/dev/null", "-n",
                        "NTSC", "-f", "us-bcast", "-i", "Television", "-o", out});
    }
    EXPECT_EQ(run.exit, 0) << run.out << run.err;
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(out.c_str());
    EXPECT_EQ(LinesAfter(text, "channel = "), (std::vector<std::string>{"3", "8", "21"}))
        << text << run.err;
}

// A child forked while other threads stream and read controls never hangs in the emulated
// close() or open(): 200 forks, under two busy loops.
TEST(V4l2Clients, ForkedChildrenNeverHangUnderAStreamingCard) {
    std::vector<std::unique_ptr<Subprocess>> load;
    for (int i = 0; i < 2; ++i)
        load.push_back(std::make_unique<Subprocess>(
            std::vector<std::string>{"/bin/sh", "-c", "while :; do :; done"}));
    Finished run;
    {
        EmuEnvironment env({});
        run = RunToEnd({BinDir() + "/v4l2emu-probe", "--forks", v4l2emu::kDefaultPath, "200"});
    }
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, "forks 200 hung 0\n") << run.err;
}

// The sysfs entries a client reads for the device node answer for the emulated path.
TEST(V4l2Clients, SysfsEntriesAnswerForThePath) {
    const std::string dir = "/sys/class/video4linux/video-emu0";
    Finished name, dev, link, list;
    {
        EmuEnvironment env({});
        name = RunToEnd({"/bin/cat", dir + "/name"});
        dev = RunToEnd({"/bin/cat", dir + "/dev"});
        link = RunToEnd({"/bin/readlink", dir + "/device"});
        list = RunToEnd({"/bin/ls", "/sys/class/video4linux"});
    }
    EXPECT_EQ(list.out, "video-emu0\n") << list.err;
    EXPECT_EQ(name.out, std::string(v4l2emu::kCardName) + "\n") << name.err;
    EXPECT_EQ(dev.out, "81:250\n") << dev.err;
    EXPECT_EQ(link.out, "../../../platform/v4l2emu\n") << link.err;
}

} // namespace
