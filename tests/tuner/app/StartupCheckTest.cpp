// The start-up checks: a running tuner found by its title, and the screen's colour depth,
// each with its message box (answered and recorded here) and its verdict.

#include "tuner/app/TunerApp.h"

#include "platform/ui/MessageBox.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace {

struct Expected {
    int depth;
    bool otherTuner;
    int answer; // given to a Yes/No box
    bool goesOn;
    std::vector<MessageBoxCall> boxes;
};

const QString kColourCaption = QString::fromUtf8("시스템 색상 설정 ");

// Each case starts a fresh Xvfb at the case's depth, so one case's fake tuner window cannot reach
// the next, and checks both the verdict and every message box shown, in order. With depth 8 and
// IDNO the warning is shown and CheckStartup returns false; with depth 15 and IDYES the warning is
// shown and it goes on, so 15 counts as below 16.
TEST(StartupCheckTest, RunningTunerAndColourDepth) {
    const MessageBoxCall alreadyRun{nullptr, "Vondra Tuner Already Run.", "Vondra Tuner Execute",
                                    MB_OK | MB_ICONSTOP};
    const MessageBoxCall fatal{nullptr,
                               QString::fromUtf8("적합한 시스템 색상이 아니므로 종료합니다. \n"
                                                 "16비트색상 이상으로 설정하시기 바랍니다."),
                               kColourCaption, MB_OK | MB_ICONSTOP};
    const MessageBoxCall warning{
        nullptr,
        QString::fromUtf8("현재 색상설정으로 정상적으로 동작하지 않을수 있습니다. \n 현재 "
                          "설정으로 계속하시겠습니까?( 16비트 하이컬러 권장)"),
        kColourCaption, MB_YESNO | MB_ICONEXCLAMATION};
    // The last case has depth 8 yet expects only the alreadyRun box: once the running tuner is
    // found, the colour check is never reached.
    const Expected cases[] = {
        {24, false, IDOK, true, {}},           {16, false, IDOK, true, {}},
        {8, false, IDYES, true, {warning}},    {8, false, IDNO, false, {warning}},
        {15, false, IDYES, true, {warning}},   {24, true, IDOK, false, {alreadyRun}},
        {8, true, IDYES, false, {alreadyRun}}, // the running tuner is looked for first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + (c.otherTuner ? " with a tuner" : ""));
        testsupport::XvfbServer server(320, 240, c.depth);
        ASSERT_TRUE(server.Started());
        Display* d = XOpenDisplay(server.Display().c_str());
        ASSERT_NE(d, nullptr);
        if (c.otherTuner) {
            // Another program's top-level window carrying the tuner's title.
            Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
            // The same text as the tuner's own string 102, the title the running-tuner check looks
            // for.
            const std::string title = "Vondra Tuner( WIN2000 )";
            // The title goes into _NET_WM_NAME as 8-bit UTF8_STRING data, and XSync makes sure the
            // server holds the window before CheckStartup searches for it.
            XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False),
                            XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.c_str()),
                            static_cast<int>(title.size()));
            XSync(d, False);
        }
        std::vector<MessageBoxCall> shown;
        // Every box is recorded and answered with the case's answer, including the OK-only ones.
        // The earlier handler is put back right after CheckStartup, so later cases and tests do
        // not see this lambda's references.
        auto previous = SetMessageBoxHandler([&](const MessageBoxCall& call) {
            shown.push_back(call);
            return c.answer;
        });
        CTunerApp app;
        EXPECT_EQ(app.CheckStartup(), c.goesOn);
        SetMessageBoxHandler(previous);
        // A fatal assertion on the count comes first, so the loop's c.boxes[i] never reads past
        // the expected list.
        ASSERT_EQ(shown.size(), c.boxes.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].owner, nullptr);
            EXPECT_EQ(shown[i].text, c.boxes[i].text);
            EXPECT_EQ(shown[i].caption, c.boxes[i].caption);
            EXPECT_EQ(shown[i].type, c.boxes[i].type);
        }
        EXPECT_EQ(app.m_pVideoWnd, nullptr); // no window before the checks pass
        // Closing the connection also removes the fake tuner window the case created on it.
        XCloseDisplay(d);
    }
    // Xvfb offers no depth below 8: the fatal branch is asked directly.
    std::vector<MessageBoxCall> shown;
    auto previous = SetMessageBoxHandler([&](const MessageBoxCall& call) {
        shown.push_back(call);
        return IDOK;
    });
    CTunerApp app;
    // CheckColourDepth is called directly: depths 4 and 1 each return false with the fatal box,
    // and 32 returns true with no box, which is why exactly two calls are recorded.
    EXPECT_FALSE(app.CheckColourDepth(4));
    EXPECT_FALSE(app.CheckColourDepth(1));
    EXPECT_TRUE(app.CheckColourDepth(32));
    SetMessageBoxHandler(previous);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, fatal.text);
    EXPECT_EQ(shown[0].caption, fatal.caption);
    EXPECT_EQ(shown[0].type, fatal.type);
}

} // namespace
