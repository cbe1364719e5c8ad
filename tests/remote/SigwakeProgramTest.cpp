// The built Sigwake program, run as a user runs it: copied with a tuner program into a folder
// of its own, under a private X server, reading a pseudo-terminal as COM1.

#include "platform/store/Registry.h"
#include "platform/x11/WindowSearch.h"
#include "tests/platform/serial/PtyPair.h"
#include "tests/remote/KeyRecorder.h"
#include "tests/remote/RemoteTestSupport.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/XvfbServer.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>
#include <termios.h>

using namespace std::chrono_literals;
using remotetest::RecordedKey;

namespace {

class SigwakeProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_xvfb.Started());
        ASSERT_TRUE(m_com1.Ok());
        // COM1 names a link to the pseudo-terminal, as /dev/serial/by-id names an adapter.
        m_com1Link = m_config.Root() + "/ttyCOM1";
        ASSERT_TRUE(remotetest::PointLinkAt(m_com1Link, m_com1.SlavePath()));
        ASSERT_TRUE(remotetest::PointPortAt("COM1", m_com1Link));
        m_folder = m_config.Root() + "/installed";
        std::filesystem::create_directories(m_folder);
        std::filesystem::copy_file(testsupport::BinDir() + "/Sigwake", m_folder + "/Sigwake");
        // The tuner stand-in leaves a mark next to itself when it runs.
        const std::string tuner = m_folder + "/VondraTV";
        std::ofstream(tuner) << "#!/bin/sh\ntouch \"$0.ran\"\n";
        chmod(tuner.c_str(), 0755);
        ASSERT_TRUE(m_recorder.Ok());

        setenv("QT_QPA_PLATFORM", "xcb", 1);
        m_sigwake = std::make_unique<testsupport::Subprocess>(
            std::vector<std::string>{m_folder + "/Sigwake"});
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_TRUE(testsupport::WaitUntil(
            [] { return FindWindowA(nullptr, "Vondra Sigwake") != 0; }, 20s));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return LineIsSet(m_com1); }, 20s));
    }

    // The port is ready once its line is set (the master reports the slave's settings).
    static bool LineIsSet(const testsupport::PtyPair& pty) {
        termios t{};
        return tcgetattr(pty.Master(), &t) == 0 && (t.c_iflag & IXOFF) != 0;
    }

    // Press and release of each keysym, in order.
    static std::vector<RecordedKey> Presses(const std::vector<unsigned long>& keysyms) {
        std::vector<RecordedKey> out;
        for (unsigned long k : keysyms) {
            out.push_back({true, k, 0});
            out.push_back({false, k, 0});
        }
        return out;
    }
    // The events without their modifier state (which carries NumLock).
    static std::vector<RecordedKey> WithoutState(std::vector<RecordedKey> keys) {
        for (RecordedKey& k : keys)
            k.state = 0;
        return keys;
    }

    testsupport::XvfbServer m_xvfb;
    std::unique_ptr<testsupport::Subprocess> m_trayArea; // started by tests that want one
    testsupport::TempConfig m_config;
    testsupport::PtyPair m_com1;
    std::string m_com1Link;
    remotetest::KeyRecorder m_recorder;
    std::string m_folder;
    std::unique_ptr<testsupport::Subprocess> m_sigwake;
};

// With a notification area (trayer) on the display before Sigwake starts.
class SigwakeTrayTest : public SigwakeProgramTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_xvfb.Started());
        m_trayArea = std::make_unique<testsupport::Subprocess>(std::vector<std::string>{
            "/usr/bin/trayer", "--edge", "top", "--widthtype", "pixel", "--width", "200"});
        ASSERT_TRUE(testsupport::WaitUntil([&] { return m_recorder.TrayAreaPresent(); }, 20s));
        SigwakeProgramTest::SetUp();
    }
};

} // namespace

TEST_F(SigwakeProgramTest, BytesBecomeKeysInOrderWithNumLockOffAndOn) {
    const std::vector<unsigned char> bytes = {0x16, 0x6B, 0x7D, 0x45, 0x79, 0x72, 0x46};
    const std::vector<unsigned long> keysyms = {XK_KP_1,   XK_Left, XK_Prior, XK_KP_0,
                                                XK_KP_Add, XK_Down, XK_KP_9};
    for (const bool numLock : {false, true}) {
        SCOPED_TRACE(numLock ? "NumLock on" : "NumLock off");
        m_recorder.SetNumLock(numLock);
        ASSERT_TRUE(m_com1.Write(bytes));
        EXPECT_EQ(WithoutState(m_recorder.Collect(2 * keysyms.size(), 20s)), Presses(keysyms));
        EXPECT_EQ(m_recorder.NumLockOn(), numLock);
    }
    EXPECT_TRUE(m_sigwake->Running());
}

