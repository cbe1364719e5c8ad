// program_bench: VondraTV as a user starts it (its own process, on a private Xvfb with openbox,
// the virtual TV card), against gst-launch-1.0 showing the same picture:
//   start      exec to the first frame on the screen, both detected by the test picture's blue
//              bar appearing in the window (VondraTV starts on channel 4, the same picture):
//              the first start of each (VondraTV's settings folder holding only the channel
//              list), then N further starts of each in turns: min/median/p90/max;
//   CPU        user + system seconds per second while previewing, after a warm-up;
//   memory     VmRSS and Pss while previewing;
//   channels   channel-up key presses (XTest, Up, on the focused video window, timed from the
//              server having it) to the first frame of the new channel on the screen, over N
//              presses: min/median/p90/max, and the presses never seen, listed; then as many
//              changes made by the tuner's command message to the video window, which is what
//              the panel sends once the pressed key is drawn up again.
// The channel keys stop on 4, 5, 6, 7, 11, 12, 13 and 14, so every press changes between a
// station's picture (smpte, ball, pinwheel, colors: smooth in the band the detector reads) and
// snow, which the screen shows unmistakably.
// Then the peer on the emulated V4L2 card (libv4l2emu.so preloaded into each program, channel 8
// a station): VondraTV against xawtv showing it, side by side in one run: start to the first
// picture, CPU and memory while previewing; and the tuner's antenna scan (vondra-command scan)
// against scantv's, in seconds a channel.
// Usage: program_bench [peer] [cpu seconds] [channel changes] [further starts]
// ("peer": only the emulated card's part)

#include "common/SettingsLayout.h"
#include "common/TunerCommand.h"
#include "platform/media/drivers/virtual/VirtualCaptureFilter.h"
#include "platform/store/Registry.h"
#include "tests/support/Desktop.h"
#include "tests/support/TempConfig.h"
#include "tests/support/XvfbServer.h"
#include "bench/media/ProcStats.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace settings;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

using bench::CpuSeconds;

// A "Name:   1234 kB" line of a /proc file, in kB; -1 when absent.
long ProcKb(pid_t pid, const char* file, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name, 0) == 0)
            return std::atol(line.c_str() + std::strlen(name));
    return -1;
}

// Starts `args`; `quiet` sends its output to /dev/null.
pid_t Spawn(const std::vector<std::string>& args, bool quiet = false) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void End(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

bool WaitFor(const std::function<bool()>& done, double seconds = 30) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (done())
            return true;
        usleep(200);
    }
    return false;
}

bool Named(Display* d, Window w, const char* title) {
    char* name = nullptr;
    const bool same = XFetchName(d, w, &name) && name && std::strcmp(name, title) == 0;
    if (name)
        XFree(name);
    return same;
}

bool ClassIs(Display* d, Window w, const char* cls) {
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint))
        return false;
    const bool same = hint.res_class && std::strcmp(hint.res_class, cls) == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return same;
}

// The X window the renderer's sink draws into: the mapped override-redirect window inside
// the video window.
Window PictureOf(Display* d, Window video) {
    return testsupport::FindWindowBelow(d, video, [&](Window w) {
        XWindowAttributes a;
        return w != video && XGetWindowAttributes(d, w, &a) && a.override_redirect &&
               a.map_state == IsViewable;
    });
}

// Where the card's picture lies in the picture window: the renderer scales it to the whole
// window.
struct Rect {
    int x, y, width, height;
};
Rect Content(const XWindowAttributes& a) {
    return {0, 0, a.width, a.height};
}

