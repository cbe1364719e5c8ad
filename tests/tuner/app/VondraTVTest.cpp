// The built VondraTV under a private Xvfb, started and ended as a user does: its two windows
// where the stored placement (or the centre) puts them, a second start refused, the colour
// warning answered, the placement stored at exit and used by the next start, and the session
// ending (SIGTERM) at any moment of the start or while a box is open, and the right click on the
// picture that brings the panel back.

#include "common/TunerCommand.h"
#include "platform/store/Registry.h"
#include "platform/x11/WindowSearch.h"
#include "tests/support/Desktop.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::PressKeys;
using testsupport::Subprocess;
using testsupport::Viewable;
using testsupport::WaitUntil;

using testsupport::kPanelTitle;
using testsupport::kVideoTitle;

// The titles the English module of the build gives the two windows.
const char* kEnglishVideoTitle = "Vondra Tuner";
const char* kEnglishPanelTitle = "Control Panel";
const char* kPosition = "SoftWare\\QuelMar\\VondraTuner\\Position";
const char* kChannel = "SoftWare\\QuelMar\\VondraTuner\\Channel";

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

std::ostream& operator<<(std::ostream& os, const Geometry& g) {
    return os << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

Geometry GeometryOf(HWND window) {
    Geometry g;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return g;
    XWindowAttributes a{};
    Window child = 0;
    if (XGetWindowAttributes(d, window, &a)) {
        XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &g.x, &g.y, &child);
        g.width = a.width;
        g.height = a.height;
    }
    XCloseDisplay(d);
    return g;
}

// Mapped top-level windows titled `title` (one level below the root's children as well, where
// a window manager has put its frames).
int CountWindows(const std::string& title) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 0;
    int count = 0;
    auto children = [d](Window w) {
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        std::vector<Window> out;
        if (XQueryTree(d, w, &root, &parent, &kids, &n) && kids) {
            out.assign(kids, kids + n);
            XFree(kids);
        }
        return out;
    };
    auto viewable = [d](Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    };
    for (Window top : children(DefaultRootWindow(d))) {
        if (!viewable(top))
            continue;
        if (WindowTitle(top) == title)
            ++count;
        for (Window client : children(top))
            if (viewable(client) && WindowTitle(client) == title)
                ++count;
    }
    XCloseDisplay(d);
    return count;
}

HWND WaitForWindow(const std::string& title) {
    HWND found = 0;
    WaitUntil(
        [&] {
            found = CountWindows(title) ? FindWindowA(nullptr, title.c_str()) : 0;
            return found != 0;
        },
        30s);
    return found;
}

std::optional<DWORD> Stored(const char* name, const char* keyName = kPosition) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD value = 0, size = 4;
    LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void Store(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kPosition, &key), ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
    RegCloseKey(key);
}

void ForgetPlacement() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kPosition);
}

// Watches the display, from its construction on, for top-level windows being mapped (without a
// window manager they are the root's own children), so a test can act the moment one appears.
class MapWatch {
public:
    MapWatch() : m_display(XOpenDisplay(nullptr)) {
        if (!m_display)
            return;
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
    }
    ~MapWatch() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    // Waits for the mapping of a window titled `title` and returns it as soon as the server
    // reports it; 0 when none is mapped within `timeout`.
    HWND WaitForMap(const std::string& title, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (m_display) {
            if (const HWND found = Take(title))
                return found;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                return 0;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left));
        }
        return 0;
    }

    // How many windows have been mapped so far.
    int Mapped() {
        XSync(m_display, False);
        Take({});
        return m_mapped;
    }

private:
    // Reads the events that have arrived; the first mapped window titled `title`, or 0.
    HWND Take(const std::string& title) {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != MapNotify)
                continue;
            ++m_mapped;
            if (!title.empty() && WindowTitle(event.xmap.window) == title)
                return event.xmap.window;
        }
        return 0;
    }

    Display* m_display;
    int m_mapped = 0;
};

// Whether process `pid` runs VondraTV (not the test between fork and exec) and has a handler
// for `signal`.
bool CatchesSignal(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    bool named = false;
    unsigned long long caught = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Name:", 0) == 0)
            named = line.find("VondraTV") != std::string::npos;
        else if (line.rfind("SigCgt:", 0) == 0)
            caught = std::stoull(line.substr(7), nullptr, 16);
    }
    return named && ((caught >> (signal - 1)) & 1) != 0;
}

// The WM_TUNER_COMMAND client message any program on the desktop may send the video window.
void SendTunerCommand(HWND window, WPARAM code, long argument) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    testsupport::SendTunerCommand(d, window, code, argument);
    XCloseDisplay(d);
}

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

