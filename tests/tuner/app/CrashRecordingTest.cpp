// The built VondraTV killed (SIGKILL) while it records, at ten moments of a recording in each
// format, started as a user starts one (the record command, the capture dialog's Return): the
// next start mends what the crash left, says so in one box naming the file, and the file then
// plays: its duration is within a second of the frames it holds, and a seek into its middle
// decodes.

#include "common/RecordingOptions.h"
#include "common/TunerCommand.h"
#include "platform/store/Registry.h"
#include "platform/x11/WindowSearch.h"
#include "tests/support/Desktop.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testsupport::Subprocess;
using testsupport::WaitUntil;

// Bytes of a recording that hold frames whatever its format: well past any header.
constexpr std::uintmax_t kFramesIn = 64 * 1024;

std::uintmax_t FileSize(const std::string& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

HWND WaitForTitle(const char* title) {
    HWND found = 0;
    WaitUntil(
        [&] {
            found = FindWindowA(nullptr, title);
            return found != 0;
        },
        60s);
    return found;
}

TEST(CrashRecording, KilledWhileRecordingIsMendedAtTheNextStartAndPlays) {
    testsupport::UseKoreanDesktop();
    testsupport::TempConfig config;
    testsupport::XvfbServer server(1024, 768, 24);
    ASSERT_TRUE(server.Started());
    for (recording::Format format : recording::kFormats) {
        for (int moment = 0; moment < 10; ++moment) {
            const std::string name = std::string(recording::NameOf(format)) + " killed " +
                                     std::to_string(200 + moment * 450) + " ms in";
            SCOPED_TRACE(name);
            recording::WriteStored({format, recording::Rate::Full, recording::Rate::Reduced});
            const std::string file = config.VideosDir() + "/crash-" + std::to_string(moment) + "." +
                                     recording::ExtensionOf(format);
            std::filesystem::create_directories(config.VideosDir());
            {
                HKEY key = nullptr;
                RegCreateKeyA(HKEY_LOCAL_MACHINE, "SoftWare\\QuelMar\\VondraTuner\\Video", &key);
                RegSetValueExA(key, "Capture", 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(file.c_str()),
                               static_cast<DWORD>(file.size() + 1));
                RegCloseKey(key);
            }
            auto tuner =
                std::make_unique<Subprocess>(std::vector<std::string>{testsupport::TunerPath()});
            const HWND video = WaitForTitle(testsupport::kVideoTitle);
            ASSERT_NE(video, 0u) << tuner->Stderr();
            Display* d = XOpenDisplay(nullptr);
            ASSERT_NE(d, nullptr);
            testsupport::SendTunerCommand(d, video, TC_CAPTURE, 0);
            XCloseDisplay(d);
            const HWND setup = WaitForTitle("캡처설정");
            ASSERT_NE(setup, 0u) << tuner->Stderr();
            testsupport::PressKeys(setup, "Return");
            // Frames are in the file (an MP4 has its first fragment, a second's worth).
            ASSERT_TRUE(WaitUntil([&] { return FileSize(file) > kFramesIn; }, 60s))
                << tuner->Stderr();
            // The moment: 0.2 s to 4.25 s later.
            std::this_thread::sleep_for(std::chrono::milliseconds(200 + moment * 450));
            tuner->Signal(SIGKILL);
            tuner->Wait(30s);
            ASSERT_TRUE(recording::ReadUnfinished()) << "no mark of the recording";

            // The next start: the box, then the windows.
            auto next =
                std::make_unique<Subprocess>(std::vector<std::string>{testsupport::TunerPath()});
            const HWND box = WaitForTitle("녹화 파일 복구");
            ASSERT_NE(box, 0u) << next->Stderr();
            testsupport::PressKeys(box, "Return");
            ASSERT_NE(WaitForTitle(testsupport::kVideoTitle), 0u) << next->Stderr();
            next->Signal(SIGTERM);
            ASSERT_EQ(next->Wait(30s), 0) << next->Stderr();
            EXPECT_FALSE(recording::ReadUnfinished());
            // What the box said, as the program also logs it: the file, and where it is now.
            const std::string log = next->Stderr();
            EXPECT_NE(log.find("unfinished recording " + file), std::string::npos) << log;
            const std::string mended = format == recording::Format::MkvFfv1
                                           ? file.substr(0, file.size() - 4) + "-mended.mkv"
                                           : file;
            ASSERT_TRUE(std::filesystem::exists(file)) << "the original is kept";
            ASSERT_TRUE(std::filesystem::exists(mended)) << log;

            const testsupport::MediaProbe p(mended, true);
            const double rate = p.Number("video", "r_frame_rate");
            const long frames = std::lround(p.Number("video", "nb_read_frames"));
            const double duration = p.Number("format", "duration");
            EXPECT_GT(rate, 0) << p.Value("video", "r_frame_rate");
            EXPECT_NEAR(duration, frames / rate, 1.0)
                << frames << " frames, duration " << p.Value("format", "duration");
            // A seek into the middle lands on a frame that decodes.
            Subprocess seek({"/usr/bin/ffmpeg", "-v", "error", "-ss", std::to_string(duration / 2),
                             "-i", mended, "-frames:v", "1", "-f", "null", "-"});
            EXPECT_EQ(seek.Wait(60s), 0) << seek.Stderr();
        }
    }
}

} // namespace
