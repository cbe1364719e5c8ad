/*
 * Drives the receiver's tray frame end to end under one X server per suite. Each test builds a
 * CMainFrame over a program folder and feeds it input: serial bytes through pseudo-terminal pairs
 * that COM1 and COM2 are pointed at, or kernel input events and lircd lines through pipes and
 * socket pairs. It then checks what reaches the focused window through KeyRecorder, the bytes a
 * uinput output writes, the stored registry values, the tray tip and menu, the autostart entry and
 * the message boxes. SetUp captures every message box and answers it at once, so no dialog blocks.
 * Waits pump the Qt event loop because the frame does its work through queued events.
 */
#include "remote/CMainFrame.h"

#include "common/SettingsLayout.h"
#include "platform/base/VirtualKeys.h"
#include "platform/store/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "remote/Autostart.h"
#include "remote/CAboutDlg.h"
#include "remote/RemoteArtwork.h"
#include "remote/RemoteResources.h"
#include "remote/UinputKeys.h"
#include "tests/platform/serial/PtyPair.h"
#include "tests/remote/KeyRecorder.h"
#include "tests/remote/RemoteTestSupport.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using remotetest::RecordedKey;

namespace {

// Registry path below HKEY_LOCAL_MACHINE where the frame keeps its settings. The helpers below
// read and write it directly, to set up a start and to check what the frame stored.
constexpr const char* kProductKey = "SOFTWARE\\Quelmar\\VondraTuner";
// A byte mapped to this keysym is written but adds no expected key, so it must press nothing.
constexpr unsigned long kNoKey = 0;
// Tested against a recorded event's state to show Alt was still down when the keypad key went
// down.
constexpr unsigned int kAltMask = 1u << 3; // Mod1, where X keeps Alt

// Writes the port index text the frame reads when it starts. nullopt writes nothing, so the value
// stays absent and the default case can be tested. RegCreateKeyA opens the key, or creates it if
// missing.
void StoreRmPort(const std::optional<std::string>& text) {
    if (!text)
        return;
    HKEY key = nullptr;
    // An ASSERT in a void helper only returns from the helper. The calling test goes on, with the
    // failure recorded.
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kProductKey, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueA(key, "RmPort", REG_SZ, text->c_str(), text->size()), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Reads RmPort back as text. A missing key and a missing value give different markers, so a failed
// comparison shows which one it was. The zeroed 64-byte buffer keeps a short value terminated.
std::string StoredRmPort() {
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, kProductKey, &key) != ERROR_SUCCESS)
        return "(no key)";
    char text[64] = {};
    LONG size = sizeof text;
    const LONG rc = RegQueryValueA(key, "RmPort", text, &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::string(text) : "(none)";
}

// A REG_DWORD of the product key; ~0 when missing or of another type.
DWORD StoredNumber(const char* name) {
    // ~0u never equals the 0 or 1 the tests expect, so a missing or mistyped value fails the
    // comparison instead of passing as off.
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, kProductKey, &key) != ERROR_SUCCESS)
        return ~0u;
    DWORD type = 0, value = 0, size = sizeof value;
    const LONG rc =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A value of another registry type is reported as missing, even if the read itself succeeded.
    return rc == ERROR_SUCCESS && type == REG_DWORD ? value : ~0u;
}

// Runs pending Qt events once. It is passed as the pump to Collect and WaitUntil, so the frame's
// queued work is delivered while a test waits.
void PumpEvents() {
    QApplication::processEvents();
}

// The bounding box of the pixels that differ from the window's background colour: where a
// picture was painted.
QRect PaintedArea(const QImage& shot, const QColor& background) {
    // Starts empty; OR-ing in a 1x1 rectangle for each differing pixel grows it to their bounding
    // box.
    QRect area;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // A pixel counts as painted when its three channel differences sum to more than 24.
            // For example, a pixel 10 off in each channel sums to 30 and counts, while slight
            // shading noise does not.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                24)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// Formats a rectangle as "x,y WxH" for traces and failure messages.
std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// Mean difference per colour channel of two pictures of the same size (0..255).
double MeanDifference(const QImage& a, const QImage& b) {
    // Mismatched or null pictures return the maximum, so the caller's check for a mean below 8
    // fails.
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                   std::abs(p.blue() - q.blue());
        }
    }
    // The summed channel differences, divided by three times the pixel count, give the mean per
    // channel. For example, two 2x1 pictures that differ by 30 in one channel of one pixel give 30
    // / 6 = 5.
    return sum / (3.0 * a.width() * a.height());
}

// Fixture for every frame test: a private X server, two pty-backed ports, a program folder and a
// message box recorder.
class MainFrameTest : public ::testing::Test {
protected:
    // One X server is shared by all tests of the suite; each SetUp asserts that it started.
    static void SetUpTestSuite() { s_xvfb = new testsupport::XvfbServer(); }
    static void TearDownTestSuite() {
        delete s_xvfb;
        s_xvfb = nullptr;
    }

    void SetUp() override {
        // The ports are pointed at the slave ends, so the frame opens them as COM1 and COM2 while
        // the test writes on the masters.
        ASSERT_TRUE(s_xvfb->Started());
        ASSERT_TRUE(m_com1.Ok() && m_com2.Ok());
        ASSERT_TRUE(remotetest::PointPortAt("COM1", m_com1.SlavePath()));
        ASSERT_TRUE(remotetest::PointPortAt("COM2", m_com2.SlavePath()));
        // The default program folder holds no tuner program.
        m_programFolder = m_config.Root() + "/bin";
        std::filesystem::create_directories(m_programFolder);
        // Records every box and answers IDOK at once, so a box never waits for a user. Tests then
        // check m_boxes for the count, text, caption and type.
        m_previousHandler = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            m_boxes.push_back(call);
            return IDOK;
        });
    }
    // Puts back the handler that was in place before SetUp.
    void TearDown() override { SetMessageBoxHandler(m_previousHandler); }

    // A tuner program that leaves a mark next to itself when it runs.
    static void WriteFakeTuner(const std::string& folder) {
        // The script touches "<its own path>.ran", so where the mark appears tells which copy ran.
        // Mode 0755 makes it executable.
        const std::string path = folder + "/VondraTV";
        std::ofstream(path) << "#!/bin/sh\ntouch \"$0.ran\"\n";
        chmod(path.c_str(), 0755);
    }

    static testsupport::XvfbServer* s_xvfb;
    // Temporary root for the test; program folders, links and configuration lie below it.
    testsupport::TempConfig m_config;
    // The frame opens the slave ends as its ports. The test writes bytes on the masters, or closes
    // a master to unplug the device.
    testsupport::PtyPair m_com1, m_com2;
    std::string m_programFolder;
    // Every box the frame asked for during the test, in order.
    std::vector<MessageBoxCall> m_boxes;
    // The handler saved by SetUp and restored by TearDown.
    MessageBoxHandler m_previousHandler;
};