class VondraTVTest : public ::testing::Test {
protected:
    // The test's own looks at the screen race the tuner's windows: one that goes between a
    // query and the next call is no error of the test (Xlib's default handler would end the
    // test's process from inside the call).
    void SetUp() override {
        testsupport::UseKoreanDesktop();
        m_previousHandler = XSetErrorHandler(IgnoreXError);
    }
    void TearDown() override {
        XSetErrorHandler(m_previousHandler);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    std::unique_ptr<Subprocess> Start(const std::string& program = {}) {
        return std::make_unique<Subprocess>(
            std::vector<std::string>{program.empty() ? testsupport::TunerPath() : program});
    }

    // A private X server with a window manager, and the tuner started on it with both its
    // windows shown; the server lives as long as the test.
    void StartUnderWindowManager(std::unique_ptr<Subprocess>& tuner, HWND& video, HWND& panel) {
        m_server = std::make_unique<testsupport::XvfbServer>(1024, 768, 24);
        ASSERT_TRUE(m_server->Started());
        ASSERT_GT(m_server->StartWindowManager(), 0);
        tuner = Start();
        video = WaitForWindow(kVideoTitle);
        ASSERT_NE(video, 0u) << tuner->Stderr();
        panel = WaitForWindow(kPanelTitle);
        ASSERT_NE(panel, 0u) << tuner->Stderr();
    }

    testsupport::TempConfig m_config;
    std::unique_ptr<testsupport::XvfbServer> m_server;
    XErrorHandler m_previousHandler = nullptr;
};

TEST_F(VondraTVTest, WindowsCentredSecondStartRefusedPlacementStoredAndUsedNextTime) {
    testsupport::XvfbServer server(1024, 768, 24);
    ASSERT_TRUE(server.Started());

    auto first = Start();
    const HWND video = WaitForWindow(kVideoTitle);
    const HWND panel = WaitForWindow(kPanelTitle);
    ASSERT_NE(video, 0u) << first->Stderr();
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(GeometryOf(video), (Geometry{192, 144, 640, 480}));
    EXPECT_EQ(GeometryOf(panel), (Geometry{237, 309, 550, 150}));

    // A second start: the box, no second tuner window, and exit code 0 once it is dismissed.
    auto second = Start();
    const HWND box = WaitForWindow("Vondra Tuner Execute");
    ASSERT_NE(box, 0u) << second->Stderr();
    EXPECT_EQ(CountWindows(kVideoTitle), 1);
    EXPECT_EQ(CountWindows(kPanelTitle), 1);
    PressKeys(box, "Return");
    EXPECT_EQ(second->Wait(30s), 0);
    EXPECT_EQ(CountWindows(kVideoTitle), 1);
    EXPECT_TRUE(first->Running());

    // Ended by the session: the placement is stored.
    first->Signal(SIGTERM);
    ASSERT_EQ(first->Wait(30s), 0) << first->Stderr();
    EXPECT_EQ(Stored("Panel_left"), 237u);
    EXPECT_EQ(Stored("Panel_top"), 309u);
    EXPECT_EQ(Stored("Video_left"), 192u);
    EXPECT_EQ(Stored("Video_top"), 144u);
    EXPECT_EQ(Stored("Video_width"), 640u);
    EXPECT_EQ(Stored("Video_height"), 480u);

    // The next start uses what is stored (a negative panel left is centred), then ends through
    // the panel's exit key and stores the panel where it has been moved.
    Store("Panel_left", 0xFFFFFFF6u);
    Store("Panel_top", 40);
    Store("Video_left", 10);
    Store("Video_top", 20);
    Store("Video_Width", 800);
    Store("Video_Height", 600);
    auto next = Start();
    const HWND video2 = WaitForWindow(kVideoTitle);
    const HWND panel2 = WaitForWindow(kPanelTitle);
    ASSERT_NE(panel2, 0u) << next->Stderr();
    EXPECT_EQ(GeometryOf(video2), (Geometry{10, 20, 800, 600}));
    EXPECT_EQ(GeometryOf(panel2), (Geometry{237, 40, 550, 150}));
    Subprocess move(
        {"/usr/bin/xdotool", "windowmove", "--sync", std::to_string(panel2), "300", "200"});
    move.Wait(10s);
    WaitUntil([&] { return GeometryOf(panel2).x == 300; }, 10s);
    PressKeys(panel2, "alt+KP_Add");
    ASSERT_EQ(next->Wait(30s), 0) << next->Stderr();
    EXPECT_EQ(Stored("Panel_left"), 300u);
    EXPECT_EQ(Stored("Panel_top"), 200u);
    EXPECT_EQ(Stored("Video_width"), 800u);
}

TEST_F(VondraTVTest, MinimisedPanelKeepsItsStoredPlaceUnderAWindowManager) {
    testsupport::XvfbServer server(1024, 768, 24);
    ASSERT_TRUE(server.Started());
    ASSERT_GT(server.StartWindowManager(), 0);
    Store("Panel_left", 100);
    Store("Panel_top", 50);
    auto tuner = Start();
    const HWND panel = WaitForWindow(kPanelTitle);
    ASSERT_NE(panel, 0u) << tuner->Stderr();
    ASSERT_NE(WaitForWindow(kVideoTitle), 0u);
    WaitUntil([&] { return GeometryOf(panel).x == 100; }, 10s);
    // The window manager moves it while minimised; nothing of that may be stored.
    Subprocess minimise({"/usr/bin/xdotool", "windowminimize", "--sync", std::to_string(panel)});
    ASSERT_EQ(minimise.Wait(10s), 0);
    Store("Video_left", 1); // the video window's own values are written over this at exit
    tuner->Signal(SIGTERM);
    ASSERT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();
    EXPECT_EQ(Stored("Panel_left"), 100u);
    EXPECT_EQ(Stored("Panel_top"), 50u);
    EXPECT_EQ(Stored("Video_left"), 192u);
    EXPECT_EQ(Stored("Video_width"), 640u);
}

// Two monitors side by side, the primary on the right: its rectangle is the desktop, so the
// windows are centred on it and a position stored on the other monitor is not taken.
TEST_F(VondraTVTest, OnTwoMonitorsTheWindowsGoOnThePrimaryOne) {
    testsupport::XvfbServer server(2048, 768, 24);
    ASSERT_TRUE(server.Started());
    for (const auto& monitor : {std::vector<std::string>{"SIDE", "1024/271x768/203+0+0", "none"},
                                {"*MAIN", "1024/271x768/203+1024+0", "screen"}}) {
        std::vector<std::string> argv = {"/usr/bin/xrandr", "--setmonitor"};
        argv.insert(argv.end(), monitor.begin(), monitor.end());
        Subprocess xrandr(argv);
        ASSERT_EQ(xrandr.Wait(10s), 0) << xrandr.Stderr();
    }

    auto first = Start();
    const HWND video = WaitForWindow(kVideoTitle);
    const HWND panel = WaitForWindow(kPanelTitle);
    ASSERT_NE(panel, 0u) << first->Stderr();
    EXPECT_EQ(GeometryOf(video), (Geometry{1024 + 192, 144, 640, 480}));
    EXPECT_EQ(GeometryOf(panel), (Geometry{1024 + 237, 309, 550, 150}));
    first->Signal(SIGTERM);
    ASSERT_EQ(first->Wait(30s), 0) << first->Stderr();

    Store("Video_left", 100);  // on the other monitor
    Store("Panel_left", 1100); // on the primary
    Store("Panel_top", 600);
    auto next = Start();
    const HWND video2 = WaitForWindow(kVideoTitle);
    const HWND panel2 = WaitForWindow(kPanelTitle);
    ASSERT_NE(panel2, 0u) << next->Stderr();
    EXPECT_EQ(GeometryOf(video2), (Geometry{1024 + 192, 144, 640, 480}));
    EXPECT_EQ(GeometryOf(panel2), (Geometry{1100, 600, 550, 150}));
    next->Signal(SIGTERM);
    EXPECT_EQ(next->Wait(30s), 0) << next->Stderr();
}

TEST_F(VondraTVTest, ColourDepth16StartsAnd8AsksFirst) {
    {
        testsupport::XvfbServer server(800, 600, 16);
        ASSERT_TRUE(server.Started());
        auto tuner = Start();
        ASSERT_NE(WaitForWindow(kPanelTitle), 0u) << tuner->Stderr();
        EXPECT_EQ(GeometryOf(FindWindowA(nullptr, kVideoTitle)), (Geometry{80, 60, 640, 480}));
        tuner->Signal(SIGTERM);
        EXPECT_EQ(tuner->Wait(30s), 0);
    }
    struct Answer {
        const char* key;
        bool goesOn;
    };
    for (const Answer& answer : {Answer{"Escape", false}, Answer{"Return", true}}) {
        SCOPED_TRACE(answer.key);
        testsupport::XvfbServer server(800, 600, 8);
        ASSERT_TRUE(server.Started());
        auto tuner = Start();
        const HWND box = WaitForWindow("시스템 색상 설정 ");
        ASSERT_NE(box, 0u) << tuner->Stderr();
        EXPECT_EQ(CountWindows(kVideoTitle), 0);
        PressKeys(box, answer.key); // Return is Yes, Escape is No
        if (!answer.goesOn) {
            EXPECT_EQ(tuner->Wait(30s), 0);
            EXPECT_EQ(CountWindows(kVideoTitle), 0);
            continue;
        }
        EXPECT_NE(WaitForWindow(kVideoTitle), 0u) << tuner->Stderr();
        EXPECT_NE(WaitForWindow(kPanelTitle), 0u);
        tuner->Signal(SIGTERM);
        EXPECT_EQ(tuner->Wait(30s), 0);
    }
}

TEST_F(VondraTVTest, LanguageModuleFromTheProgramsFolderOnlyOffKorean) {
    testsupport::XvfbServer server(800, 600, 24);
    ASSERT_TRUE(server.Started());
    // A copy of the program beside a module that renames the video window.
    namespace fs = std::filesystem;
    const std::string folder = m_config.Root() + "/program";
    fs::create_directories(folder + "/src/string");
    fs::copy_file(testsupport::BinDir() + "/VondraTV", folder + "/VondraTV");
    std::ofstream(folder + "/src/string/102") << "Vondra Tuner (English)";
    std::ofstream(folder + "/src/LangDll.qrc")
        << "<RCC><qresource prefix=\"/\"><file>string/102</file></qresource></RCC>";
    Subprocess rcc(
        {VONDRA_RCC, "-binary", folder + "/src/LangDll.qrc", "-o", folder + "/LangDll.rcc"});
    ASSERT_EQ(rcc.Wait(30s), 0);

    struct Case {
        const char* lang;
        const char* title;
    };
    for (const Case& c :
         {Case{"ko_KR.UTF-8", kVideoTitle}, Case{"en_US.UTF-8", "Vondra Tuner (English)"}}) {
        SCOPED_TRACE(c.lang);
        setenv("LANG", c.lang, 1);
        // The current folder holds a module too; it is never looked at.
        const fs::path here = fs::current_path();
        fs::current_path(folder + "/src");
        fs::copy_file(folder + "/LangDll.rcc", folder + "/src/LangDll.rcc",
                      fs::copy_options::overwrite_existing);
        auto tuner = Start(folder + "/VondraTV");
        fs::current_path(here);
        ASSERT_NE(WaitForWindow(c.title), 0u) << tuner->Stderr();
        EXPECT_NE(WaitForWindow(kPanelTitle), 0u);
        tuner->Signal(SIGTERM);
        EXPECT_EQ(tuner->Wait(30s), 0);
    }
    // The built program, started from a folder holding another module, takes the English
    // module beside it.
    setenv("LANG", "en_US.UTF-8", 1);
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(folder + "/src");
    auto tuner = Start();
    std::filesystem::current_path(here);
    ASSERT_NE(WaitForWindow(kEnglishVideoTitle), 0u) << tuner->Stderr();
    tuner->Signal(SIGTERM);
    EXPECT_EQ(tuner->Wait(30s), 0);
}

// A second start is refused whatever language either start shows: the running tuner holds the
// display's lock. The last case has the first tuner beside a module that titles it "Tuner A",
// a title the second start's checks of titles cannot know, so only the lock refuses it.
TEST_F(VondraTVTest, SecondStartRefusedWhicheverLanguageEitherUses) {
    namespace fs = std::filesystem;
    const std::string other = m_config.Root() + "/other";
    fs::create_directories(other + "/src/string");
    fs::copy_file(testsupport::BinDir() + "/VondraTV", other + "/VondraTV");
    std::ofstream(other + "/src/string/102") << "Tuner A";
    std::ofstream(other + "/src/LangDll.qrc")
        << "<RCC><qresource prefix=\"/\"><file>string/102</file></qresource></RCC>";
    Subprocess rcc(
        {VONDRA_RCC, "-binary", other + "/src/LangDll.qrc", "-o", other + "/LangDll.rcc"});
    ASSERT_EQ(rcc.Wait(30s), 0);

    struct Case {
        const char* firstLang;
        std::string firstProgram; // empty: the built one
        const char* firstTitle;
        const char* secondLang;
    };
    for (const Case& c : {Case{"en_US.UTF-8", {}, kEnglishVideoTitle, "ko_KR.UTF-8"},
                          Case{"ko_KR.UTF-8", {}, kVideoTitle, "en_US.UTF-8"},
                          Case{"en_US.UTF-8", other + "/VondraTV", "Tuner A", "ko_KR.UTF-8"}}) {
        SCOPED_TRACE(std::string(c.firstTitle) + ", then " + c.secondLang);
        testsupport::XvfbServer server(1024, 768, 24);
        ASSERT_TRUE(server.Started());
        setenv("LANG", c.firstLang, 1);
        auto first = Start(c.firstProgram);
        ASSERT_NE(WaitForWindow(c.firstTitle), 0u) << first->Stderr();
        setenv("LANG", c.secondLang, 1);
        auto second = Start();
        // The refusal box always speaks the program's own texts.
        const HWND box = WaitForWindow("Vondra Tuner Execute");
        ASSERT_NE(box, 0u) << second->Stderr();
        PressKeys(box, "Return");
        EXPECT_EQ(second->Wait(30s), 0);
        EXPECT_EQ(CountWindows(c.firstTitle), 1);
        for (const char* title : {kVideoTitle, kEnglishVideoTitle, "Tuner A"}) {
            if (title != std::string(c.firstTitle)) {
                EXPECT_EQ(CountWindows(title), 0) << title;
            }
        }
        EXPECT_EQ(CountWindows(kPanelTitle) + CountWindows(kEnglishPanelTitle), 1);
        EXPECT_TRUE(first->Running());
        first->Signal(SIGTERM);
        EXPECT_EQ(first->Wait(30s), 0) << first->Stderr();
    }
}

// The session ends while the tuner starts. Before the handler can exist (the program is still
// being loaded) nothing can catch a signal, so the earliest signal here comes the moment the
// process catches SIGTERM: before any window, so nothing is shown and nothing stored.
TEST_F(VondraTVTest, SignalTheMomentTheProgramCatchesItEndsBeforeAnyWindow) {
    testsupport::XvfbServer server(1024, 768, 24);
    ASSERT_TRUE(server.Started());
    for (int start = 1; start <= 5; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        MapWatch watch;
        auto tuner = Start();
        // Checked without pause: the handler is the first thing main installs.
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (tuner->Running() && !CatchesSignal(tuner->Pid(), SIGTERM) &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        tuner->Signal(SIGTERM);
        ASSERT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();
        EXPECT_EQ(watch.Mapped(), 0);
        EXPECT_EQ(Stored("Panel_left"), std::nullopt);
        EXPECT_EQ(Stored("Video_left"), std::nullopt);
    }
}

// The race of a signal with the end of the start, hit as closely as the X server allows: the
// signal leaves the instant the video window is reported mapped. Every start ends through the
// exit path and stores the placement.
TEST_F(VondraTVTest, SignalTheMomentTheVideoWindowMapsStoresThePlacementEveryTime) {
    testsupport::XvfbServer server(1024, 768, 24);
    ASSERT_TRUE(server.Started());
    for (int start = 1; start <= 15; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ForgetPlacement();
        MapWatch watch;
        auto tuner = Start();
        const HWND video = watch.WaitForMap(kVideoTitle, 30s);
        tuner->Signal(SIGTERM);
        ASSERT_NE(video, 0u) << tuner->Stderr();
        ASSERT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();
        EXPECT_EQ(Stored("Panel_left"), 237u);
        EXPECT_EQ(Stored("Panel_top"), 309u);
        EXPECT_EQ(Stored("Video_left"), 192u);
        EXPECT_EQ(Stored("Video_top"), 144u);
    }
}

// A signal while a start-up box asks, before the panel exists: the box is dismissed, no tuner
// window is created and nothing is stored. The engine's box comes from a stored capture device
// that does not exist, while the engine starts inside the video window's creation.
TEST_F(VondraTVTest, SignalWhileAStartUpBoxIsOpenEndsWithoutWindows) {
    struct Case {
        const char* name;
        int depth;
        const char* videoDevice; // win.ini value, or null
        const char* boxTitle;
    };
    for (const Case& c : {Case{"colour question", 8, nullptr, "시스템 색상 설정 "},
                          Case{"engine error", 24, "9", "오류"}}) {
        SCOPED_TRACE(c.name);
        testsupport::XvfbServer server(800, 600, c.depth);
        ASSERT_TRUE(server.Started());
        if (c.videoDevice)
            WriteProfileStringA("vondra", "VideoDevice", c.videoDevice);
        MapWatch watch;
        auto tuner = Start();
        ASSERT_NE(watch.WaitForMap(c.boxTitle, 30s), 0u) << tuner->Stderr();
        tuner->Signal(SIGTERM);
        ASSERT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();
        EXPECT_EQ(Stored("Panel_left"), std::nullopt);
        EXPECT_EQ(Stored("Video_left"), std::nullopt);
        WriteProfileStringA("vondra", "VideoDevice", nullptr);
    }
}

// A signal while the running tuner has a modal window open from inside the video window's
// command handling: the window is dismissed, then the exit path runs from the program's own
// loop and stores the placement.
TEST_F(VondraTVTest, SignalWhileAModalWindowIsOpenDismissesItAndStores) {
    struct Case {
        WPARAM command;
        const char* title;
    };
    // The capture setup dialog, and the empty notice box titled with the program's name.
    for (const Case& c : {Case{TC_CAPTURE, "캡처설정"}, Case{TC_EMPTY_NOTICE, "VondraTV"}}) {
        SCOPED_TRACE(c.title);
        testsupport::XvfbServer server(1024, 768, 24);
        ASSERT_TRUE(server.Started());
        ForgetPlacement();
        MapWatch watch;
        auto tuner = Start();
        const HWND video = watch.WaitForMap(kVideoTitle, 30s);
        ASSERT_NE(video, 0u) << tuner->Stderr();
        ASSERT_NE(WaitForWindow(kPanelTitle), 0u);
        SendTunerCommand(video, c.command, 0);
        ASSERT_NE(watch.WaitForMap(c.title, 30s), 0u) << tuner->Stderr();
        tuner->Signal(SIGTERM);
        ASSERT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();
        EXPECT_EQ(Stored("Panel_left"), 237u);
        EXPECT_EQ(Stored("Video_left"), 192u);
    }
}

std::uintmax_t FileSize(const std::string& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

// Clicks the point of `window` at the given fraction of its width and height.
void ClickAt(HWND window, double x, double y) {
    const Geometry g = GeometryOf(window);
    Subprocess click({"/usr/bin/xdotool", "mousemove", "--window", std::to_string(window),
                      std::to_string(static_cast<int>(g.width * x)),
                      std::to_string(static_cast<int>(g.height * y)), "click", "1"});
    click.Wait(10s);
}

// The place of `window`'s top-level ancestor (a window manager's frame) in the stacking order
// of the root's children, bottom first; -1 when it cannot be read.
int StackPlace(HWND window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return -1;
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    Window top = window;
    while (XQueryTree(d, top, &root, &parent, &kids, &n)) {
        if (kids)
            XFree(kids);
        if (parent == root || parent == 0)
            break;
        top = parent;
    }
    int place = -1;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n) && kids) {
        for (unsigned i = 0; i < n; ++i)
            if (kids[i] == top)
                place = static_cast<int>(i);
        XFree(kids);
    }
    XCloseDisplay(d);
    return place;
}

// The settings sheet, opened by another program's command, is modal to the video window only:
// once it is up the panel is on top of the video window again (the window manager raised the
// video window with its sheet), its channel button steps the channel while the sheet stands
// aside, and its exit key ends the program with the sheet still open.
TEST_F(VondraTVTest, WithTheSettingsSheetOpenThePanelStillWorks) {
    ForgetPlacement();
    std::unique_ptr<Subprocess> tuner;
    HWND video = 0, panel = 0;
    ASSERT_NO_FATAL_FAILURE(StartUnderWindowManager(tuner, video, panel));
    SendTunerCommand(video, TC_SETTINGS, 0);
    const HWND sheet = WaitForWindow("환경설정");
    ASSERT_NE(sheet, 0u) << tuner->Stderr();
    EXPECT_TRUE(WaitUntil([&] { return StackPlace(panel) > StackPlace(video); }, 30s));
    Subprocess aside(
        {"/usr/bin/xdotool", "windowmove", "--sync", std::to_string(sheet), "600", "500"});
    aside.Wait(10s);
    // Channel up (475..510 x 30..48 of the panel's 550 x 150): 11 -> 13.
    ClickAt(panel, 492.0 / 550, 39.0 / 150);
    PressKeys(panel, "alt+KP_Add");
    ASSERT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();
    EXPECT_EQ(Stored("TVChannel", "SoftWare\\QuelMar\\VondraTuner\\Channel"), 13u);
}

// The program ends while it records, by the session's end (SIGTERM) or by the exit key (Alt
// with keypad plus, what the remote's power key presses into the focused window): the
// recording stops, its file is finalised (ffprobe reads the frames its header counts) and the
// program ends with exit code 0. Without a limit the progress dialog holds the keys; with a
// limit the panel has them.
TEST_F(VondraTVTest, EndingWhileRecordingFinalisesTheFile) {
    struct Case {
        const char* name;
        bool limited;
        bool exitKey;
    };
    for (const Case& c :
         {Case{"signal, without limit", false, false}, Case{"exit key, without limit", false, true},
          Case{"signal, time-limited", true, false}, Case{"exit key, time-limited", true, true}}) {
        SCOPED_TRACE(c.name);
        testsupport::XvfbServer server(1024, 768, 24);
        ASSERT_TRUE(server.Started());
        const std::string file = m_config.VideosDir() + "/Capture.avi";
        std::filesystem::remove(file);
        MapWatch watch;
        auto tuner = Start();
        const HWND video = watch.WaitForMap(kVideoTitle, 30s);
        ASSERT_NE(video, 0u) << tuner->Stderr();
        const HWND panel = WaitForWindow(kPanelTitle);
        ASSERT_NE(panel, 0u);
        SendTunerCommand(video, TC_CAPTURE, 0);
        const HWND setup = watch.WaitForMap("캡처설정", 30s);
        ASSERT_NE(setup, 0u) << tuner->Stderr();
        if (c.limited) {
            // The dialog's own layout: the check box at (11, 113) + (74, 10), the seconds at
            // (26, 81) + (51, 15) of 216 x 174 dialog units.
            ClickAt(setup, 20.0 / 216, 118.0 / 174);
            ClickAt(setup, 50.0 / 216, 88.0 / 174);
            PressKeys(setup, "ctrl+a");
            for (const char* digit : {"6", "0", "0"})
                PressKeys(setup, digit);
        }
        PressKeys(setup, "Return");
        HWND progress = 0;
        if (!c.limited) {
            progress = watch.WaitForMap("캡처상황", 30s);
            ASSERT_NE(progress, 0u) << tuner->Stderr();
        }
        ASSERT_TRUE(testsupport::WaitUntil([&] { return FileSize(file) > 1000000; }, 30s))
            << tuner->Stderr();
        if (!c.exitKey)
            tuner->Signal(SIGTERM);
        else
            PressKeys(c.limited ? panel : progress, "alt+KP_Add");
        ASSERT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();

        const testsupport::MediaProbe probe(file, true);
        const double frames = probe.Number("video", "nb_frames");
        const double seconds = probe.Number("format", "duration");
        EXPECT_GT(frames, 5) << probe.Text();
        EXPECT_EQ(probe.Number("video", "nb_read_frames"), frames) << probe.Text();
        EXPECT_GT(seconds, 0.3) << probe.Text();
        // Time-limited to 600 s: what stopped it was the ending program.
        EXPECT_LT(seconds, 60) << probe.Text();
    }
}

// The windows a window-manager property of the root window lists (_NET_CLIENT_LIST_STACKING
// bottom to top, _NET_ACTIVE_WINDOW), or of `window` (_NET_WM_STATE, atoms).
std::vector<unsigned long> ListProperty(HWND window, const char* name) {
    std::vector<unsigned long> out;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return out;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window ? window : DefaultRootWindow(d), XInternAtom(d, name, False),
                           0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return out;
}

bool OnTopBand(HWND window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    XCloseDisplay(d);
    const auto state = ListProperty(window, "_NET_WM_STATE");
    return std::find(state.begin(), state.end(), above) != state.end();
}

// `upper` is stacked above `lower` by the window manager.
bool StackedAbove(HWND upper, HWND lower) {
    const auto stack = ListProperty(0, "_NET_CLIENT_LIST_STACKING");
    const auto u = std::find(stack.begin(), stack.end(), upper);
    const auto l = std::find(stack.begin(), stack.end(), lower);
    return u != stack.end() && l != stack.end() && u > l;
}

bool Active(HWND window) {
    const auto active = ListProperty(0, "_NET_ACTIVE_WINDOW");
    return !active.empty() && active[0] == window;
}

// The X server's own right click (XTest) at `x`, `y` of `window`.
void RightClick(HWND window, int x, int y) {
    Subprocess click({"/usr/bin/xdotool", "mousemove", "--window", std::to_string(window),
                      std::to_string(x), std::to_string(y), "click", "3"});
    ASSERT_EQ(click.Wait(10s), 0) << click.Stderr();
}

// Always-on-top puts the video window over the panel; a right click on the picture is then the
// way back: the release question, Yes takes the window out of the top band and the panel comes
// back over it, active. With always-on-top off a right click on the picture only brings a
// minimised panel back. Several rounds in one run, as a user goes back and forth.
TEST_F(VondraTVTest, RightClickOnThePictureIsTheWayBackToThePanel) {
    std::unique_ptr<Subprocess> tuner;
    HWND video = 0, panel = 0;
    ASSERT_NO_FATAL_FAILURE(StartUnderWindowManager(tuner, video, panel));
    const char* question = "항상위 해제";
    // A point of the picture (640 x 480 centred, the panel below it when the panel is on top).
    const int x = 300, y = 100;
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SendTunerCommand(video, TC_ALWAYS_ON_TOP, 1);
        ASSERT_TRUE(WaitUntil([&] { return OnTopBand(video) && StackedAbove(video, panel); }, 30s));
        RightClick(video, x, y);
        const HWND box = WaitForWindow(question);
        ASSERT_NE(box, 0u) << "no question";
        PressKeys(box, "Return"); // Yes, the default button
        EXPECT_TRUE(WaitUntil(
            [&] { return !OnTopBand(video) && StackedAbove(panel, video) && Active(panel); }, 30s))
            << OnTopBand(video) << StackedAbove(panel, video) << Active(panel);
        EXPECT_EQ(CountWindows(question), 0);

        Subprocess minimise(
            {"/usr/bin/xdotool", "windowminimize", "--sync", std::to_string(panel)});
        ASSERT_EQ(minimise.Wait(10s), 0);
        RightClick(video, x, y);
        EXPECT_TRUE(WaitUntil([&] { return Viewable(panel) && Active(panel); }, 30s));
        // A question would have come before the panel.
        EXPECT_EQ(CountWindows(question), 0);
    }
    tuner->Signal(SIGTERM);
    EXPECT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();
}

