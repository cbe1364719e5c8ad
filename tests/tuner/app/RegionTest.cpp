// The built VondraTV in a region of its own on the emulated V4L2 tuner card, under Xvfb with a
// window manager, driven as a user drives it: the settings sheet opened by another program's
// command, the channel page's scan button and OK clicked with the mouse, the panel's channel
// keys pressed. What the program did is read from outside: the registrations by vondra-reg,
// the card's frequency by v4l2-ctl (the emulated card's state is shared between the processes
// that use it, as a kernel device's is), and what the page's lists show from the line the page
// logs when its scan ends. With VONDRA_SHOT_DIR set, the sheet after the scan is saved there as
// a PPM to look at.

#include "common/SettingsLayout.h"
#include "common/TunerCommand.h"
#include "common/TvOptions.h"
#include "platform/media/drivers/DriverTable.h"
#include "platform/store/Registry.h"
#include "platform/x11/WindowSearch.h"
#include "tests/support/Desktop.h"
#include "tests/support/Screen.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/XvfbServer.h"
#include "tuner/settings/ChannelSetup.h"
#include "tuner/settings/ConfigSheet.h"
#include "tuner/settings/VideoSetup.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using testsupport::Subprocess;
using testsupport::WaitUntil;

constexpr const char* kSheetTitle = "환경설정";
constexpr const char* kNode = "/dev/video-emu0";

struct Size {
    int width = 0, height = 0;
};

Size SizeOf(Display* d, Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a))
        return {};
    return {a.width, a.height};
}

using testsupport::Look;
using testsupport::Picture;

// Where the sheet's scan and OK buttons are, in the sheet window's coordinates: a sheet of the
// same pages laid out in this process, which has the same fonts and style as the program.
struct SheetLayout {
    Size size;
    QPoint scan, region, ok;
};

SheetLayout LayOutSheet() {
    SheetLayout layout;
    CConfigSheet sheet(QStringLiteral("환경설정"), nullptr, 0);
    CChannelSetup channelPage(nullptr);
    CVideoSetup videoPage(nullptr);
    sheet.AddPage(&channelPage);
    sheet.AddPage(&videoPage);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    QTimer::singleShot(0, &sheet, [&] {
        const QWidget* scan = channelPage.GetDlgItem(CChannelSetup::IDC_SCAN);
        layout.size = {sheet.width(), sheet.height()};
        const QWidget* region = channelPage.GetDlgItem(CChannelSetup::IDC_REGION);
        layout.scan = scan->mapTo(&sheet, scan->rect().center());
        layout.region = region->mapTo(&sheet, region->rect().center());
        layout.ok = sheet.OkButton()->mapTo(&sheet, sheet.OkButton()->rect().center());
        sheet.reject();
    });
    sheet.DoModal();
    return layout;
}