// Reads the right copy of the card's frame counter from the picture window (the control panel,
// centred over the video window, can cover the left copy and the bottom row); -1 if any block
// is neither clearly white nor clearly black.
int Counter(Display* d, Window picture) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, picture, &a) || a.map_state != IsViewable)
        return -1;
    const FrameCounterBlock top = CounterBlock(640, 480, 1, 0);
    const FrameCounterBlock bottom = CounterBlock(640, 480, 1, kFrameCounterBits - 1);
    const Rect c = Content(a);
    const int x = c.x + (2 * top.x + top.width) * c.width / 1280;
    const int y0 = c.y + top.y * c.height / 480;
    const int y1 = c.y + (bottom.y + bottom.height) * c.height / 480;
    XImage* image = XGetImage(d, picture, x, y0, 1, y1 - y0, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    int number = 0;
    for (int bit = 0; bit < kFrameCounterBits && number >= 0; ++bit) {
        const FrameCounterBlock b = CounterBlock(640, 480, 1, bit);
        const int y = c.y + (2 * b.y + b.height) * c.height / 960 - y0;
        const unsigned long p = XGetPixel(image, 0, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
        const int grey = (r + g + bl) / 3;
        if (std::abs(r - bl) > 40 || (grey > 70 && grey < 185))
            number = -1;
        else
            number = number << 1 | (grey >= 128);
    }
    XDestroyImage(image);
    return number;
}

// The first frame on the screen, detected the same way for VondraTV's picture window and the
// bare pipeline's window: the test picture's blue bar (the rightmost of the seven, clear of
// the counter column and the panel) where the window is black before its first frame. The
// point lies in that bar whether the picture fills the window or keeps its 4:3 shape inside
// it.
bool BarsShown(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(d, w, a.width * 93 / 100, a.height / 3, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return (p & 0xFF) > 140 && ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60;
}

using testsupport::Classify;
using testsupport::kSnowAbove;
using testsupport::kStationBelow;
using testsupport::Roughness;
using testsupport::Shows;

void Store(const char* key, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY k = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExA(k, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(k);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void Print(const char* what, std::vector<double> v) {
    if (v.empty()) {
        std::printf("%s: no samples\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("%s (%zu): min %.1f ms, median %.1f ms, p90 %.1f ms, max %.1f ms\n", what, v.size(),
                v.front(), v[v.size() / 2], v[v.size() * 9 / 10], v.back());
}

constexpr const char* kVideoTitle = "Vondra Tuner( WIN2000 )";

struct Started {
    pid_t pid = 0;
    Window window = 0;  // the program's top-level window
    Window picture = 0; // where the picture is drawn
    double ms = 0;      // exec to the first frame on the screen
};

// Starts `args` and waits for the first frame on the screen in the window `find` accepts, in
// the picture window `picture` finds in it.
Started StartAndWatch(Display* d, const std::vector<std::string>& args,
                      const std::function<bool(Window)>& find,
                      const std::function<Window(Window)>& picture) {
    Started s;
    const auto start = Clock::now();
    s.pid = Spawn(args);
    WaitFor([&] {
        if (!s.window)
            s.window = testsupport::FindWindowBelow(d, DefaultRootWindow(d), find);
        s.picture = s.window ? picture(s.window) : 0;
        return s.picture && BarsShown(d, s.picture);
    });
    s.ms = Ms(Clock::now() - start);
    return s;
}

Started StartTV(Display* d, const std::string& bin) {
    return StartAndWatch(
        d, {bin + "VondraTV"}, [&](Window w) { return Named(d, w, kVideoTitle); },
        [&](Window w) { return PictureOf(d, w); });
}

Started StartBare(Display* d, const std::string& pipeline) {
    return StartAndWatch(
        d, {"sh", "-c", "exec gst-launch-1.0 -q " + pipeline},
        [&](Window w) { return ClassIs(d, w, "GStreamer"); }, [](Window w) { return w; });
}

// Ends the program and waits for its window to leave the server, so the next start finds only
// its own.
void Stop(Display* d, const Started& s) {
    End(s.pid);
    WaitFor([&] {
        XWindowAttributes a;
        return !XGetWindowAttributes(d, s.window, &a);
    });
}

struct Changes {
    std::vector<double> ms;
    std::vector<int> unseen, unsettled;
    int stationMax = -1, snowMin = 1000; // the detector's margin, from the settled readings
};

// `count` channel changes on the picture. Before each the picture has to settle: the same
// clear reading over at least two newer frames (by the right counter copy), so the previous
// change is wholly on the screen. `request` makes the change (given what the screen shows) and
// returns once the server has the request (XSync); `done`, when given, follows it (a key's
// release). The change counts only when the band clearly shows the other kind of picture on a
// frame other than the one on the screen at the request.
Changes MeasureChanges(Display* d, Window picture, int count,
                       const std::function<void(Shows)>& request,
                       const std::function<void()>& done) {
    Changes c;
    for (int i = 0; i < count; ++i) {
        Shows before = Shows::Unclear;
        int firstFrame = -1, roughness = -1;
        const bool settled = WaitFor(
            [&] {
                const int r = Roughness(d, picture);
                const int frame = Counter(d, picture);
                const Shows now = Classify(r);
                if (now == Shows::Unclear || frame < 0 || now != before) {
                    before = now;
                    firstFrame = frame;
                    return false;
                }
                roughness = r;
                return (frame - firstFrame + 4096) % 4096 >= 2;
            },
            10);
        if (!settled) {
            c.unsettled.push_back(i);
            continue;
        }
        if (before == Shows::Station)
            c.stationMax = std::max(c.stationMax, roughness);
        else
            c.snowMin = std::min(c.snowMin, roughness);
        usleep((i % 7) * 9500); // the next request at another point of the frame
        request(before);
        const auto requested = Clock::now();
        const int requestFrame = Counter(d, picture);
        if (done)
            done();
        if (WaitFor(
                [&] {
                    const Shows now = Classify(Roughness(d, picture));
                    if (now == before || now == Shows::Unclear)
                        return false;
                    const int frame = Counter(d, picture);
                    return frame >= 0 && frame != requestFrame;
                },
                10))
            c.ms.push_back(Ms(Clock::now() - requested));
        else
            c.unseen.push_back(i);
    }
    return c;
}

std::string List(const std::vector<int>& v) {
    std::string text;
    for (int i : v)
        text += " " + std::to_string(i);
    return text;
}

void Report(const char* what, const Changes& c, int count) {
    Print(what, c.ms);
    std::printf("  %zu of %d seen; unseen in 10 s: %zu [%s ]; picture never settled before: %zu "
                "[%s ]; band roughness of a settled station <= %d (threshold %d), of settled "
                "snow >= %d (threshold %d)\n",
                c.ms.size(), count, c.unseen.size(), List(c.unseen).c_str(), c.unsettled.size(),
                List(c.unsettled).c_str(), c.stationMax, kStationBelow, c.snowMin, kSnowAbove);
}

// The emulated card for the programs started next: the emulator preloaded, the card's node a
// file of its own (so nothing else on the machine is touched), its shared state beside it.
class EmulatedCard {
public:
    explicit EmulatedCard(const std::string& folder)
        : m_node(folder + "/video-emu0"), m_state(folder + "/emu-state") {
        std::ofstream(m_node).put('\n');
    }
    const std::string& Node() const { return m_node; }
    // Sets the environment a child started now inherits; Leave() takes it away again.
    void Enter() const {
        setenv("LD_PRELOAD", VONDRA_V4L2EMU, 1);
        setenv("V4L2EMU_PATH", m_node.c_str(), 1);
        setenv("V4L2EMU_PATH_FILE", "1", 1);
        setenv("V4L2EMU_STATE", m_state.c_str(), 1);
    }
    static void Leave() {
        for (const char* name :
             {"LD_PRELOAD", "V4L2EMU_PATH", "V4L2EMU_PATH_FILE", "V4L2EMU_STATE"})
            unsetenv(name);
    }

private:
    std::string m_node, m_state;
};

struct Preview {
    Started started;
    double cpu = 0;
    long rss = 0, pss = 0;
};

// CPU and memory of a started program while it previews, after a warm-up.
void MeasurePreview(Preview& p, int cpuSeconds) {
    sleep(2);
    const double before = CpuSeconds(p.started.pid);
    sleep(static_cast<unsigned>(cpuSeconds));
    p.cpu = (CpuSeconds(p.started.pid) - before) / cpuSeconds;
    p.rss = ProcKb(p.started.pid, "status", "VmRSS:");
    p.pss = ProcKb(p.started.pid, "smaps_rollup", "Pss:");
}

// Runs a program to its end, its output dropped; its wall time in seconds, or -1 when it failed.
double TimeRun(const std::vector<std::string>& args) {
    const auto start = Clock::now();
    const pid_t pid = Spawn(args, true);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Channels of the US broadcast table scantv goes through (2..83), and of the tuner's antenna
// band (2..69).
constexpr int kScantvChannels = 82;
constexpr int kAntennaChannels = 68;

void PeerRun(Display* d, const std::string& bin, int cpuSeconds, int starts) {
    char folder[] = "/tmp/program-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("program_bench: mkdtemp");
        return;
    }
    const EmulatedCard card(folder);
    const std::string node = card.Node();
    Store("Software\\Vondra\\Devices", "V4L2Paths", REG_SZ, node.c_str(),
          static_cast<DWORD>(node.size() + 1));
    const DWORD eight = 8, zero = 0;
    Store(kChannelKey, kTVChannel, REG_DWORD, &eight, sizeof eight);
    Store(kChannelKey, kSource, REG_DWORD, &zero, sizeof zero);
    // xawtv's own settings: the same station on the tuner input, in a home of its own.
    const std::string home = std::string(folder) + "/home";
    mkdir(home.c_str(), 0700);
    std::ofstream(home + "/.xawtv") << "[global]\nfreqtab = us-bcast\n\n[defaults]\n"
                                       "input = Television\nnorm = NTSC\n\n[Station 8]\n"
                                       "channel = 8\n";
    const std::string realHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::vector<std::string> xawtv = {"xawtv", "-nodga", "-c", node};

    auto startTV = [&] {
        card.Enter();
        Started s = StartTV(d, bin);
        EmulatedCard::Leave();
        return s;
    };
    auto startPeer = [&] {
        card.Enter();
        setenv("HOME", home.c_str(), 1);
        Started s = StartAndWatch(
            d, xawtv, [&](Window w) { return ClassIs(d, w, "Xawtv"); }, [](Window w) { return w; });
        setenv("HOME", realHome.c_str(), 1);
        EmulatedCard::Leave();
        return s;
    };

    Preview tv{startTV()}, peer{};
    MeasurePreview(tv, cpuSeconds);
    XWindowAttributes pa{};
    XGetWindowAttributes(d, tv.started.picture, &pa);
    // The tuner's antenna scan, as `vondra-command scan antenna` asks the running program.
    const double tvScan = TimeRun({bin + "vondra-command", "scan", "antenna"});
    Stop(d, tv.started);

    peer.started = startPeer();
    XWindowAttributes xa{};
    XGetWindowAttributes(d, peer.started.window, &xa);
    MeasurePreview(peer, cpuSeconds);
    Stop(d, peer.started);

    card.Enter();
    const std::string scantvOut = std::string(folder) + "/scantv.conf";
    const double peerScan = TimeRun({"scantv", "-c", node, "-C", "/dev/null", "-n", "NTSC", "-f",
                                     "us-bcast", "-i", "Television", "-o", scantvOut});
    EmulatedCard::Leave();

    std::vector<double> tvStarts, peerStarts;
    for (int i = 0; i < starts; ++i) {
        const Started t = startTV();
        tvStarts.push_back(t.ms);
        Stop(d, t);
        const Started x = startPeer();
        peerStarts.push_back(x.ms);
        Stop(d, x);
    }
    std::filesystem::remove_all(folder);

    std::printf(
        "\nemulated V4L2 card, channel 8 (29.97 frames/s, 640 x 480): VondraTV's picture %d x "
        "%d (deinterlaced), xawtv's window %d x %d\n",
        pa.width, pa.height, xa.width, xa.height);
    std::printf("first start to first picture: VondraTV %.0f ms, xawtv %.0f ms\n", tv.started.ms,
                peer.started.ms);
    Print("later starts to first picture, VondraTV", tvStarts);
    Print("later starts to first picture, xawtv", peerStarts);
    std::printf("later starts, ratio of the medians %.2f x\n",
                Median(tvStarts) / Median(peerStarts));
    std::printf("preview CPU: VondraTV %.3f s/s, xawtv %.3f s/s (%.2f x)\n", tv.cpu, peer.cpu,
                tv.cpu / peer.cpu);
    std::printf("memory: VondraTV VmRSS %ld kB Pss %ld kB, xawtv VmRSS %ld kB Pss %ld kB\n", tv.rss,
                tv.pss, peer.rss, peer.pss);
    if (tvScan < 0 || peerScan < 0)
        std::printf("scan: failed (VondraTV %s, scantv %s)\n", tvScan < 0 ? "failed" : "ran",
                    peerScan < 0 ? "failed" : "ran");
    else
        std::printf(
            "scan: VondraTV %.2f s for %d channels (%.3f s a channel), scantv %.2f s for %d "
            "(%.3f s a channel), %.2f x\n",
            tvScan, kAntennaChannels, tvScan / kAntennaChannels, peerScan, kScantvChannels,
            peerScan / kScantvChannels, (tvScan / kAntennaChannels) / (peerScan / kScantvChannels));
}

} // namespace

int main(int argc, char** argv) {
    const std::string bin = [&] {
        std::string self(argv[0]);
        return self.substr(0, self.rfind('/') + 1);
    }();
    // "peer" first: only the emulated card's part.
    const bool peerOnly = argc > 1 && std::strcmp(argv[1], "peer") == 0;
    if (peerOnly) {
        --argc;
        ++argv;
    }
    const int cpuSeconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int presses = argc > 2 ? std::atoi(argv[2]) : 100;
    const int starts = argc > 3 ? std::atoi(argv[3]) : 10;
    testsupport::XvfbServer xvfb(1024, 768, 24);
    if (!xvfb.Started() || xvfb.StartWindowManager() <= 0) {
        std::fprintf(stderr, "program_bench: Xvfb or openbox did not start\n");
        return 1;
    }
    testsupport::TempConfig config;
    // The program's own language: its built-in texts, and the video window's title looked for
    // above.
    setenv("LANG", "ko_KR.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    char stops[kTVBufferSize] = {};
    for (int c = 0; c < kTVLength; ++c)
        stops[c] = c >= 4 && c <= 14 && c != 8 && c != 9 && c != 10 ? '1' : '0';
    Store(kChannelKey, kTV, REG_SZ, stops, kTVBufferSize);
    const DWORD four = 4, zero = 0;
    Store(kChannelKey, kTVChannel, REG_DWORD, &four, sizeof four);
    Store(kChannelKey, kSource, REG_DWORD, &zero, sizeof zero);
    Display* d = XOpenDisplay(nullptr);
    // A window read while it is not (yet) viewable fails the read, not the benchmark.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    if (!peerOnly) {
        // The first start, from a settings folder holding only the channel list.
        const Started tv = StartTV(d, bin);
        XWindowAttributes pa{};
        XGetWindowAttributes(d, tv.picture, &pa);

        // CPU and memory while previewing.
        sleep(2);
        double before = CpuSeconds(tv.pid);
        sleep(static_cast<unsigned>(cpuSeconds));
        const double tvCpu = (CpuSeconds(tv.pid) - before) / cpuSeconds;
        const long tvRss = ProcKb(tv.pid, "status", "VmRSS:");
        const long tvPss = ProcKb(tv.pid, "smaps_rollup", "Pss:");

        // Channel changes as the user makes them: Up on the focused video window, which the panel
        // shows pressed for a moment before it tunes.
        XSetInputFocus(d, tv.window, RevertToParent, CurrentTime);
        XSync(d, False);
        const KeyCode up = XKeysymToKeycode(d, XK_Up);
        const Changes byKey = MeasureChanges(
            d, tv.picture, presses,
            [&](Shows) {
                XTestFakeKeyEvent(d, up, True, CurrentTime);
                XSync(d, False);
            },
            [&] {
                XTestFakeKeyEvent(d, up, False, CurrentTime);
                XFlush(d);
            });
        // The same changes as the tuner's command message to the video window, which the panel
        // sends once the key is drawn up: channel 4 is a station, 5 snow.
        const Atom command = XInternAtom(d, "WM_TUNER_COMMAND", False);
        const Changes byCommand =
            MeasureChanges(d, tv.picture, presses,
                           [&](Shows now) {
                               XEvent ev{};
                               ev.xclient.type = ClientMessage;
                               ev.xclient.window = tv.window;
                               ev.xclient.message_type = command;
                               ev.xclient.format = 32;
                               ev.xclient.data.l[0] = TC_SET_CHANNEL;
                               ev.xclient.data.l[1] = now == Shows::Station ? 5 : 4;
                               XSendEvent(d, tv.window, False, NoEventMask, &ev);
                               XSync(d, False);
                           },
                           {});
        Stop(d, tv);

        // The bare pipeline: the card's source into ximagesink at the picture's size.
        const std::string size =
            ",width=" + std::to_string(pa.width) + ",height=" + std::to_string(pa.height);
        const std::string pipeline =
            "videotestsrc is-live=true pattern=smpte horizontal-speed=2 ! "
            "video/x-raw,format=I420,width=640,height=480,framerate=10000000/667111 ! "
            "timeoverlay text=\"CH 4\" font-desc=\"Sans Bold 36\" shaded-background=true "
            "valignment=top halignment=right ! videobalance ! queue leaky=downstream "
            "max-size-buffers=2 ! videoconvertscale ! video/x-raw,pixel-aspect-ratio=1/1" +
            size + " ! ximagesink sync=false handle-events=false pixel-aspect-ratio=1/1";
        const Started bare = StartBare(d, pipeline);
        sleep(2);
        before = CpuSeconds(bare.pid);
        sleep(static_cast<unsigned>(cpuSeconds));
        const double bareCpu = (CpuSeconds(bare.pid) - before) / cpuSeconds;
        const long bareRss = ProcKb(bare.pid, "status", "VmRSS:");
        const long barePss = ProcKb(bare.pid, "smaps_rollup", "Pss:");
        Stop(d, bare);

        // Further starts in turns, each program's files in the page cache and VondraTV's settings
        // written by its earlier runs.
        std::vector<double> tvStarts, bareStarts;
        for (int i = 0; i < starts; ++i) {
            const Started t = StartTV(d, bin);
            tvStarts.push_back(t.ms);
            Stop(d, t);
            const Started b = StartBare(d, pipeline);
            bareStarts.push_back(b.ms);
            Stop(d, b);
        }

        std::printf("picture %d x %d, frame period 66.7 ms\n", pa.width, pa.height);
        std::printf("first start to first frame: VondraTV %.0f ms, gst-launch-1.0 %.0f ms\n", tv.ms,
                    bare.ms);
        Print("later starts to first frame, VondraTV", tvStarts);
        Print("later starts to first frame, gst-launch-1.0", bareStarts);
        std::printf("later starts, ratio of the medians %.2f x\n",
                    Median(tvStarts) / Median(bareStarts));
        std::printf("preview CPU: VondraTV %.3f s/s, gst-launch-1.0 %.3f s/s (%.2f x)\n", tvCpu,
                    bareCpu, tvCpu / bareCpu);
        std::printf(
            "memory: VondraTV VmRSS %ld kB Pss %ld kB, gst-launch-1.0 VmRSS %ld kB Pss %ld kB\n",
            tvRss, tvPss, bareRss, barePss);
        Report("channel up key to first new frame", byKey, presses);
        Report("channel command to first new frame", byCommand, presses);
        std::fflush(stdout);
    }
    PeerRun(d, bin, cpuSeconds, starts);
    XCloseDisplay(d);
    return 0;
}