// Resident memory of process `pid` in kB (VmRSS), 0 when it cannot be read.
long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Mapped client windows that carry a title: the root's children and, under a window manager,
// the clients inside its frames. A window may go while it is looked at.
int CountTitledWindows() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 0;
    const auto previous = XSetErrorHandler(IgnoreXError);
    int count = 0;
    std::function<void(Window, int)> visit = [&](Window w, int depth) {
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, w, &root, &parent, &kids, &n) || !kids)
            return;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable)
                continue;
            if (!WindowTitle(kids[i]).empty())
                ++count;
            else if (depth == 0)
                visit(kids[i], 1);
        }
        XFree(kids);
    };
    visit(DefaultRootWindow(d), 0);
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return count;
}

// Sends every (code, argument) pair as a WM_TUNER_COMMAND client message in one burst, as fast
// as the server takes them. A window gone meanwhile is no error of the sender's.
void SendTunerCommands(HWND window, const std::vector<std::pair<long, long>>& commands) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const auto previous = XSetErrorHandler(IgnoreXError);
    const Atom type = XInternAtom(d, "WM_TUNER_COMMAND", False);
    for (size_t i = 0; i < commands.size(); ++i) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = commands[i].first;
        event.xclient.data.l[1] = commands[i].second;
        XSendEvent(d, window, False, NoEventMask, &event);
        if (i % 256 == 255)
            XFlush(d);
    }
    XSync(d, False);
    XCloseDisplay(d);
    XSetErrorHandler(previous);
}

