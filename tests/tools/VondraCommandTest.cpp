// vondra-command as users run it, against the built VondraTV on the virtual card under a
// private X server: a channel number and an input change the picture (snow, a station, the
// composite test picture), the panel's keys step the channel and end the tuner (which stores
// the channel), a scan prints
// the band's stations; with no tuner it says so in the system's language and ends with 1.

#include "common/SettingsLayout.h"
#include "platform/store/Registry.h"
#include "platform/x11/WindowSearch.h"
#include "tests/support/Desktop.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/XvfbServer.h"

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

struct Result {
    int code;
    std::string out, err;
};

Result Command(const std::vector<std::string>& words) {
    std::vector<std::string> argv{testsupport::BinDir() + "/vondra-command"};
    argv.insert(argv.end(), words.begin(), words.end());
    Subprocess p(argv);
    const auto code = p.Wait(120s);
    return {code.value_or(-1), p.Stdout(), p.Stderr()};
}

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

class VondraCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_xvfb.Started());
        SetLanguage("ko_KR.UTF-8");
    }
    void TearDown() override { setenv("QT_QPA_PLATFORM", "offscreen", 1); }

    // VondraTV on the antenna band at `channel`, channels 4 and 6 registered; waits for both
    // of its windows.
    void StartTuner(DWORD channel) {
        char stops[settings::kTVBufferSize] = {};
        for (int c = 0; c < settings::kTVLength; ++c)
            stops[c] = c == 4 || c == 6 ? '1' : '0';
        StoreValue(settings::kTV, REG_SZ, stops, settings::kTVBufferSize);
        StoreValue(settings::kTVChannel, REG_DWORD, &channel, 4);
        const DWORD antenna = 0;
        StoreValue(settings::kSource, REG_DWORD, &antenna, 4);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        m_tuner = std::make_unique<Subprocess>(std::vector<std::string>{testsupport::TunerPath()});
        ASSERT_TRUE(WaitUntil(
            [&] {
                m_video = FindWindowA(nullptr, kVideoTitle);
                return m_video != 0 && FindWindowA(nullptr, kPanelTitle) != 0;
            },
            60s))
            << m_tuner->Stderr();
    }

    testsupport::XvfbServer m_xvfb;
    testsupport::TempConfig m_config;
    std::unique_ptr<Subprocess> m_tuner;
    HWND m_video = 0;
};

TEST_F(VondraCommandTest, ChannelAndInputTuneStepsAndQuitReachThePanel) {
    StartTuner(5);
    Picture picture(m_video);
    ASSERT_TRUE(picture.Becomes(Shows::Snow)) << "channel 5 carries no station";

    Result r = Command({"channel", "4"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(picture.Becomes(Shows::Station));
    r = Command({"channel", "5"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(picture.Becomes(Shows::Snow));

    // The composite input shows the card's test picture; back on the antenna, the snow of 5.
    r = Command({"input", "composite"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(picture.Becomes(Shows::Station));
    r = Command({"input", "antenna"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(picture.Becomes(Shows::Snow));

    // No recording runs, so there is none to stop.
    r = Command({"record", "stop"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("진행 중인 녹화가 없습니다"), std::string::npos) << r.err;

    // The panel's channel key steps from its own channel (5) to the next registered one, 6.
    r = Command({"channel", "up"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(picture.Becomes(Shows::Station));

    // Its exit key ends the tuner, which stores the channel the panel stepped to.
    r = Command({"quit"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(m_tuner->Wait(60s), 0);
    EXPECT_EQ(StoredNumber(settings::kTVChannel), 6u);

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