TEST_F(SigwakeProgramTest, AReceiverUnpluggedAndPluggedInAgainKeepsDeliveringKeys) {
    ASSERT_TRUE(m_com1.Write({0x16}));
    EXPECT_EQ(WithoutState(m_recorder.Collect(2, 20s)), Presses({XK_KP_1}));

    // Pulled out: the line hangs up under the waiting reader. Plugged in again: a new device
    // behind the same name. Nothing is clicked.
    m_com1.CloseMaster();
    testsupport::PtyPair replugged;
    ASSERT_TRUE(replugged.Ok());
    ASSERT_TRUE(remotetest::PointLinkAt(m_com1Link, replugged.SlavePath()));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return LineIsSet(replugged); }, 20s));
    ASSERT_TRUE(replugged.Write({0x75, 0x72}));
    EXPECT_EQ(WithoutState(m_recorder.Collect(4, 20s)), Presses({XK_Up, XK_Down}));
    EXPECT_TRUE(m_sigwake->Running());
}

TEST_F(SigwakeProgramTest, PowerKeyStartsTheTunerBesideItThenEndsItAndOneCopyRuns) {
    ASSERT_TRUE(m_com1.Write({0x78}));
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return std::filesystem::exists(m_folder + "/VondraTV.ran"); }, 20s));

    const unsigned long tuner = m_recorder.CreateTitledWindow("Vondra Tuner( WIN2000 )");
    ASSERT_NE(tuner, 0u);
    ASSERT_TRUE(m_com1.Write({0x78}));
    EXPECT_EQ(WithoutState(m_recorder.Collect(4, 20s)),
              (std::vector<RecordedKey>{{true, XK_Alt_L, 0},
                                        {true, XK_KP_Add, 0},
                                        {false, XK_KP_Add, 0},
                                        {false, XK_Alt_L, 0}}));

    // A second copy sees the first one's frame and ends at once.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    testsupport::Subprocess second({m_folder + "/Sigwake"});
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_EQ(second.Wait(20s), 0);
    EXPECT_TRUE(m_sigwake->Running());
}

// The children of `parent` that run `program` (their command name), and those that run anything.
static std::vector<pid_t> ChildrenOf(pid_t parent, const std::string& program, int* all) {
    std::vector<pid_t> found;
    *all = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...: the name may hold blanks, so it is cut at the last ')'.
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid != parent || state == 'Z')
            continue;
        ++*all;
        if (line.substr(open + 1, close - open - 1) == program)
            found.push_back(static_cast<pid_t>(std::stoi(line.substr(0, open))));
    }
    return found;
}

// A stream of power-key bytes while the tuner is still starting (it shows no window yet)
// starts it once: each further press finds the start under way.
TEST_F(SigwakeProgramTest, AStreamOfPowerKeysStartsOneTuner) {
    // This tuner never shows a window: it notes its start and waits to be ended.
    const std::string tuner = m_folder + "/VondraTV";
    std::ofstream(tuner, std::ios::trunc) << "#!/bin/sh\necho $$ >> \"$0.ran\"\nexec sleep 600\n";
    ASSERT_TRUE(m_com1.Write(std::vector<unsigned char>(40, 0x78)));
    // The key after the stream is pressed once every power key before it has been handled.
    ASSERT_TRUE(m_com1.Write({0x16}));
    EXPECT_EQ(WithoutState(m_recorder.Collect(2, 20s)), Presses({XK_KP_1}));
    // Every tuner started has noted itself once it runs the waiting program.
    int children = 0;
    std::vector<pid_t> tuners;
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            tuners = ChildrenOf(m_sigwake->Pid(), "sleep", &children);
            return !tuners.empty() && static_cast<int>(tuners.size()) == children;
        },
        20s));
    std::ifstream ran(tuner + ".ran");
    int lines = 0;
    for (std::string line; std::getline(ran, line);)
        ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(tuners.size(), 1u);
    for (pid_t pid : tuners)
        kill(pid, SIGKILL);
}