// Whether the window manager keeps `window` above the others (_NET_WM_STATE_ABOVE).
bool KeptAbove(HWND window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const auto previous = XSetErrorHandler(IgnoreXError);
    const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        found = std::find(atoms, atoms + count, above) != atoms + count;
        XFree(data);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return found;
}

// Any program on the desktop may send the tuner commands, as many as it likes: a flood of
// empty notices, then of every code with arbitrary arguments. The tuner stays up with at most
// one box or dialog of a command open, its memory bounded, and still carries the commands out
// in order (the last one, always-on-top, is seen by the window manager); then it ends normally.
TEST_F(VondraTVTest, CommandFloodsLeaveTheTunerUpWithBoundedWindowsAndMemory) {
    std::unique_ptr<Subprocess> tuner;
    HWND video = 0, panel = 0;
    ASSERT_NO_FATAL_FAILURE(StartUnderWindowManager(tuner, video, panel));
    const int windowsBefore = CountTitledWindows();
    const long memoryBefore = ResidentKb(tuner->Pid());
    ASSERT_GT(memoryBefore, 0);

    std::vector<std::pair<long, long>> notices(10000, {TC_EMPTY_NOTICE, 0});
    std::vector<std::pair<long, long>> mixed;
    std::uint32_t seed = 27;
    for (int i = 0; i < 10000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const long code = i % 60; // every code the window knows and a few it does not
        // Always-on-top stays off until the last command, which tells that all have been read.
        mixed.emplace_back(code, code == TC_ALWAYS_ON_TOP ? 0 : static_cast<std::int32_t>(seed));
    }
    for (const auto* flood : {&notices, &mixed}) {
        SCOPED_TRACE(flood == &notices ? "empty notices" : "every code");
        ASSERT_FALSE(KeptAbove(video));
        std::vector<std::pair<long, long>> commands = *flood;
        commands.emplace_back(TC_ALWAYS_ON_TOP, 1);
        SendTunerCommands(video, commands);
        EXPECT_TRUE(WaitUntil([&] { return KeptAbove(video) || !tuner->Running(); }, 180s));
        ASSERT_TRUE(tuner->Running()) << tuner->Wait(0ms).value_or(-1) << tuner->Stderr();
        // Video window and panel, and at most one dialog and one box of the commands.
        EXPECT_LE(CountTitledWindows(), windowsBefore + 2);
        EXPECT_LT(ResidentKb(tuner->Pid()), memoryBefore + 100 * 1024);
        SendTunerCommands(video, {{TC_ALWAYS_ON_TOP, 0}});
        ASSERT_TRUE(WaitUntil([&] { return !KeptAbove(video); }, 30s));
        if (flood == &notices) {
            // The one notice left open is answered, so the next flood starts with none.
            const HWND box = FindWindowA(nullptr, "VondraTV");
            ASSERT_NE(box, 0u);
            PressKeys(box, "Return");
            ASSERT_TRUE(WaitUntil([&] { return CountTitledWindows() == windowsBefore; }, 30s));
        }
    }
    tuner->Signal(SIGTERM);
    EXPECT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();
}

