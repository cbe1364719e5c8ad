// vondra-command as users run it, against the built VondraTV on the virtual card under a
// private X server: a channel number and an input change the picture (snow, a station, the
// composite test picture) and the panel's display, the panel's keys step the channel and end
// the tuner (which stores the channel), a scan prints the band's stations; with no tuner it
// says so in the system's language and ends with 1.

#include "common/SettingsLayout.h"
#include "platform/store/Registry.h"
#include "platform/x11/WindowSearch.h"
#include "tests/support/Desktop.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/XvfbServer.h"
#include "tuner/panel/PanelLayout.h"
#include "tuner/resources/TunerResources.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::Subprocess;
using testsupport::WaitUntil;

using testsupport::kPanelTitle;
using testsupport::kVideoTitle;

using Result = testsupport::CommandResult;
const auto Command = testsupport::RunVondraCommand;

void SetLanguage(const char* lang) {
    setenv("LANG", lang, 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
}

void StoreValue(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, settings::kChannelKey, 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

std::optional<DWORD> StoredNumber(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, settings::kChannelKey, 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    DWORD value = 0, size = 4;
    const LONG rc =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::optional<DWORD>(value) : std::nullopt;
}

using testsupport::Shows;

// The picture in the video window, looked at through its own X connection.
class Picture {
public:
    explicit Picture(HWND video) : m_display(XOpenDisplay(nullptr)) {
        if (!m_display)
            return;
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        // The renderer's own window below the video window, else the video window itself.
        m_window =
            testsupport::FindWindowBelow(m_display, static_cast<Window>(video), [&](Window w) {
                XWindowAttributes a;
                return w != static_cast<Window>(video) && XGetWindowAttributes(m_display, w, &a) &&
                       a.map_state == IsViewable && a.width >= 100;
            });
        if (!m_window)
            m_window = static_cast<Window>(video);
    }
    ~Picture() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    Shows Now() { return testsupport::Classify(testsupport::Roughness(m_display, m_window)); }

    // Waits until the picture shows `what` on several looks in a row.
    bool Becomes(Shows what) {
        int inRow = 0;
        return WaitUntil(
            [&] {
                inRow = Now() == what ? inRow + 1 : 0;
                return inRow >= 5;
            },
            30s);
    }

private:
    Display* m_display;
    Window m_window = 0;
};

// The panel's display as the X server shows it, read against the skin's glyph sheet: the lit
// label of the input and, on a TV input, the channel's digits (leading zeros unlit), else the
// unlit tuner mark.
class PanelDisplay {
public:
    explicit PanelDisplay(HWND panel)
        : m_display(XOpenDisplay(nullptr)), m_panel(static_cast<Window>(panel)),
          m_glyphs(
              tunerres::LoadBitmap(panel::kGlyphBitmap).convertToFormat(QImage::Format_RGB32)) {}
    ~PanelDisplay() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    PanelDisplay(const PanelDisplay&) = delete;
    PanelDisplay& operator=(const PanelDisplay&) = delete;

    bool Shows(int input, int channel) {
        if (!m_display || m_glyphs.isNull())
            return false;
        const RECT& area = panel::kDisplayRect;
        XImage* image = XGetImage(m_display, m_panel, area.left, area.top, area.right - area.left,
                                  area.bottom - area.top, AllPlanes, ZPixmap);
        if (!image)
            return false;
        // Whether the glyph sheet's w x h tile at (sx, sy) shows at the panel's point (x, y).
        auto tile = [&](int x, int y, int sx, int sy, int w, int h) {
            for (int dy = 0; dy < h; ++dy)
                for (int dx = 0; dx < w; ++dx)
                    if ((XGetPixel(image, x - area.left + dx, y - area.top + dy) & 0xFFFFFF) !=
                        (m_glyphs.pixel(sx + dx, sy + dy) & 0xFFFFFF))
                        return false;
            return true;
        };
        using namespace panel;
        bool shown = tile(kInputLabelAt.x, kInputLabelAt.y + kLabelPitch * input, 0,
                          kInputLabelY + kLabelPitch * input, kInputLabelWidth, kLabelHeight);
        if (input >= 2) {
            shown = shown && tile(kTunerMarkAt.x, kTunerMarkAt.y, kTunerMarkUnlitX, kTunerMarkY,
                                  kMarkWidth, kLabelHeight);
        } else {
            const int hundreds = channel / 100, tens = channel / 10 % 10;
            const int glyphs[3] = {hundreds == 0 ? kUnlitDigit : hundreds,
                                   hundreds == 0 && tens == 0 ? kUnlitDigit : tens, channel % 10};
            for (int i = 0; i < 3; ++i)
                shown = shown && tile(kChannelDigitX[i], kChannelDigitY, kDigitPitch * glyphs[i], 0,
                                      kDigitWidth, kDigitHeight);
        }
        XDestroyImage(image);
        return shown;
    }

    bool Becomes(int input, int channel) {
        return WaitUntil([&] { return Shows(input, channel); }, 30s);
    }

private:
    Display* m_display;
    Window m_panel;
    QImage m_glyphs;
};

class VondraCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_xvfb.Started());
        SetLanguage("ko_KR.UTF-8");
    }
    void TearDown() override { setenv("QT_QPA_PLATFORM", "offscreen", 1); }

    // VondraTV on the antenna band at `channel` (the cable band at 11), channels 4 and 6
    // registered; waits for both of its windows.
    void StartTuner(DWORD channel) {
        char stops[settings::kTVBufferSize] = {};
        for (int c = 0; c < settings::kTVLength; ++c)
            stops[c] = c == 4 || c == 6 ? '1' : '0';
        StoreValue(settings::kTV, REG_SZ, stops, settings::kTVBufferSize);
        StoreValue(settings::kTVChannel, REG_DWORD, &channel, 4);
        const DWORD cable = 11;
        StoreValue(settings::kCATVChannel, REG_DWORD, &cable, 4);
        const DWORD antenna = 0;
        StoreValue(settings::kSource, REG_DWORD, &antenna, 4);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        m_tuner = std::make_unique<Subprocess>(std::vector<std::string>{testsupport::TunerPath()});
        ASSERT_TRUE(WaitUntil(
            [&] {
                m_video = FindWindowA(nullptr, kVideoTitle);
                m_panel = FindWindowA(nullptr, kPanelTitle);
                return m_video != 0 && m_panel != 0;
            },
            60s))
            << m_tuner->Stderr();
    }

    testsupport::XvfbServer m_xvfb;
    testsupport::TempConfig m_config;
    std::unique_ptr<Subprocess> m_tuner;
    HWND m_video = 0;
    HWND m_panel = 0;
};