// One receiver per user: a second start on another display finds the first through its
// socket and ends at once.
TEST_F(SigwakeProgramTest, ASecondStartOnAnotherDisplayEnds) {
    testsupport::XvfbServer other; // points DISPLAY at itself while it lives
    ASSERT_TRUE(other.Started());
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    testsupport::Subprocess second({m_folder + "/Sigwake"});
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_EQ(second.Wait(20s), 0);
    EXPECT_EQ(FindWindowA(nullptr, "Vondra Sigwake"), 0u) << "the second made a frame";
    EXPECT_TRUE(m_sigwake->Running());
}

// The power key ends this user's tuner where the receiver's display does not show it (here on
// another display), through the tuner's socket, rather than starting a second one.
TEST_F(SigwakeProgramTest, PowerKeyEndsThisUsersTunerOnAnotherDisplay) {
    testsupport::XvfbServer other;
    ASSERT_TRUE(other.Started());
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LANG", "ko_KR.UTF-8", 1); // the built-in title looked for below
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    testsupport::Subprocess tuner({testsupport::BinDir() + "/VondraTV"});
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Up once its window shows and its socket is there.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            return FindWindowA(nullptr, "Vondra Tuner( WIN2000 )") != 0 &&
                   std::filesystem::exists(m_config.RuntimeDir() + "/vondra/tuner");
        },
        60s))
        << tuner.Stderr();
    ASSERT_TRUE(m_com1.Write({0x78}));
    EXPECT_EQ(tuner.Wait(30s), 0);
    // The key after it is pressed once the power key has been handled.
    ASSERT_TRUE(m_com1.Write({0x16}));
    EXPECT_EQ(WithoutState(m_recorder.Collect(2, 20s)), Presses({XK_KP_1}));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/VondraTV.ran"));
}

// No notification area here: "Sigwake --menu" asks the running receiver for its menu window,
// which opens once however often it is asked; started when none runs, it opens its own.
TEST_F(SigwakeProgramTest, MenuOptionOpensTheMenuWindowWithoutATray) {
    ASSERT_FALSE(m_recorder.TrayAreaPresent());
    const auto windows = [&] { return m_recorder.CountViewableTopLevels("Sigwake"); };
    EXPECT_EQ(windows(), 0);
    for (int i = 0; i < 2; ++i) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        testsupport::Subprocess asking({m_folder + "/Sigwake", "--menu"});
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        EXPECT_EQ(asking.Wait(20s), 0);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return windows() == 1; }, 20s)) << windows();
    }
    const HWND frame = FindWindowA(nullptr, "Vondra Sigwake");
    ASSERT_NE(frame, 0u);
    m_recorder.AskToClose(frame);
    EXPECT_EQ(m_sigwake->Wait(20s), 0);
    EXPECT_EQ(windows(), 0);

    setenv("QT_QPA_PLATFORM", "xcb", 1);
    testsupport::Subprocess alone({m_folder + "/Sigwake", "--menu"});
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return windows() == 1; }, 20s));
    EXPECT_TRUE(alone.Running());
}

// lircd's lines reach the tuner through the built programs: channel up, 4, 2, volume up tune
// channel 42, and the power button ends the tuner, which stores that channel.
TEST_F(SigwakeProgramTest, LircButtonsTuneTheTunerAndEndIt) {
    // A Sigwake that finds this lircd socket at its start.
    m_recorder.AskToClose(FindWindowA(nullptr, "Vondra Sigwake"));
    ASSERT_EQ(m_sigwake->Wait(20s), 0);
    const std::string socketPath = m_config.Root() + "/lircd";
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 1), 0);
    setenv("LIRC_SOCKET_PATH", socketPath.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LANG", "ko_KR.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    testsupport::Subprocess sigwake({m_folder + "/Sigwake"});
    testsupport::Subprocess tuner({testsupport::BinDir() + "/VondraTV"});
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("LIRC_SOCKET_PATH");
    pollfd incoming{server, POLLIN, 0};
    ASSERT_EQ(poll(&incoming, 1, 20000), 1);
    const int client = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(client, 0);
    HWND video = 0;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return (video = FindWindowA(nullptr, "Vondra Tuner( WIN2000 )")) != 0; }, 60s));
    // The keyboard focus on it, once it is mapped.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            testsupport::Subprocess focus(
                {"/usr/bin/xdotool", "windowfocus", "--sync", std::to_string(video)});
            return focus.Wait(20s) == 0;
        },
        60s));

    // The tuner starts on channel 11 of the antenna band (the first start's default).
    const std::string lines = "0000000000f40bf0 00 KEY_CHANNELUP ANIMAX\n"
                              "0000000000f40b04 00 KEY_NUMERIC_4 ANIMAX\n"
                              "0000000000f40b02 00 KEY_NUMERIC_2 ANIMAX\n"
                              "0000000000f40b10 00 KEY_VOLUMEUP ANIMAX\n"
                              "0000000000f40b00 00 KEY_POWER ANIMAX\n";
    ASSERT_EQ(write(client, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    EXPECT_EQ(tuner.Wait(30s), 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SoftWare\\QuelMar\\VondraTuner\\Channel", &key),
              ERROR_SUCCESS);
    DWORD channel = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "TVChannel", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&channel), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(channel, 42u);
    EXPECT_TRUE(sigwake.Running());
    close(client);
    close(server);
}

