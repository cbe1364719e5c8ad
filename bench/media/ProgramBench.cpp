// program_bench: VondraTV as a user starts it (its own process, on a private Xvfb with openbox,
// a fresh settings folder, the virtual TV card), against gst-launch-1.0 showing the same
// picture:
//   start      exec to the first frame on the screen (the picture's frame counter readable /
//              the bare window showing the test picture);
//   CPU        user + system seconds per second while previewing, after a warm-up;
//   memory     VmRSS and Pss while previewing;
//   channels   channel-up key presses (XTest, Up, on the focused video window) to the first
//              frame of the new channel on the screen, over N presses: min/median/p90/max.
// The channel keys stop on 4..14 without 8, so every press changes between a station's picture
// and snow, which the screen shows unmistakably. Usage: program_bench [cpu seconds] [presses]

#include "common/SettingsLayout.h"
#include "platform/media/drivers/virtual/VirtualCaptureFilter.h"
#include "platform/store/Registry.h"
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
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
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

pid_t Spawn(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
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

// Depth-first search of the window tree for the first window `match` accepts.
Window Find(Display* d, Window w, const std::function<bool(Window)>& match) {
    if (match(w))
        return w;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i)
            found = Find(d, children[i], match);
        XFree(children);
    }
    return found;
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
    return Find(d, video, [&](Window w) {
        XWindowAttributes a;
        return w != video && XGetWindowAttributes(d, w, &a) && a.override_redirect &&
               a.map_state == IsViewable;
    });
}

// Reads the left copy of the card's frame counter from the picture window; -1 if unreadable.
int Counter(Display* d, Window picture) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, picture, &a))
        return -1;
    int number = 0;
    for (int bit = 0; bit < kFrameCounterBits; ++bit) {
        const FrameCounterBlock b = CounterBlock(640, 480, 0, bit);
        const int x = (2 * b.x + b.width) * a.width / 1280;
        const int y = (2 * b.y + b.height) * a.height / 960;
        XImage* image = XGetImage(d, picture, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return -1;
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
        const int grey = (r + g + bl) / 3;
        if (std::abs(r - bl) > 40 || (grey > 70 && grey < 185))
            return -1;
        number = number << 1 | (grey >= 128);
    }
    return number;
}

// Whether the window shows the test picture's first bar (light) where it is still black
// before the first frame.
bool FirstBarShown(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(d, w, a.width / 16, a.height / 3, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return ((p >> 8) & 0xFF) > 100;
}

// Mean difference of horizontally adjacent pixels in the picture's top-left band: snow is
// noise (large), every station's picture is mostly smooth (small).
bool ShowsSnow(Display* d, Window picture) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, picture, &a))
        return false;
    const int x0 = a.width / 16, y0 = a.height / 24, w = a.width / 3, h = a.height / 5;
    XImage* image = XGetImage(d, picture, x0, y0, w, h, AllPlanes, ZPixmap);
    if (!image)
        return false;
    long sum = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x + 1 < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y), q = XGetPixel(image, x + 1, y);
            sum += std::abs(int((p >> 8) & 0xFF) - int((q >> 8) & 0xFF));
        }
    XDestroyImage(image);
    return sum / ((h + 1) / 2 * (w - 1)) > 30;
}