void Click(Window window, QPoint at) {
    Subprocess click({"/usr/bin/xdotool", "mousemove", "--window", std::to_string(window),
                      std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    click.Wait(30s);
}

// What v4l2-ctl prints for the emulated card with `option`.
std::string CardInfo(const char* option) {
    setenv("LD_PRELOAD", VONDRA_V4L2EMU, 1);
    Subprocess ctl({"/usr/bin/v4l2-ctl", "-d", kNode, option});
    unsetenv("LD_PRELOAD");
    ctl.Wait(30s);
    return ctl.Stdout();
}

// The emulated card's frequency as v4l2-ctl reads it, in kHz; -1 when it cannot.
long CardKHz() {
    const std::string out = CardInfo("-F");
    const std::size_t at = out.find('(');
    double mhz = 0;
    if (at == std::string::npos || std::sscanf(out.c_str() + at, "(%lf MHz", &mhz) != 1)
        return -1;
    return std::lround(mhz * 1000);
}

// A stored value as `vondra-reg get` prints it, without the line end.
std::string RegGet(const char* key, const char* name) {
    Subprocess reg({testsupport::BinDir() + "/vondra-reg", "get", key, name});
    reg.Wait(30s);
    std::string out = reg.Stdout();
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

class RegionProgram : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::UseKoreanDesktop();
        m_server = std::make_unique<testsupport::XvfbServer>(1024, 768, 24);
        ASSERT_TRUE(m_server->Started());
        ASSERT_GT(m_server->StartWindowManager(), 0);
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        // The emulated card as the machine's only card.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kDevicesKey, &key), ERROR_SUCCESS);
        const DWORD hidden = 0;
        RegSetValueExA(key, kVirtualCardValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hidden),
                       4);
        RegSetValueExA(key, kV4l2PathsValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(kNode),
                       static_cast<DWORD>(std::strlen(kNode) + 1));
        RegCloseKey(key);
        setenv("V4L2EMU_STATE", ("/dev/shm/v4l2emu-region-" + std::to_string(getpid())).c_str(), 1);
    }
    void TearDown() override {
        if (m_display)
            XCloseDisplay(m_display);
        m_server.reset();
        unsetenv("V4L2EMU_STATE");
        unsetenv("V4L2EMU_STATIONS");
        unsetenv("QT_LOGGING_RULES");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    // VondraTV on the emulated card, the settings page's log lines on.
    std::unique_ptr<Subprocess> StartTuner() {
        setenv("LD_PRELOAD", VONDRA_V4L2EMU, 1);
        setenv("QT_LOGGING_RULES", "vondra.settings.info=true", 1);
        auto tuner =
            std::make_unique<Subprocess>(std::vector<std::string>{testsupport::TunerPath()});
        unsetenv("LD_PRELOAD");
        unsetenv("QT_LOGGING_RULES");
        return tuner;
    }

    // Opens the settings sheet as another program's command does; 0 when it does not open at
    // the size of `layout` (then the positions taken from it would miss).
    HWND OpenSheet(HWND video, const SheetLayout& layout, Subprocess& tuner) {
        testsupport::SendTunerCommand(m_display, video, TC_SETTINGS, 0);
        const HWND sheet = WaitForWindow(kSheetTitle);
        EXPECT_NE(sheet, 0u) << tuner.Stderr();
        Size shown;
        const bool same = WaitUntil(
            [&] {
                shown = SizeOf(m_display, sheet);
                return shown.width == layout.size.width && shown.height == layout.size.height;
            },
            30s);
        EXPECT_TRUE(same) << "the program's sheet is " << shown.width << "x" << shown.height
                          << ", this process's " << layout.size.width << "x" << layout.size.height;
        return same ? sheet : 0;
    }

    // The panel's key, then the card's frequency until it is `khz`.
    void ExpectKeyTunes(HWND panel, const char* key, long khz) {
        ASSERT_TRUE(WaitUntil([&] { return testsupport::Viewable(panel); }, 30s));
        testsupport::PressKeys(panel, key);
        long now = -1;
        EXPECT_TRUE(WaitUntil([&] { return (now = CardKHz()) == khz; }, 30s))
            << "after " << key << " the card is on " << now << " kHz instead of " << khz;
    }

    HWND WaitForWindow(const char* title) {
        HWND found = 0;
        WaitUntil([&] { return (found = FindWindowA(nullptr, title)) != 0; }, 30s);
        return found;
    }

    testsupport::TempConfig m_config;
    std::unique_ptr<testsupport::XvfbServer> m_server;
    Display* m_display = nullptr;
};

// Region DE with stations on E5 (175.25 MHz) and UHF 21 (471.25 MHz): the channel page's scan
// of the antenna band finds exactly those two, listed as "5 (E5)" and "21"; after OK the
// stored antenna string has '1' at 5 and 21 only, and the panel's channel keys step between
// the two stations.
TEST_F(RegionProgram, WesternEuropeScanFindsE5And21AndThePanelReachesThem) {
    tvoptions::WriteRegion("DE");
    setenv("V4L2EMU_STATIONS", "175250,471250", 1);
    const SheetLayout layout = LayOutSheet();
    ASSERT_GT(layout.size.width, 0);

    auto tuner = StartTuner();
    const HWND video = WaitForWindow(testsupport::kVideoTitle);
    ASSERT_NE(video, 0u) << tuner->Stderr();
    const HWND panel = WaitForWindow(testsupport::kPanelTitle);
    ASSERT_NE(panel, 0u) << tuner->Stderr();

    const HWND sheet = OpenSheet(video, layout, *tuner);
    ASSERT_NE(sheet, 0u);

    Click(sheet, layout.scan);
    const std::string ended = "scan of the antenna band in region DE ended";
    ASSERT_TRUE(WaitUntil([&] { return tuner->Stderr().find(ended) != std::string::npos; }, 120s))
        << tuner->Stderr();
    const std::string log = tuner->Stderr();
    const std::string line =
        log.substr(log.find(ended), log.find('\n', log.find(ended)) - log.find(ended));
    EXPECT_NE(line.find(", 2 found; registered: 5 (E5), 21"), std::string::npos) << line;
    if (const char* shots = std::getenv("VONDRA_SHOT_DIR"))
        Look(m_display, sheet, std::string(shots) + "/channel-page-de.ppm");

    Click(sheet, layout.ok);
    ASSERT_TRUE(WaitUntil([&] { return FindWindowA(nullptr, kSheetTitle) == 0; }, 30s));
    std::string expected(settings::kTVLength, '0');
    expected[5] = expected[21] = '1';
    EXPECT_EQ(RegGet(settings::kChannelKey, settings::kTV), expected);

    // The panel was on 11 (E11, no station): up goes to 21, up again wraps to 5, down back
    // to 21.
    ExpectKeyTunes(panel, "Up", 471250);
    ExpectKeyTunes(panel, "Up", 175250);
    ExpectKeyTunes(panel, "Down", 471250);

    tuner->Signal(SIGTERM);
    EXPECT_TRUE(tuner->Wait(30s).has_value());
}

// Korea stored (nothing stored), the region chosen in the running program: Germany picked in
// the channel page's drop-down with the mouse and the keys, then OK. The region is stored, the
// registrations lose 13 (no channel in Germany), the card goes at once to the panel's channel
// on the German plan (11: E11, 217.25 MHz instead of Korea's 199.25), and the panel's keys tune
// the German plan (9: E9, 203.25 MHz).
TEST_F(RegionProgram, RegionChosenOnThePageTakesEffectOnOk) {
    const SheetLayout layout = LayOutSheet();
    ASSERT_GT(layout.size.width, 0);
    auto tuner = StartTuner();
    const HWND video = WaitForWindow(testsupport::kVideoTitle);
    ASSERT_NE(video, 0u) << tuner->Stderr();
    const HWND panel = WaitForWindow(testsupport::kPanelTitle);
    ASSERT_NE(panel, 0u) << tuner->Stderr();
    ASSERT_TRUE(WaitUntil([&] { return CardKHz() == 199250; }, 30s)) << CardKHz();

    const HWND sheet = OpenSheet(video, layout, *tuner);
    ASSERT_NE(sheet, 0u);
    // The drop-down opens on Korea, the first; Germany is the seventh.
    Click(sheet, layout.region);
    Subprocess keys({"/usr/bin/xdotool", "key", "--delay", "50", "Down", "Down", "Down", "Down",
                     "Down", "Down", "Return"});
    keys.Wait(30s);
    EXPECT_EQ(CardKHz(), 199250); // nothing changes before OK
    Click(sheet, layout.ok);
    ASSERT_TRUE(WaitUntil([&] { return FindWindowA(nullptr, kSheetTitle) == 0; }, 30s));

    EXPECT_EQ(RegGet(tvoptions::kOptionsKey, tvoptions::kRegion), "DE");
    std::string expected(settings::kDefaultTV);
    expected[13] = '0';
    EXPECT_EQ(RegGet(settings::kChannelKey, settings::kTV), expected);
    long now = -1;
    EXPECT_TRUE(WaitUntil([&] { return (now = CardKHz()) == 217250; }, 30s)) << now;
    ExpectKeyTunes(panel, "Down", 203250);

    tuner->Signal(SIGTERM);
    EXPECT_TRUE(tuner->Wait(30s).has_value());
}

// A 625-line USB grabber (stk1160) whose composite source sends PAL-B/G, in region DE, started
// on S-video: the panel's source key goes to composite, and within a second the bars show in
// colour, captured at 720x576. With InputStandard pinned to NTSC-M the same source shows
// without colour (what a decoder in the wrong standard makes of it), so the first check can
// fail.
TEST_F(RegionProgram, CompositeSourceShowsInItsOwnStandard) {
    struct Case {
        const char* inputStandard; // nullptr: none stored ("auto")
        bool colour;
        const char* size;
    };
    const Case cases[] = {{nullptr, true, "720/576"}, {"NTSC_M", false, "640/480"}};
    tvoptions::WriteRegion("DE");
    setenv("V4L2EMU_FAMILY", "stk1160", 1);
    setenv("V4L2EMU_SOURCE_STD", "PAL_BG", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputStandard ? c.inputStandard : "auto");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, tvoptions::kOptionsKey, &key), ERROR_SUCCESS);
        if (c.inputStandard)
            RegSetValueExA(key, tvoptions::kInputStandard, 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(c.inputStandard),
                           static_cast<DWORD>(std::strlen(c.inputStandard) + 1));
        RegCloseKey(key);
        const DWORD svideo = 3;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, settings::kChannelKey, &key), ERROR_SUCCESS);
        RegSetValueExA(key, settings::kSource, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&svideo),
                       4);
        RegCloseKey(key);

        auto tuner = StartTuner();
        const HWND video = WaitForWindow(testsupport::kVideoTitle);
        ASSERT_NE(video, 0u) << tuner->Stderr();
        const HWND panel = WaitForWindow(testsupport::kPanelTitle);
        ASSERT_NE(panel, 0u) << tuner->Stderr();
        // The stored source is routed (S-video: no signal, black) before the key is pressed.
        ASSERT_TRUE(WaitUntil(
            [&] { return CardInfo("-I").find("Video input : 1 (S-Video") != std::string::npos; },
            30s))
            << CardInfo("-I");
        Picture seen;
        ASSERT_TRUE(WaitUntil(
            [&] {
                seen = Look(m_display, video);
                return seen.mean >= 0 && seen.mean < 60 && seen.colourful < 0.02;
            },
            30s))
            << "coloured " << seen.colourful << ", mean " << seen.mean;

        ASSERT_TRUE(WaitUntil([&] { return testsupport::Viewable(panel); }, 30s));
        // The panel's source key (the keypad's divide): S-video to composite, TV and CATV
        // passed over.
        Subprocess press({"/usr/bin/xdotool", "windowactivate", "--sync", std::to_string(panel),
                          "key", "KP_Divide"});
        press.Wait(30s);
        const auto pressed = std::chrono::steady_clock::now();
        EXPECT_TRUE(WaitUntil(
            [&] { return CardInfo("-I").find("Video input : 0 (Composite") != std::string::npos; },
            30s))
            << CardInfo("-I") << tuner->Stderr();
        const bool shown = WaitUntil(
            [&] {
                seen = Look(m_display, video);
                return c.colour ? seen.colourful > 0.15
                                : seen.colourful < 0.02 && seen.mean > 60; // bars, grey
            },
            30s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - pressed);
        EXPECT_TRUE(shown) << "coloured " << seen.colourful << ", mean " << seen.mean << "\n"
                           << tuner->Stderr();
        if (c.colour) {
            EXPECT_LE(took.count(), 1000)
                << "the bars came in colour after " << took.count() << " ms";
        }
        EXPECT_NE(CardInfo("-V").find("Width/Height      : " + std::string(c.size)),
                  std::string::npos)
            << CardInfo("-V");
        if (const char* shots = std::getenv("VONDRA_SHOT_DIR"))
            Look(m_display, video,
                 std::string(shots) + "/composite-" + (c.inputStandard ? c.inputStandard : "auto") +
                     ".ppm");
        tuner->Signal(SIGTERM);
        EXPECT_TRUE(tuner->Wait(30s).has_value());
    }
    unsetenv("V4L2EMU_FAMILY");
    unsetenv("V4L2EMU_SOURCE_STD");
}