// Without any display Sigwake says so on one line and ends with 1; nothing aborts.
TEST(SigwakeWithoutDisplay, SaysSoAndEndsWithOne) {
    testsupport::TempConfig config;
    struct Case {
        const char* display;  // nullptr: unset
        const char* platform; // nullptr: unset
    };
    const Case cases[] = {
        {nullptr, nullptr}, {":32123", nullptr}, {":32123", "xcb"}, {nullptr, "xcb"}};
    const char* saved = std::getenv("DISPLAY");
    const std::string previous = saved ? saved : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display ? c.display : "(no DISPLAY)") + " " +
                     (c.platform ? c.platform : "(no platform)"));
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        c.platform ? setenv("QT_QPA_PLATFORM", c.platform, 1) : unsetenv("QT_QPA_PLATFORM");
        unsetenv("WAYLAND_DISPLAY");
        testsupport::Subprocess sigwake({testsupport::BinDir() + "/Sigwake"});
        EXPECT_EQ(sigwake.Wait(20s), 1);
        const std::string err = sigwake.Stderr();
        EXPECT_NE(err.find("Sigwake: cannot open a display"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    if (saved)
        setenv("DISPLAY", previous.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

TEST_F(SigwakeProgramTest, ClosingTheFrameStoresThePortAndEndsTheProgram) {
    const HWND frame = FindWindowA(nullptr, "Vondra Sigwake");
    ASSERT_NE(frame, 0u);
    m_recorder.AskToClose(frame);
    EXPECT_EQ(m_sigwake->Wait(20s), 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quelmar\\VondraTuner", &key),
              ERROR_SUCCESS);
    char text[16] = {};
    LONG size = sizeof text;
    EXPECT_EQ(RegQueryValueA(key, "RmPort", text, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_STREQ(text, "0");
}

TEST_F(SigwakeTrayTest, IconDocksAndItsMenuOpensOnRightPressOrDoubleClickOnly) {
    const HWND panel = FindWindowA(nullptr, "panel");
    int x = 0, y = 0;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return m_recorder.FindViewableBelow(panel, "Sigwake", x, y); }, 20s));
    const auto menuOpen = [&] { return m_recorder.CountViewableTopLevels("Sigwake") == 1; };
    ASSERT_FALSE(menuOpen());

    const auto openThenEscape = [&](unsigned int button, int clicks) {
        m_recorder.Click(x, y, button, clicks);
        EXPECT_TRUE(testsupport::WaitUntil(menuOpen, 20s)) << button << " x" << clicks;
        m_recorder.Tap(XK_Escape);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !menuOpen(); }, 20s));
    };
    openThenEscape(3, 1);
    openThenEscape(1, 2);

    // A single left click opens nothing: an open menu would take the keyboard, and a remote
    // key sent afterwards still reaches the focused window.
    m_recorder.Click(x, y, 1, 1);
    ASSERT_TRUE(m_com1.Write({0x75}));
    EXPECT_EQ(WithoutState(m_recorder.Collect(2, 20s)), Presses({XK_Up}));
    EXPECT_FALSE(menuOpen());

    // The menu's last item ends the program.
    m_recorder.Click(x, y, 3, 1);
    ASSERT_TRUE(testsupport::WaitUntil(menuOpen, 20s));
    m_recorder.Tap(XK_Up);
    m_recorder.Tap(XK_Return);
    EXPECT_EQ(m_sigwake->Wait(20s), 0);
}