TEST_F(VondraCommandTest, ChannelAndInputTuneStepsAndQuitReachThePanel) {
    StartTuner(5);
    Picture picture(m_video);
    PanelDisplay display(m_panel);
    ASSERT_TRUE(picture.Becomes(Shows::Snow)) << "channel 5 carries no station";
    ASSERT_TRUE(display.Becomes(0, 5));

    // A channel number tunes the picture and shows on the panel, as one typed there does.
    Result r = Command({"channel", "4"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(picture.Becomes(Shows::Station));
    EXPECT_TRUE(display.Becomes(0, 4));
    r = Command({"channel", "5"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(picture.Becomes(Shows::Snow));
    EXPECT_TRUE(display.Becomes(0, 5));

    // The composite input shows the card's test picture and its label on the panel; back on the
    // antenna, the snow of 5.
    r = Command({"input", "composite"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(picture.Becomes(Shows::Station));
    EXPECT_TRUE(display.Becomes(2, 0));
    r = Command({"input", "antenna"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(picture.Becomes(Shows::Snow));
    EXPECT_TRUE(display.Becomes(0, 5));

    // Cable numbers take three digits on the display; 1 is no antenna channel, so back on the
    // antenna the panel still shows (and tunes) 5.
    r = Command({"input", "cable"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(display.Becomes(1, 11));
    r = Command({"channel", "105"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(display.Becomes(1, 105));
    r = Command({"input", "antenna"});
    EXPECT_EQ(r.code, 0) << r.err;
    r = Command({"channel", "1"});
    EXPECT_EQ(r.code, 0) << r.err;
    r = Command({"input", "antenna"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(display.Becomes(0, 5));
    EXPECT_TRUE(picture.Becomes(Shows::Snow));

    // No recording runs, so there is none to stop.
    r = Command({"record", "stop"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("진행 중인 녹화가 없습니다"), std::string::npos) << r.err;

    // The panel's channel key steps from its own channel (5) to the next registered one, 6.
    r = Command({"channel", "up"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(picture.Becomes(Shows::Station));
    EXPECT_TRUE(display.Becomes(0, 6));

    // Its exit key ends the tuner, which stores the channel the panel stepped to and the cable
    // channel a command gave it.
    r = Command({"quit"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(m_tuner->Wait(60s), 0);
    EXPECT_EQ(StoredNumber(settings::kTVChannel), 6u);
    EXPECT_EQ(StoredNumber(settings::kCATVChannel), 105u);

    r = Command({"mute"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("VondraTV가 실행 중이 아닙니다"), std::string::npos) << r.err;
}

TEST_F(VondraCommandTest, ScanPrintsEachStationOfTheBandAndEnds) {
    StartTuner(5);
    const Result r = Command({"scan", "antenna"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "4\n6\n9\n11\n13\n24\n46\n");
    EXPECT_TRUE(m_tuner->Running());
}

// No tuner on the display, or no display: exit 1 with the message in the system's language
// (the built-in Korean, or the English module beside the program). Words that are no command:
// exit 2, nothing sent.
TEST_F(VondraCommandTest, WithoutATunerSaysSoInTheSystemsLanguage) {
    struct Case {
        const char* lang;
        bool display;
        const char* message;
    };
    const Case cases[] = {
        {"ko_KR.UTF-8", true, "vondra-command: VondraTV가 실행 중이 아닙니다\n"},
        {"en_US.UTF-8", true, "vondra-command: VondraTV is not running\n"},
        {"en_US.UTF-8", false, "vondra-command: VondraTV is not running\n"},
    };
    const std::string display = m_xvfb.Display();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + (c.display ? " on the display" : " without display"));
        SetLanguage(c.lang);
        c.display ? setenv("DISPLAY", display.c_str(), 1) : unsetenv("DISPLAY");
        const Result r = Command({"channel", "7"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.message);
    }
    setenv("DISPLAY", display.c_str(), 1);

    SetLanguage("en_US.UTF-8");
    for (const std::vector<std::string>& words : {std::vector<std::string>{},
                                                  {"channel"},
                                                  {"channel", "0"},
                                                  {"channel", "126"},
                                                  {"channel", "7x"},
                                                  {"input", "radio"},
                                                  {"mute", "now"},
                                                  {"volume"}}) {
        const Result r = Command(words);
        EXPECT_EQ(r.code, 2) << testing::PrintToString(words);
        EXPECT_NE(r.err.find("Not a command"), std::string::npos) << r.err;
    }
    const Result help = Command({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("scan antenna|cable"), std::string::npos) << help.out;
}

} // namespace