void Store(const char* key, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY k = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExA(k, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(k);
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

} // namespace

int main(int argc, char** argv) {
    const int cpuSeconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int presses = argc > 2 ? std::atoi(argv[2]) : 100;
    const std::string bin = [&] {
        std::string self(argv[0]);
        return self.substr(0, self.rfind('/') + 1);
    }();
    testsupport::XvfbServer xvfb(1024, 768, 24);
    if (!xvfb.Started() || xvfb.StartWindowManager() <= 0) {
        std::fprintf(stderr, "program_bench: Xvfb or openbox did not start\n");
        return 1;
    }
    testsupport::TempConfig config;
    char stops[kTVBufferSize] = {};
    for (int c = 0; c < kTVLength; ++c)
        stops[c] = c >= 4 && c <= 14 && c != 8 ? '1' : '0';
    Store(kChannelKey, kTV, REG_SZ, stops, kTVBufferSize);
    const DWORD four = 4, zero = 0;
    Store(kChannelKey, kTVChannel, REG_DWORD, &four, sizeof four);
    Store(kChannelKey, kSource, REG_DWORD, &zero, sizeof zero);
    Display* d = XOpenDisplay(nullptr);
    // A window read while it is not (yet) viewable fails the read, not the benchmark.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window root = DefaultRootWindow(d);

    // Start: exec to the first frame on the screen.
    auto start = Clock::now();
    const pid_t tv = Spawn({bin + "VondraTV"});
    Window video = 0, picture = 0;
    WaitFor([&] {
        video =
            video ? video
                  : Find(d, root, [&](Window w) { return Named(d, w, "Vondra Tuner( WIN2000 )"); });
        picture = video ? PictureOf(d, video) : 0;
        return picture && Counter(d, picture) > 0; // 0 is also what a black window reads
    });
    const double tvStart = Ms(Clock::now() - start);
    XWindowAttributes pa{};
    XGetWindowAttributes(d, picture, &pa);

    // CPU and memory while previewing.
    sleep(2);
    double before = CpuSeconds(tv);
    sleep(static_cast<unsigned>(cpuSeconds));
    const double tvCpu = (CpuSeconds(tv) - before) / cpuSeconds;
    const long tvRss = ProcKb(tv, "status", "VmRSS:");
    const long tvPss = ProcKb(tv, "smaps_rollup", "Pss:");

    // Channel changes: Up on the focused video window.
    XSetInputFocus(d, video, RevertToParent, CurrentTime);
    XSync(d, False);
    const KeyCode up = XKeysymToKeycode(d, XK_Up);
    std::vector<double> changes;
    int missed = 0;
    for (int i = 0; i < presses; ++i) {
        const bool snow = ShowsSnow(d, picture);
        XTestFakeKeyEvent(d, up, True, CurrentTime);
        XSync(d, False);
        const auto pressed = Clock::now();
        XTestFakeKeyEvent(d, up, False, CurrentTime);
        XFlush(d);
        if (WaitFor([&] { return ShowsSnow(d, picture) != snow; }, 5))
            changes.push_back(Ms(Clock::now() - pressed));
        else
            ++missed;
        usleep(100000 + (i % 7) * 10000); // the next press at another point of the frame
    }
    End(tv);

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
    start = Clock::now();
    const pid_t bare = Spawn({"sh", "-c", "exec gst-launch-1.0 -q " + pipeline});
    Window bareWindow = 0;
    WaitFor([&] {
        bareWindow = bareWindow
                         ? bareWindow
                         : Find(d, root, [&](Window w) { return ClassIs(d, w, "GStreamer"); });
        return bareWindow && FirstBarShown(d, bareWindow);
    });
    const double bareStart = Ms(Clock::now() - start);
    sleep(2);
    before = CpuSeconds(bare);
    sleep(static_cast<unsigned>(cpuSeconds));
    const double bareCpu = (CpuSeconds(bare) - before) / cpuSeconds;
    const long bareRss = ProcKb(bare, "status", "VmRSS:");
    const long barePss = ProcKb(bare, "smaps_rollup", "Pss:");
    End(bare);
    XCloseDisplay(d);

    std::printf("picture %d x %d\n", pa.width, pa.height);
    std::printf("start to first frame: VondraTV %.0f ms, gst-launch-1.0 %.0f ms\n", tvStart,
                bareStart);
    std::printf("preview CPU: VondraTV %.3f s/s, gst-launch-1.0 %.3f s/s (%.2f x)\n", tvCpu,
                bareCpu, tvCpu / bareCpu);
    std::printf(
        "memory: VondraTV VmRSS %ld kB Pss %ld kB, gst-launch-1.0 VmRSS %ld kB Pss %ld kB\n", tvRss,
        tvPss, bareRss, barePss);
    Print("channel up to first new frame", changes);
    std::printf("presses without a visible change in 5 s: %d; frame period 66.7 ms\n", missed);
    return 0;
}