// What the user changes is stored when it changes, so losing the X server loses none of it:
// the channel and the input changed by keys (pressed with XTest, as the remote does) and the
// panel's new place. The tuner then ends with exit code 1 and one line saying why, never with
// a crash, and the next start is on the new channel and input. Several rounds, for the exit
// races between the connections that find the server gone.
TEST_F(VondraTVTest, LostXServerLosesNothingAndEndsWithExitCode1) {
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kChannel);
        ForgetPlacement();
        auto server = std::make_unique<testsupport::XvfbServer>(1024, 768, 24);
        ASSERT_TRUE(server->Started());
        auto tuner = Start();
        const HWND video = WaitForWindow(kVideoTitle);
        const HWND panel = WaitForWindow(kPanelTitle);
        ASSERT_NE(panel, 0u) << tuner->Stderr();
        PressKeys(video, "Up");        // channel 11 -> 13, the next registered one
        PressKeys(video, "KP_Divide"); // the input: 0 -> 1, cable
        PressKeys(video, "Down");      // cable channel 11 -> 9
        Subprocess move(
            {"/usr/bin/xdotool", "windowmove", "--sync", std::to_string(panel), "300", "200"});
        move.Wait(10s);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return Stored("TVChannel", kChannel) == 13u && Stored("Source", kChannel) == 1u &&
                       Stored("CATVChannel", kChannel) == 9u && Stored("Panel_left") == 300u &&
                       Stored("Panel_top") == 200u;
            },
            30s))
            << "TVChannel " << Stored("TVChannel", kChannel).value_or(0) << ", Source "
            << Stored("Source", kChannel).value_or(9) << ", Panel_left "
            << Stored("Panel_left").value_or(0);
        ASSERT_EQ(kill(server->Pid(), SIGKILL), 0);
        const auto code = tuner->Wait(30s);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 1) << tuner->Stderr();
        const std::string err = tuner->Stderr();
        EXPECT_NE(err.find("VondraTV: the connection to the X display was lost"), std::string::npos)
            << err;
        // Xlib's own ending, which would run the exit handlers a second time, never runs.
        EXPECT_EQ(err.find("X connection to"), std::string::npos) << err;
        server.reset();

        testsupport::XvfbServer next(1024, 768, 24);
        ASSERT_TRUE(next.Started());
        auto again = Start();
        ASSERT_NE(WaitForWindow(kPanelTitle), 0u) << again->Stderr();
        again->Signal(SIGTERM);
        ASSERT_EQ(again->Wait(30s), 0) << again->Stderr();
        EXPECT_EQ(Stored("TVChannel", kChannel), 13u);
        EXPECT_EQ(Stored("CATVChannel", kChannel), 9u);
        EXPECT_EQ(Stored("Source", kChannel), 1u);
        EXPECT_EQ(Stored("Panel_left"), 300u);
    }
}