// Set by SetUpTestSuite and reset to null by TearDownTestSuite.
testsupport::XvfbServer* MainFrameTest::s_xvfb = nullptr;

// One start of the frame: the stored RmPort text (nullopt for none), the index and port it should
// choose, which port items should be checked, and the text written back at exit.
struct RmPortCase {
    std::optional<std::string> stored;
    int index;
    const char* port;
    bool com1Checked, com2Checked;
    const char* writtenAtExit;
};

} // namespace

TEST_F(MainFrameTest, StoredPortIndexChoosesPortAndCheckMarks) {
    // A valid index picks that port. "7" keeps index 7 and opens COM2 with neither item checked.
    // Non-numeric text or no value falls back to index 0 and COM1. The exit writes back the index
    // in use.
    const RmPortCase cases[] = {
        {"1", 1, "COM2", false, true, "1"},          {"7", 7, "COM2", false, false, "7"},
        {"0", 0, "COM1", true, false, "0"},          {"abc", 0, "COM1", true, false, "0"},
        {std::nullopt, 0, "COM1", true, false, "0"},
    };
    for (const RmPortCase& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        // A fresh config for each case; the ports are pointed again after it is made.
        testsupport::TempConfig config;
        ASSERT_TRUE(remotetest::PointPortAt("COM1", m_com1.SlavePath()));
        ASSERT_TRUE(remotetest::PointPortAt("COM2", m_com2.SlavePath()));
        StoreRmPort(c.stored);
        CMainFrame frame(m_programFolder);
        bool exited = false;
        QObject::connect(&frame, &CMainFrame::Exited, [&] { exited = true; });
        ASSERT_TRUE(frame.Create());
        EXPECT_EQ(frame.PortIndex(), c.index);
        EXPECT_EQ(frame.Port()->PortName(), c.port);
        EXPECT_TRUE(frame.Port()->IsConnected());
        // A right button press on the tray icon opens the menu, and the check marks are read from
        // it. The frame answers 1 to this message.
        EXPECT_EQ(SendMessage(&frame, WM_TRAY_NOTIFY, IDR_MAINFRAME, WM_RBUTTONDOWN), 1);
        EXPECT_EQ(frame.MenuAction(ID_PORT_COM1)->isChecked(), c.com1Checked);
        EXPECT_EQ(frame.MenuAction(ID_PORT_COM2)->isChecked(), c.com2Checked);
        // Closing emits Exited, drops the port, hides the tray icon and stores the index; the
        // lines below check each of these.
        SendMessage(&frame, WM_CLOSE, 0, 0);
        EXPECT_TRUE(exited);
        EXPECT_EQ(frame.Port(), nullptr);
        EXPECT_FALSE(frame.TrayIcon()->isVisible());
        EXPECT_EQ(StoredRmPort(), c.writtenAtExit);
    }
}

TEST_F(MainFrameTest, ChoosingComTwoStoresItAtOnceAndReopens) {
    {
        CMainFrame frame(m_programFolder);
        ASSERT_TRUE(frame.Create());
        ASSERT_EQ(frame.Port()->PortName(), "COM1");
        // Triggering the item stores index 1 at once, before any exit, and reopens the reader on
        // COM2.
        frame.MenuAction(ID_PORT_COM2)->trigger();
        EXPECT_EQ(StoredRmPort(), "1");
        EXPECT_EQ(frame.PortIndex(), 1);
        EXPECT_EQ(frame.Port()->PortName(), "COM2");
        EXPECT_TRUE(frame.Port()->IsConnected());

        // The recorder's window takes the focus, so the keys the frame sends for COM2's bytes land
        // there.
        remotetest::KeyRecorder recorder;
        ASSERT_TRUE(recorder.Ok());
        // 0x75 is the byte the key table of the NumLock test maps to Up. One byte yields a press
        // and a release.
        ASSERT_TRUE(m_com2.Write({0x75}));
        EXPECT_EQ(recorder.Collect(2, 10s, PumpEvents),
                  (std::vector<RecordedKey>{{true, XK_Up, 0}, {false, XK_Up, 0}}));
        SendMessage(&frame, WM_CLOSE, 0, 0);
    }
    // A second frame reads the stored index and starts on COM2.
    CMainFrame next(m_programFolder);
    ASSERT_TRUE(next.Create());
    EXPECT_EQ(next.Port()->PortName(), "COM2");
}