// France, Russia and Korea on the emulated tuner card: the panel's channel key tunes a station
// of the region's own antenna plan (K05, R6, 7), and the card is set to the region's standard
// (the emulator's log of VIDIOC_S_STD names it).
TEST_F(RegionProgram, PanelKeyTunesAStationOfTheRegionsPlanInItsStandard) {
    struct Case {
        const char* code;
        int channel;
        const char* standard; // as the kernel names it
    };
    const Case cases[] = {{"FR", 5, "SECAM-L"}, {"RU", 6, "SECAM-DK"}, {"KR", 7, "NTSC-M-KR"}};
    setenv("V4L2EMU_STATIONS", "176000,175250", 1);
    const std::string stdLog = m_config.Root() + "/std.log";
    setenv("V4L2EMU_STD_LOG", stdLog.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::remove(stdLog.c_str());
        tvoptions::WriteRegion(c.code);
        const TvChannel* channel = ChannelOf(RegionByCode(c.code).antenna, c.channel);
        ASSERT_NE(channel, nullptr);
        std::string tv(settings::kTVLength, '0');
        tv[static_cast<size_t>(c.channel)] = tv[21] = '1';
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, settings::kChannelKey, &key), ERROR_SUCCESS);
        RegSetValueExA(key, settings::kTV, 0, REG_SZ, reinterpret_cast<const BYTE*>(tv.c_str()),
                       static_cast<DWORD>(tv.size() + 1));
        const DWORD antenna = 0, start = 21;
        RegSetValueExA(key, settings::kSource, 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&antenna), 4);
        RegSetValueExA(key, settings::kTVChannel, 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&start), 4);
        RegCloseKey(key);

        auto tuner = StartTuner();
        const HWND video = WaitForWindow(testsupport::kVideoTitle);
        ASSERT_NE(video, 0u) << tuner->Stderr();
        const HWND panel = WaitForWindow(testsupport::kPanelTitle);
        ASSERT_NE(panel, 0u) << tuner->Stderr();
        // On 21, which carries nothing here, until the key: up wraps round to the other
        // registered channel.
        ASSERT_TRUE(WaitUntil(
            [&] { return CardKHz() == PictureHzOf(RegionByCode(c.code).antenna, 21) / 1000; }, 30s))
            << CardKHz();
        ExpectKeyTunes(panel, "Up", channel->pictureKHz);
        std::string log;
        EXPECT_TRUE(WaitUntil(
            [&] {
                log = testsupport::CommandOutput("cat '" + stdLog + "' 2>/dev/null");
                return log.find(std::string(c.standard) + " ") != std::string::npos;
            },
            30s))
            << log;
        tuner->Signal(SIGTERM);
        EXPECT_TRUE(tuner->Wait(30s).has_value());
    }
    unsetenv("V4L2EMU_STD_LOG");
}

} // namespace