// Presses each key of `keys` in turn, `count` presses in all, with XTest as fast as the server
// takes them (each press followed by its release).
void PressKeyStream(const std::vector<KeySym>& keys, int count) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < count; ++i) {
        const KeyCode code = XKeysymToKeycode(d, keys[i % keys.size()]);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (i % 100 == 99)
            XFlush(d);
    }
    XSync(d, False);
    XCloseDisplay(d);
}

// A stream of remote keys far faster than anyone types (the remote's keys pressed with XTest
// into the focused video window): the tuner keeps up with it and loses none of the keys (1000
// channel-up presses end on the channel they count to, and it is stored), and the session's
// end (SIGTERM) ends it within 2 s however many keys are still queued.
TEST_F(VondraTVTest, KeyStreamIsKeptUpWithAndASignalEndsTheTunerWithinTwoSeconds) {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kChannel);
    testsupport::XvfbServer server(1024, 768, 24);
    ASSERT_TRUE(server.Started());
    auto tuner = Start();
    const HWND video = WaitForWindow(kVideoTitle);
    ASSERT_NE(WaitForWindow(kPanelTitle), 0u) << tuner->Stderr();
    Subprocess focus({"/usr/bin/xdotool", "windowfocus", "--sync", std::to_string(video)});
    ASSERT_EQ(focus.Wait(10s), 0);

    // From 11 over the registered 2, 6, 7, 9, 11, 13: 1000 steps up end on 7. One key each
    // 50 ms would take 50 s.
    PressKeyStream({XK_Up}, 1000);
    EXPECT_TRUE(WaitUntil([&] { return Stored("TVChannel", kChannel) == 7u; }, 20s))
        << Stored("TVChannel", kChannel).value_or(0);

    // Channel up and down, picture value up and down.
    PressKeyStream({XK_Up, XK_Home, XK_Down, XK_End}, 3000);
    ASSERT_TRUE(tuner->Running()) << tuner->Wait(0ms).value_or(-1) << " " << tuner->Stderr();
    const auto signalled = std::chrono::steady_clock::now();
    tuner->Signal(SIGTERM);
    const auto code = tuner->Wait(2s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - signalled);
    EXPECT_EQ(code, 0) << took.count() << " ms " << tuner->Stderr();
}

TEST_F(VondraTVTest, WithoutADisplayOneLineAndExitCode1) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    auto tuner = Start();
    EXPECT_EQ(tuner->Wait(30s), 1);
    const std::string err = tuner->Stderr();
    EXPECT_NE(err.find("display"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