// The menu as a window, for desktops without a notification area: the receiver's state, then
// the menu's items as buttons that act as the items do (COM2 chosen, then quit).
TEST_F(MainFrameTest, MenuWindowShowsTheStateAndItsButtonsActAsTheMenu) {
    CMainFrame frame(m_programFolder);
    bool exited = false;
    QObject::connect(&frame, &CMainFrame::Exited, [&] { exited = true; });
    ASSERT_TRUE(frame.Create());
    // Shows the menu as a window for desktops without a notification area.
    frame.ShowMenuWindow();
    QWidget* window = frame.MenuWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Sigwake"));
    // The first label carries the state line, which begins with the port name.
    EXPECT_NE(window->findChildren<QLabel*>().front()->text().indexOf(QStringLiteral("COM1: ")),
              -1);
    // Finds the button whose default action is the menu's own QAction for the id. This shows that
    // the buttons share the menu's actions.
    const auto button = [&](UINT id) -> QToolButton* {
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->defaultAction() == frame.MenuAction(id))
                return b;
        return nullptr;
    };
    for (const UINT id :
         {ID_SHOW_VERSION, ID_PORT_COM1, ID_PORT_COM2, ID_START_WITH_DESKTOP, ID_QUIT})
        ASSERT_NE(button(id), nullptr) << id;
    EXPECT_TRUE(button(ID_PORT_COM1)->isChecked());

    // Clicking triggers the shared action, so storing, reopening and the check marks follow just
    // as they do for the menu item.
    button(ID_PORT_COM2)->click();
    EXPECT_EQ(StoredRmPort(), "1");
    EXPECT_EQ(frame.Port()->PortName(), "COM2");
    EXPECT_TRUE(button(ID_PORT_COM2)->isChecked());
    EXPECT_FALSE(button(ID_PORT_COM1)->isChecked());

    // A second request shows the same window.
    frame.ShowMenuWindow();
    // Asking again must reuse the existing window, not build a second one.
    EXPECT_EQ(frame.MenuWindow(), window);

    button(ID_QUIT)->click();
    EXPECT_TRUE(exited);
    EXPECT_EQ(frame.Port(), nullptr);
    // Delivers the events queued by quitting before the frame goes out of scope.
    PumpEvents();
}

// A kernel infrared receiver's events and lircd's lines, each on a descriptor handed to the
// frame, press the remote's keys: channel up, 4, 2, volume up (the tuner's panel tunes 42 and
// raises the volume on them). Releases, a held key's repeats, keys of no function and lines of
// no button press nothing; pieces of an event or a line wait for the rest. The tip lists both
// receivers and says when one has gone.
TEST_F(MainFrameTest, KernelAndLircReceiversPressTheRemotesKeys) {
    remotetest::KeyRecorder recorder;
    ASSERT_TRUE(recorder.Ok());
    CMainFrame frame(m_programFolder);
    ASSERT_TRUE(frame.Create());
    // Channel up, 4, 2 and volume up as the focused window reads them: Up, keypad 4, keypad 2 and
    // Right. KEY_PROG1 and KEY_RED press nothing, so they are absent.
    const std::vector<RecordedKey> expected = {
        {true, XK_Up, 0},   {false, XK_Up, 0},   {true, XK_KP_4, 0},  {false, XK_KP_4, 0},
        {true, XK_KP_2, 0}, {false, XK_KP_2, 0}, {true, XK_Right, 0}, {false, XK_Right, 0}};
    // States are cleared before comparing, so only press and keysym count.
    const auto withoutState = [](std::vector<RecordedKey> keys) {
        for (RecordedKey& k : keys)
            k.state = 0;
        return keys;
    };

    // The read end goes to the frame as a receiver named like an input device. The test writes raw
    // input_event records on the write end.
    int events[2];
    ASSERT_EQ(pipe2(events, O_CLOEXEC), 0);
    frame.AddReceiver(StreamReceiver::Kind::Evdev, events[0], "/dev/input/event7");
    std::string stream;
    const auto event = [&](unsigned short type, unsigned short code, int value) {
        input_event e{};
        e.type = type;
        e.code = code;
        e.value = value;
        stream.append(reinterpret_cast<const char*>(&e), sizeof e);
    };
    // Each code is sent the way the kernel reports a remote key: scan code, press, report,
    // release, report. KEY_PROG1 has no function.
    for (const unsigned short code :
         {KEY_CHANNELUP, KEY_PROG1, KEY_NUMERIC_4, KEY_NUMERIC_2, KEY_VOLUMEUP}) {
        // A scan code event before each key, which the frame must pass over.
        event(EV_MSC, MSC_SCAN, 0x40);
        event(EV_KEY, code, 1);
        if (code == KEY_NUMERIC_2)
            event(EV_KEY, code, 2); // held: the kernel repeats it
        event(EV_SYN, SYN_REPORT, 0);
        event(EV_KEY, code, 0);
        event(EV_SYN, SYN_REPORT, 0);
    }
    // In two writes that cut an event in two.
    const std::size_t cut = sizeof(input_event) * 7 + 5;
    // The cut is seven whole records plus 5 bytes, so the second write starts in the middle of an
    // event. With 24-byte records, as on a 64-bit build, that is 173 bytes, splitting the eighth
    // record after its fifth byte.
    ASSERT_EQ(write(events[1], stream.data(), cut), static_cast<ssize_t>(cut));
    ASSERT_EQ(write(events[1], stream.data() + cut, stream.size() - cut),
              static_cast<ssize_t>(stream.size() - cut));
    EXPECT_EQ(withoutState(recorder.Collect(expected.size(), 10s, PumpEvents)), expected);

    // Stream socket pair: the frame reads lircd's lines from one end, and the test writes them on
    // the other.
    int lirc[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, lirc), 0);
    frame.AddReceiver(StreamReceiver::Kind::Lirc, lirc[0], "/run/lirc/lircd");
    // Each line holds a code, a hex repeat count, a button and a remote. Repeats (01, 1a), KEY_RED
    // and the malformed line must press nothing.
    const std::string lines = "0000000000f40bf0 00 KEY_CHANNELUP ANIMAX\n"
                              "0000000000f40bf0 01 KEY_CHANNELUP ANIMAX\n"
                              "0000000000f40bf1 00 KEY_RED ANIMAX\n"
                              "0000000000f40b04 00 KEY_NUMERIC_4 ANIMAX\n"
                              "not a button line\n"
                              "0000000000f40b02 00 KEY_NUMERIC_2 ANIMAX\n"
                              "0000000000f40b02 1a KEY_NUMERIC_2 ANIMAX\n"
                              "0000000000f40b10 00 KEY_VOLUMEUP ANIMAX\n";
    // The first line is 41 bytes long, so the cut falls 9 bytes into the second line. The frame
    // must hold that partial line until its newline arrives.
    const std::size_t half = 50;
    ASSERT_EQ(write(lirc[1], lines.data(), half), static_cast<ssize_t>(half));
    ASSERT_EQ(write(lirc[1], lines.data() + half, lines.size() - half),
              static_cast<ssize_t>(lines.size() - half));
    EXPECT_EQ(withoutState(recorder.Collect(expected.size(), 10s, PumpEvents)), expected);
    // Nothing more: the ignored lines and events added no extra keys.
    EXPECT_TRUE(recorder.Drain().empty());

    // The tip lists each receiver by the name given to AddReceiver, with its state.
    const QString tip = frame.TrayIcon()->toolTip();
    EXPECT_NE(tip.indexOf(QStringLiteral("/dev/input/event7: 수신기 연결됨")), -1)
        << tip.toStdString();
    EXPECT_NE(tip.indexOf(QStringLiteral("/run/lirc/lircd: 수신기 연결됨")), -1);
    // lircd goes away.
    close(lirc[1]);
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            PumpEvents();
            return frame.TrayIcon()->toolTip().indexOf(
                       QStringLiteral("/run/lirc/lircd: 수신기 연결 안 됨")) != -1;
        },
        10s));
    // Closes the event pipe's write end before the frame closes.
    close(events[1]);
    SendMessage(&frame, WM_CLOSE, 0, 0);
}

// Keys through uinput, on a descriptor handed to the frame: the kernel receiver's channel up,
// 4, 2, volume up become exactly these input events (top-row digits), and the power key beside
// a tuner window exactly Alt down, keypad plus down and up, Alt up; each event followed by a
// SYN_REPORT, byte for byte.
TEST_F(MainFrameTest, UinputWritesThePressesAsKeyEventsByteForByte) {
    CMainFrame frame(m_programFolder);
    ASSERT_TRUE(frame.Create());
    int out[2];
    // Non-blocking, so readAll's read loop stops when the pipe is empty instead of waiting.
    ASSERT_EQ(pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
    // Key output goes to this pipe instead of a uinput device, so the exact bytes written can be
    // read and compared.
    frame.UseKeyOutput(std::make_unique<UinputKeys>(out[1]));
    int in[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    frame.AddReceiver(StreamReceiver::Kind::Evdev, in[0], "/dev/input/event7");

    // Builds the expected byte stream: each key event followed by a SYN_REPORT, with every other
    // field zeroed. The frame's output must match these records exactly.
    const auto events = [](const std::vector<std::pair<unsigned short, int>>& keys) {
        std::string bytes;
        for (const auto& [code, value] : keys) {
            input_event key{}, sync{};
            key.type = EV_KEY;
            key.code = code;
            key.value = value;
            sync.type = EV_SYN;
            sync.code = SYN_REPORT;
            bytes.append(reinterpret_cast<const char*>(&key), sizeof key);
            bytes.append(reinterpret_cast<const char*>(&sync), sizeof sync);
        }
        return bytes;
    };
    std::string written;
    // Gathers output until `size` bytes have arrived or 10 s have passed. It then pumps once more,
    // checks that no further byte follows, and returns what was read while clearing it for the
    // next call.
    const auto readAll = [&](std::size_t size) {
        testsupport::WaitUntil(
            [&] {
                PumpEvents();
                char buffer[4096];
                ssize_t n = 0;
                while ((n = read(out[0], buffer, sizeof buffer)) > 0)
                    written.append(buffer, static_cast<std::size_t>(n));
                return written.size() >= size;
            },
            10s);
        PumpEvents();
        char extra[64];
        // On the empty non-blocking pipe read returns -1, or 0 once the pipe is closed; either
        // passes.
        EXPECT_LE(read(out[0], extra, sizeof extra), 0) << "more than expected";
        return std::exchange(written, std::string());
    };

    // The kernel receiver's stream, here without scan codes or repeats.
    const std::string stream = events({{KEY_CHANNELUP, 1},
                                       {KEY_CHANNELUP, 0},
                                       {KEY_NUMERIC_4, 1},
                                       {KEY_NUMERIC_4, 0},
                                       {KEY_NUMERIC_2, 1},
                                       {KEY_NUMERIC_2, 0},
                                       {KEY_VOLUMEUP, 1},
                                       {KEY_VOLUMEUP, 0}});
    ASSERT_EQ(write(in[1], stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
    // The frame writes Up, top-row 4 and 2, and Right for these keys, not keypad digits.
    const std::string presses = events({{KEY_UP, 1},
                                        {KEY_UP, 0},
                                        {KEY_4, 1},
                                        {KEY_4, 0},
                                        {KEY_2, 1},
                                        {KEY_2, 0},
                                        {KEY_RIGHT, 1},
                                        {KEY_RIGHT, 0}});
    EXPECT_EQ(readAll(presses.size()), presses);

    remotetest::KeyRecorder recorder;
    ASSERT_TRUE(recorder.Ok());
    // A window with the tuner's title makes the power key end the tuner instead of starting it.
    const unsigned long tuner = recorder.CreateTitledWindow("Vondra Tuner( WIN2000 )");
    ASSERT_NE(tuner, 0u);
    // The remote's power key, sent to the frame as VK_MENU.
    SendMessage(&frame, WM_REMOTE_KEY, VK_MENU, 0);
    // Alt held around keypad plus is the exit keystroke the frame writes for a running tuner.
    const std::string exitKey =
        events({{KEY_LEFTALT, 1}, {KEY_KPPLUS, 1}, {KEY_KPPLUS, 0}, {KEY_LEFTALT, 0}});
    EXPECT_EQ(readAll(exitKey.size()), exitKey);
    recorder.DestroyWindow(tuner);
    close(in[1]);
    close(out[0]);
    SendMessage(&frame, WM_CLOSE, 0, 0);
}

TEST_F(MainFrameTest, UnpluggedReceiverComesBackByItselfAndTheTipSaysSo) {
    // COM1 names a link to the device, as an adapter's stable name does.
    const std::string link = m_config.Root() + "/ttyRemote";
    // COM1 names the link, so after an unplug the frame reopens whatever the link points at by
    // then.
    ASSERT_TRUE(remotetest::PointLinkAt(link, m_com1.SlavePath()));
    ASSERT_TRUE(remotetest::PointPortAt("COM1", link));
    remotetest::KeyRecorder recorder;
    ASSERT_TRUE(recorder.Ok());
    CMainFrame frame(m_programFolder);
    ASSERT_TRUE(frame.Create());
    // Polls for up to 20 s until the tip is exactly the title line followed by COM1's state.
    const auto tipSays = [&](const char* state) {
        return testsupport::WaitUntil(
            [&] {
                PumpEvents();
                return frame.TrayIcon()->toolTip() ==
                       QStringLiteral("Vondra Tuner Remote Control\nCOM1: ") +
                           QString::fromUtf8(state);
            },
            20s);
    };
    EXPECT_TRUE(tipSays("수신기 연결됨"));
    // 0x72 is the byte the key table maps to Down.
    ASSERT_TRUE(m_com1.Write({0x72}));
    EXPECT_EQ(recorder.Collect(2, 20s, PumpEvents),
              (std::vector<RecordedKey>{{true, XK_Down, 0}, {false, XK_Down, 0}}));

    m_com1.CloseMaster(); // unplugged while the reader waits for input
    EXPECT_TRUE(tipSays("수신기 연결 안 됨"));
    // A new pty gets a new slave path. Repointing the link at it is the replug, which the frame
    // must find by itself.
    testsupport::PtyPair replugged;
    ASSERT_TRUE(replugged.Ok());
    ASSERT_TRUE(remotetest::PointLinkAt(link, replugged.SlavePath()));
    EXPECT_TRUE(tipSays("수신기 연결됨"));
    ASSERT_TRUE(replugged.Write({0x75}));
    EXPECT_EQ(recorder.Collect(2, 20s, PumpEvents),
              (std::vector<RecordedKey>{{true, XK_Up, 0}, {false, XK_Up, 0}}));
    // Neither the unplug nor the replug raised a box.
    EXPECT_TRUE(m_boxes.empty());

    // A port that cannot be opened at all says so too.
    ASSERT_TRUE(remotetest::PointPortAt("COM2", "/nonexistent/ttyUSB7"));
    frame.MenuAction(ID_PORT_COM2)->trigger();
    EXPECT_EQ(frame.TrayIcon()->toolTip(), "Vondra Tuner Remote Control\nCOM2: 수신기 연결 안 됨");
    SendMessage(&frame, WM_CLOSE, 0, 0);
}

TEST_F(MainFrameTest, APortThisUserMayNotOpenGivesOneBoxPerStartAndTheReaderKeepsTrying) {
    remotetest::PermissionsObeyed obeyed; // held while the reader threads start
    ASSERT_TRUE(obeyed.Ok());
    const std::string link = m_config.Root() + "/ttyRemote";
    ASSERT_TRUE(remotetest::PointLinkAt(link, m_com1.SlavePath()));
    ASSERT_TRUE(remotetest::PointPortAt("COM1", link));
    // COM2's slave is made unopenable for this user, for the switch later in the test.
    ASSERT_EQ(chmod(m_com2.SlavePath().c_str(), 0), 0);
    remotetest::KeyRecorder recorder;
    ASSERT_TRUE(recorder.Ok());
    // Polls for up to 20 s until exactly `count` boxes have been recorded.
    const auto boxesShown = [&](std::size_t count) {
        return testsupport::WaitUntil(
            [&] {
                PumpEvents();
                return m_boxes.size() == count;
            },
            20s);
    };
    {
        CMainFrame frame(m_programFolder);
        ASSERT_TRUE(frame.Create());
        ASSERT_TRUE(m_com1.Write({0x72}));
        ASSERT_EQ(recorder.Collect(2, 20s, PumpEvents),
                  (std::vector<RecordedKey>{{true, XK_Down, 0}, {false, XK_Down, 0}}));

        // The receiver comes back as a device this user may not open: one box says how to
        // get the right, and the reader goes on trying.
        testsupport::PtyPair refused;
        ASSERT_TRUE(refused.Ok());
        // The new device is made unopenable before the link points at it, so the reader's retry
        // finds it refused.
        ASSERT_EQ(chmod(refused.SlavePath().c_str(), 0), 0);
        ASSERT_TRUE(remotetest::PointLinkAt(link, refused.SlavePath()));
        // Closing the old master makes the reader reopen through the link.
        m_com1.CloseMaster();
        ASSERT_TRUE(boxesShown(1));
        const QString text = m_boxes[0].text;
        // The box names the link path, says the right is missing and suggests adding the user to a
        // group.
        EXPECT_TRUE(text.contains(QString::fromStdString(link))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("권한이 없습니다"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("sudo adduser $USER "))) << text.toStdString();
        EXPECT_EQ(m_boxes[0].caption, "Sigwake");
        EXPECT_EQ(m_boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
        // Mode 0620 gives the owner read and write and the group write. The reader's continuing
        // attempts then succeed without any step by the test.
        ASSERT_EQ(chmod(refused.SlavePath().c_str(), 0620), 0);
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                PumpEvents();
                return frame.Port()->IsReceiverAttached();
            },
            20s));
        ASSERT_TRUE(refused.Write({0x75}));
        EXPECT_EQ(recorder.Collect(2, 20s, PumpEvents),
                  (std::vector<RecordedKey>{{true, XK_Up, 0}, {false, XK_Up, 0}}));

        // Another refused port in the same run: no second box.
        frame.MenuAction(ID_PORT_COM2)->trigger();
        // Lets the reopen on COM2 and its failure be handled before the checks.
        PumpEvents();
        EXPECT_FALSE(frame.Port()->IsConnected());
        EXPECT_EQ(frame.TrayIcon()->toolTip(),
                  "Vondra Tuner Remote Control\nCOM2: 수신기 연결 안 됨");
        // Still one box: a refused port is reported once per run.
        EXPECT_EQ(m_boxes.size(), 1u);
        SendMessage(&frame, WM_CLOSE, 0, 0);
    }
    // The next start, on the refused port from the outset, says it again.
    CMainFrame next(m_programFolder);
    // A new frame is a new start. The stored index 1 makes it open the refused COM2 at once, which
    // gives a second box naming that slave path.
    ASSERT_TRUE(next.Create());
    EXPECT_TRUE(boxesShown(2));
    EXPECT_TRUE(m_boxes[1].text.contains(QString::fromStdString(m_com2.SlavePath())));
}

TEST_F(MainFrameTest, StartWithTheDesktopWritesAndRemovesTheSessionsAutostartEntry) {
    // The entry an install would ship. When it is present, the frame copies it unchanged.
    const std::string installedEntry = "[Desktop Entry]\nType=Application\nName=Sigwake\n"
                                       "Exec=Sigwake\nX-Installed=yes\n";
    const struct {
        const char* name;
        bool xdgConfigHome; // else ~/.config
        bool installed;     // the installed entry lies where the install puts it
        const char* folder; // the program's folder below the test's root
    } cases[] = {
        {"installed", true, true, "usr/libexec/vondra"},
        {"build folder, a space in its path", true, false, "my build/bin"},
        {"no XDG_CONFIG_HOME", false, false, "bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempConfig config;
        const std::string folder = config.Root() + "/" + c.folder;
        std::filesystem::create_directories(folder);
        const std::string home = config.Root() + "/home";
        // HOME is saved because the third case changes it for the whole process; it is restored at
        // the end of each pass.
        const char* oldHome = std::getenv("HOME");
        const std::string savedHome = oldHome != nullptr ? oldHome : "";
        // Without XDG_CONFIG_HOME, the entry path falls back to HOME/.config.
        if (!c.xdgConfigHome) {
            unsetenv("XDG_CONFIG_HOME");
            setenv("HOME", home.c_str(), 1);
        }
        const std::string entry = (c.xdgConfigHome ? config.ConfigHome() : home + "/.config") +
                                  "/autostart/sigwake.desktop";
        // EntryPath follows the environment as set just above.
        EXPECT_EQ(Autostart::EntryPath(), entry);
        ASSERT_TRUE(remotetest::PointPortAt("COM1", m_com1.SlavePath()));
        if (c.installed) {
            // Where the install puts it, relative to the programs' folder.
            const std::string installed = Autostart(folder).TemplatePath();
            EXPECT_EQ(installed, config.Root() + "/usr/share/vondra/sigwake-autostart.desktop");
            std::filesystem::create_directories(std::filesystem::path(installed).parent_path());
            std::ofstream(installed) << installedEntry;
        }
        const auto entryText = [&] {
            std::ifstream in(entry);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };

        CMainFrame frame(folder);
        ASSERT_TRUE(frame.Create());
        QAction* item = frame.MenuAction(ID_START_WITH_DESKTOP);
        ASSERT_NE(item, nullptr);
        // Unchecked at first, since no entry exists yet.
        EXPECT_FALSE(item->isChecked());
        item->trigger();
        ASSERT_TRUE(std::filesystem::exists(entry));
        EXPECT_TRUE(item->isChecked());
        // The choice is also stored as the DWORD 1, read back through StoredNumber.
        EXPECT_EQ(StoredNumber(settings::kStartWithDesktop), 1u);
        if (c.installed) {
            EXPECT_EQ(entryText(), installedEntry);
        } else {
            // Starts this very program; a valid entry even with a space in the path.
            EXPECT_NE(
                entryText().find("\nExec=" + std::string(std::strchr(c.folder, ' ') ? "\"" : "") +
                                 folder + "/Sigwake"),
                std::string::npos)
                << entryText();
            // The desktop file validator must accept the written entry, space in the path
            // included.
            testsupport::Subprocess validate({"/usr/bin/desktop-file-validate", entry});
            EXPECT_EQ(validate.Wait(20s), 0) << validate.Stdout() << validate.Stderr();
        }

        // A second trigger removes the entry and stores 0.
        item->trigger();
        EXPECT_FALSE(std::filesystem::exists(entry));
        EXPECT_FALSE(item->isChecked());
        EXPECT_EQ(StoredNumber(settings::kStartWithDesktop), 0u);
        SendMessage(&frame, WM_CLOSE, 0, 0);

        // The check follows the entry at the next start, and when the menu opens.
        std::filesystem::create_directories(std::filesystem::path(entry).parent_path());
        // An entry made without the frame: the next start must check the item from the file alone.
        std::ofstream(entry) << installedEntry;
        CMainFrame next(folder);
        ASSERT_TRUE(next.Create());
        EXPECT_TRUE(next.MenuAction(ID_START_WITH_DESKTOP)->isChecked());
        // The file is removed while the frame runs. Opening the menu rechecks the file and clears
        // the mark.
        std::filesystem::remove(entry);
        SendMessage(&next, WM_TRAY_NOTIFY, IDR_MAINFRAME, WM_RBUTTONDOWN);
        EXPECT_FALSE(next.MenuAction(ID_START_WITH_DESKTOP)->isChecked());
        next.PopupMenu()->hide();
        SendMessage(&next, WM_CLOSE, 0, 0);

        // Restores HOME as it was, or unsets it if there was none.
        if (!c.xdgConfigHome) {
            if (oldHome != nullptr)
                setenv("HOME", savedHome.c_str(), 1);
            else
                unsetenv("HOME");
        }
    }
}

TEST_F(MainFrameTest, TrayMenuItemsAndWhatOpensIt) {
    CMainFrame frame(m_programFolder);
    ASSERT_TRUE(frame.Create());
    EXPECT_EQ(frame.TrayIcon()->toolTip(), "Vondra Tuner Remote Control\nCOM1: 수신기 연결됨");
    const QList<QAction*> items = frame.PopupMenu()->actions();
    // Five items: version, the port submenu, start with the desktop, a separator and quit. Each
    // item except the separator and submenu carries its command id as data.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->text(), "프로그램 버전 보기\t");
    EXPECT_EQ(items[0]->data().toUInt(), ID_SHOW_VERSION);
    ASSERT_NE(items[1]->menu(), nullptr);
    EXPECT_EQ(items[1]->text(), "통신 포트 설정");
    const QList<QAction*> ports = items[1]->menu()->actions();
    ASSERT_EQ(ports.size(), 2);
    EXPECT_EQ(ports[0]->text(), "COM1");
    EXPECT_EQ(ports[0]->data().toUInt(), ID_PORT_COM1);
    EXPECT_EQ(ports[1]->text(), "COM2");
    EXPECT_EQ(ports[1]->data().toUInt(), ID_PORT_COM2);
    EXPECT_EQ(items[2]->text(), "바탕화면과 함께 시작");
    EXPECT_EQ(items[2]->data().toUInt(), ID_START_WITH_DESKTOP);
    EXPECT_TRUE(items[2]->isCheckable());
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_EQ(items[4]->text(), "끝내기\t");
    EXPECT_EQ(items[4]->data().toUInt(), ID_QUIT);

    // Only a right press and a left double click open the menu. The other messages are still
    // answered with 1, but leave the menu closed.
    const struct {
        LPARAM mouse;
        bool opens;
    } cases[] = {{WM_RBUTTONDOWN, true}, {WM_LBUTTONDBLCLK, true}, {WM_LBUTTONDOWN, false},
                 {WM_LBUTTONUP, false},  {WM_MOUSEMOVE, false},    {0x0205 /* right up */, false}};
    for (const auto& c : cases) {
        // Hidden before each message, so visibility reflects that message alone.
        frame.PopupMenu()->hide();
        EXPECT_EQ(SendMessage(&frame, WM_TRAY_NOTIFY, IDR_MAINFRAME, c.mouse), 1);
        EXPECT_EQ(frame.PopupMenu()->isVisible(), c.opens) << "mouse message " << c.mouse;
    }
    frame.PopupMenu()->hide();

    // Quit from the menu ends the frame.
    bool exited = false;
    QObject::connect(&frame, &CMainFrame::Exited, [&] { exited = true; });
    frame.MenuAction(ID_QUIT)->trigger();
    EXPECT_TRUE(exited);
}

// Runs the byte test once with NumLock off and once with it on; the parameter is the lock state.
class RemoteKeysTest : public MainFrameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RemoteKeysTest, BytesReachTheFocusedWindowAsPressAndRelease) {
    const bool numLock = GetParam();
    remotetest::KeyRecorder recorder;
    ASSERT_TRUE(recorder.Ok());
    // Keypad keysyms depend on NumLock. Both runs expect KP digits, so the frame must produce them
    // whatever the lock state.
    recorder.SetNumLock(numLock);
    CMainFrame frame(m_programFolder);
    ASSERT_TRUE(frame.Create());

    // Every code of the table but the power key, and one byte outside it (no key at all).
    const std::vector<std::pair<unsigned char, unsigned long>> bytes = {
        {0x07, XK_Return},      {0x16, XK_KP_1},        {0x1E, XK_KP_2},   {0x26, XK_KP_3},
        {0x25, XK_KP_4},        {0x2E, XK_KP_5},        {0x36, XK_KP_6},   {0x3D, XK_KP_7},
        {0x00, kNoKey},         {0x3E, XK_KP_8},        {0x46, XK_KP_9},   {0x45, XK_KP_0},
        {0x4A, XK_KP_Divide},   {0x6B, XK_Left},        {0x71, XK_Delete}, {0x72, XK_Down},
        {0x74, XK_Right},       {0x75, XK_Up},          {0x79, XK_KP_Add}, {0x7A, XK_Next},
        {0x7B, XK_KP_Subtract}, {0x7C, XK_KP_Multiply}, {0x7D, XK_Prior},
    };
    // Every byte is written, but only mapped bytes add an expected keysym. 0x00 thus checks that
    // an unmapped byte among the others presses nothing.
    std::vector<unsigned char> written;
    std::vector<unsigned long> expected;
    for (const auto& [byte, keysym] : bytes) {
        written.push_back(byte);
        if (keysym == kNoKey)
            continue;
        expected.push_back(keysym);
    }
    ASSERT_TRUE(m_com1.Write(written));
    // Each key yields a press and then a release, so the 22 mapped bytes give 44 events.
    const std::vector<RecordedKey> keys = recorder.Collect(2 * expected.size(), 20s, PumpEvents);
    ASSERT_EQ(keys.size(), 2 * expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(keys[2 * i].press) << i;
        EXPECT_FALSE(keys[2 * i + 1].press) << i;
        EXPECT_EQ(keys[2 * i].keysym, expected[i]) << i;
        EXPECT_EQ(keys[2 * i + 1].keysym, expected[i]) << i;
    }
    EXPECT_TRUE(recorder.Drain().empty());
    EXPECT_EQ(recorder.NumLockOn(), numLock); // the user's lock state is kept
    EXPECT_TRUE(m_boxes.empty());
}

// Names the two instances On and Off after the lock state.
INSTANTIATE_TEST_SUITE_P(NumLock, RemoteKeysTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST_F(MainFrameTest, PowerKeyEndsARunningTunerOrStartsOneFromItsOwnFolder) {
    enum class Tuner { InFolder, OnlyInCurrentFolder, Missing };
    // With a tuner window, the power key sends the exit keys and nothing starts. Otherwise the
    // tuner starts only from the frame's own folder. A copy that exists only in the working
    // directory is not run, and gives the same box as no copy at all.
    const struct {
        bool tunerWindow;
        Tuner program;
        bool started;
        bool message;
    } cases[] = {
        {true, Tuner::Missing, false, false},
        {false, Tuner::InFolder, true, false},
        {false, Tuner::OnlyInCurrentFolder, false, true},
        {false, Tuner::Missing, false, true},
    };
    remotetest::KeyRecorder recorder;
    ASSERT_TRUE(recorder.Ok());
    const std::string previousFolder = std::filesystem::current_path();
    for (const auto& c : cases) {
        // Trace value: the program kind, plus 10 when a tuner window exists.
        SCOPED_TRACE(static_cast<int>(c.program) + (c.tunerWindow ? 10 : 0));
        testsupport::TempConfig run;
        const std::string folder = run.Root() + "/bin", elsewhere = run.Root() + "/home";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(elsewhere);
        if (c.program == Tuner::InFolder)
            WriteFakeTuner(folder);
        if (c.program == Tuner::OnlyInCurrentFolder)
            WriteFakeTuner(elsewhere);
        // The working directory is the other folder. A start relative to it would run the wrong
        // copy and leave its mark there.
        ASSERT_EQ(chdir(elsewhere.c_str()), 0);
        const unsigned long tuner = c.tunerWindow ? recorder.CreateTitledWindow(kTunerTitle) : 0;
        // Drops boxes recorded by earlier cases.
        m_boxes.clear();

        CMainFrame frame(folder);
        ASSERT_TRUE(frame.Create());
        SendMessage(&frame, WM_REMOTE_KEY, VK_MENU, 0);

        if (c.tunerWindow) {
            // Drain does not wait, so the four keys must already be at the server when SendMessage
            // returns.
            const std::vector<RecordedKey> keys = recorder.Drain();
            ASSERT_EQ(keys.size(), 4u);
            EXPECT_EQ(keys[0], (RecordedKey{true, XK_Alt_L, 0}));
            EXPECT_TRUE(keys[1].press);
            EXPECT_EQ(keys[1].keysym, XK_KP_Add);
            EXPECT_NE(keys[1].state & kAltMask, 0u); // Alt is held
            EXPECT_FALSE(keys[2].press);
            EXPECT_EQ(keys[2].keysym, XK_KP_Add);
            EXPECT_FALSE(keys[3].press);
            EXPECT_EQ(keys[3].keysym, XK_Alt_L);
            recorder.DestroyWindow(tuner);
        } else {
            EXPECT_TRUE(recorder.Drain().empty());
        }
        if (c.started) {
            // The script runs in its own process, so the test waits up to 10 s for its mark.
            EXPECT_TRUE(testsupport::WaitUntil(
                [&] { return std::filesystem::exists(folder + "/VondraTV.ran"); }, 10s));
        }
        EXPECT_FALSE(std::filesystem::exists(elsewhere + "/VondraTV.ran"));
        if (c.message) {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].text, "Can not Run VondraTuner");
            EXPECT_EQ(m_boxes[0].caption, "Sigwake");
            EXPECT_EQ(m_boxes[0].type, MB_OK);
        } else {
            EXPECT_TRUE(m_boxes.empty());
        }
        // Restores the working directory for the next case and later tests.
        ASSERT_EQ(chdir(previousFolder.c_str()), 0);
    }
}

TEST_F(MainFrameTest, AboutBoxShowsItsPictureMovesWithTheMouseAndClosesOnDoubleClick) {
    CAboutDlg about;
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    // The whole bitmap shows, in its own proportions, as large as the box allows. The box's
    // size follows its font (200 x 64 dialog units): as built here, 300 pixels wide as with an
    // average character of 6 pixels (narrower than the 350-pixel bitmap), and larger.
    LoadRemoteArtwork();
    // The picture's own size, which the ratio checks below depend on.
    const QImage source(QStringLiteral(":/remote/bitmap130.png"));
    ASSERT_EQ(source.size(), QSize(350, 100));
    // The box's built size first, then two fixed sizes.
    for (const QSize size : {about.size(), QSize(300, 104), QSize(400, 130)}) {
        SCOPED_TRACE(Text(QRect(QPoint(), size)));
        about.setFixedSize(size);
        const QImage shot = about.grab().toImage();
        // The picture widget fills the whole box.
        EXPECT_EQ(about.Picture()->geometry(), about.rect());
        const QRect drawn = PaintedArea(shot, about.palette().color(QPalette::Window));
        // Scaled to fit: the painted area reaches the box's edges in at least one direction.
        EXPECT_TRUE(drawn.width() == size.width() || drawn.height() == size.height())
            << Text(drawn);
        // Cross-multiplied ratio check. For example, a 300x86 area gives 300*100 = 30000 against
        // 86*350 = 30100, a difference of 100, which is within 350.
        EXPECT_LE(std::abs(drawn.width() * source.height() - drawn.height() * source.width()),
                  source.width())
            << Text(drawn); // within a pixel of 350:100
        // The painted part must look like the source smoothly scaled to the same size, with a mean
        // difference below 8.
        EXPECT_LT(
            MeanDifference(shot.copy(drawn), source.scaled(drawn.size(), Qt::IgnoreAspectRatio,
                                                           Qt::SmoothTransformation)),
            8.0);
    }

    // A drag moves the box by the pointer's global motion: a press at 110,110 and a move to
    // 160,140 shift it by 50,30, from 100,100 to 150,130.
    about.move(100, 100);
    about.show();
    const QPointF inside(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, inside, QPointF(110, 110), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&about, &press);
    QMouseEvent move(QEvent::MouseMove, inside, QPointF(160, 140), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&about, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, QPointF(160, 140), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&about, &release);
    EXPECT_EQ(about.frameGeometry().topLeft(), QPoint(150, 130));

    // A double click closes the box as accepted.
    QMouseEvent twice(QEvent::MouseButtonDblClick, inside, QPointF(160, 140), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&about, &twice);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(MainFrameTest, AboutBoxClosesOnEnterAsOkAndOnEscapeAsCancel) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int result;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
        {Qt::Key_Enter, Qt::KeypadModifier, QDialog::Accepted},
        {Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CAboutDlg about;
        // Once the modal box is up, the key goes to it as the keyboard's would.
        QTimer poll;
        // exec() runs its own loop, so this 5 ms timer fires inside it, finds the visible modal
        // box and sends the key.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible())
                return;
            poll.stop();
            // The key goes to the focused child if there is one, else to the box itself.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : modal;
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
            QApplication::sendEvent(target, &press);
            // A key that does not close the box must not leave the test waiting.
            QMetaObject::invokeMethod(modal, "done", Qt::QueuedConnection, Q_ARG(int, 99));
        });
        poll.start(5);
        // 99 comes back only when the key left the box open, which fails the comparison.
        EXPECT_EQ(about.exec(), c.result);
    }
}
