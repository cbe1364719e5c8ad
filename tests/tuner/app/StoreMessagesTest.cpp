// The settings store's troubles as VondraTV's user meets them, under a private Xvfb: a store
// another program keeps locked, one on a read-only file system. Each start and exit answers
// within seconds, a box says what happened and names the file, and the log line names the
// process holding the lock or the system's reason. An exit signal ends a wait for the store.

#include "common/StoreMessages.h"
#include "platform/store/Registry.h"
#include "platform/x11/WindowSearch.h"
#include "tests/support/Desktop.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/StoreHolder.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <locale.h>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>

namespace {

using namespace std::chrono_literals;
using testsupport::PressKeys;
using testsupport::Subprocess;
using testsupport::Viewable;
using testsupport::WaitUntil;

using testsupport::kPanelTitle;
using testsupport::kVideoTitle;

const char* kStoreCaption = "설정 저장소";

// The window titled `title` once it is on the screen.
HWND WaitForWindow(const char* title, std::chrono::milliseconds timeout) {
    HWND found = 0;
    WaitUntil([&] { return (found = FindWindowA(nullptr, title)) != 0 && Viewable(found); },
              timeout);
    return found;
}

class StoreMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::UseKoreanDesktop(); }
    void TearDown() override { setenv("QT_QPA_PLATFORM", "offscreen", 1); }

    std::unique_ptr<Subprocess> Start() {
        return std::make_unique<Subprocess>(std::vector<std::string>{testsupport::TunerPath()});
    }

    // One ordinary run, so the store holds every key the tuner uses.
    void RunOnce() {
        auto tuner = Start();
        ASSERT_NE(WaitForWindow(kPanelTitle, 30s), 0u) << tuner->Stderr();
        tuner->Signal(SIGTERM);
        ASSERT_EQ(tuner->Wait(30s), 0) << tuner->Stderr();
    }

    // Ends the tuner through the panel's exit key; the store's box must come within 10 s and
    // the program ends once it is dismissed.
    void ExitThroughTheBox(Subprocess& tuner) {
        const HWND panel = WaitForWindow(kPanelTitle, 30s);
        ASSERT_NE(panel, 0u) << tuner.Stderr();
        const auto pressed = std::chrono::steady_clock::now();
        PressKeys(panel, "alt+KP_Add");
        const HWND box = WaitForWindow(kStoreCaption, 30s);
        ASSERT_NE(box, 0u) << tuner.Stderr();
        EXPECT_LT(std::chrono::steady_clock::now() - pressed, 10s);
        PressKeys(box, "Return");
        EXPECT_EQ(tuner.Wait(10s), 0) << tuner.Stderr();
    }

    testsupport::TempConfig m_config;
};

TEST(StoreMessageTextTest, EveryBoxNamesTheFileAndWhatHappened) {
    store::Notice notice;
    notice.file = "/home/user/.config/vondra/registry.db";
    notice.kind = store::Notice::Waiting;
    EXPECT_TRUE(storemsg::MessageText(notice).isEmpty());
    struct Case {
        store::Notice::Kind kind;
        int pid;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {store::Notice::Held, 4321, {"4321", "sqlite3"}},
        {store::Notice::Held, 0, {"다른 프로그램이"}},
        {store::Notice::Unwritable, 0, {"Read-only file system"}},
        {store::Notice::SetAside, 0, {"registry.db.corrupt-20260101-000000"}},
    };
    for (const Case& c : cases) {
        notice.kind = c.kind;
        notice.holderPid = c.pid;
        notice.holderName = "sqlite3";
        notice.reason = "Read-only file system";
        notice.movedTo = notice.file + ".corrupt-20260101-000000";
        const std::string text = storemsg::MessageText(notice).toStdString();
        SCOPED_TRACE(text);
        EXPECT_NE(text.find(notice.file), std::string::npos);
        for (const std::string& part : c.shown)
            EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

// A lock that lets readers read (the store's own write-ahead-log mode): the start is normal;
// the exit cannot save and says so, naming the file, within 10 s.
TEST_F(StoreMessagesTest, LockedStoreExitSaysSoWithinSeconds) {
    testsupport::XvfbServer server(1024, 768, 24);
    ASSERT_TRUE(server.Started());
    RunOnce();
    const std::string db = m_config.StoreFolder() + "/registry.db";
    testsupport::StoreHolder holder(db, false);
    ASSERT_TRUE(holder.Held());
    const auto started = std::chrono::steady_clock::now();
    auto tuner = Start();
    ASSERT_NE(WaitForWindow(kPanelTitle, 30s), 0u) << tuner->Stderr();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(FindWindowA(nullptr, kStoreCaption), 0u);
    ExitThroughTheBox(*tuner);
    const std::string log = tuner->Stderr();
    EXPECT_NE(log.find(db), std::string::npos) << log;
    EXPECT_NE(log.find("process " + std::to_string(holder.Pid()) + " (sqlite3)"), std::string::npos)
        << log;
}

// A lock that keeps readers out too: the start comes up on defaults within 10 s with the box;
// a start still waiting for the store ends on SIGTERM without waiting the wait out.
TEST_F(StoreMessagesTest, StoreLockedAgainstReadersStartsWithTheBoxAndEndsOnSignal) {
    testsupport::XvfbServer server(1024, 768, 24);
    ASSERT_TRUE(server.Started());
    RunOnce();
    const std::string db = m_config.StoreFolder() + "/registry.db";
    testsupport::StoreHolder holder(db, true);
    ASSERT_TRUE(holder.Held());
    {
        const auto started = std::chrono::steady_clock::now();
        auto tuner = Start();
        const HWND box = WaitForWindow(kStoreCaption, 30s);
        ASSERT_NE(box, 0u) << tuner->Stderr();
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
        EXPECT_NE(WaitForWindow(kVideoTitle, 30s), 0u);
        EXPECT_NE(tuner->Stderr().find(db), std::string::npos) << tuner->Stderr();
        PressKeys(box, "Return");
        tuner->Signal(SIGTERM);
        EXPECT_EQ(tuner->Wait(10s), 0) << tuner->Stderr();
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto tuner = Start();
        ASSERT_TRUE(WaitUntil(
            [&] { return tuner->Stderr().find("waiting up to") != std::string::npos; }, 30s))
            << tuner->Stderr();
        // The whole end, teardown of the started parts included, takes less than the wait
        // the store was in would still have lasted.
        const auto signalled = std::chrono::steady_clock::now();
        tuner->Signal(SIGTERM);
        EXPECT_EQ(tuner->Wait(10s), 0) << tuner->Stderr();
        EXPECT_LT(std::chrono::steady_clock::now() - signalled,
                  std::chrono::seconds(store::kWaitSeconds));
    }
}

// A store on a read-only file system: the tuner runs on what it holds, and the exit, which
// cannot save, says so with the file and the reason.
TEST_F(StoreMessagesTest, ReadOnlyStoreExitSaysWhyNothingWasSaved) {
    testsupport::XvfbServer server(1024, 768, 24);
    ASSERT_TRUE(server.Started());
    testsupport::SmallDisk disk(m_config.Root(), 4 << 20);
    ASSERT_TRUE(disk.Mounted()) << disk.Error();
    setenv("XDG_CONFIG_HOME", disk.Path().c_str(), 1);
    RunOnce();
    ASSERT_EQ(::mount(nullptr, disk.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    auto tuner = Start();
    ExitThroughTheBox(*tuner);
    const std::string log = tuner->Stderr();
    // The reason in the tuner's own language, as its C library words it (Korean under the
    // Korean locale).
    const locale_t language = newlocale(LC_ALL_MASK, "", nullptr);
    const std::string reason = language ? strerror_l(EROFS, language) : std::strerror(EROFS);
    if (language)
        freelocale(language);
    EXPECT_NE(log.find(disk.Path() + "/vondra/registry.db cannot be written: " + reason),
              std::string::npos)
        << log;
}

// An unreadable store is set aside: the tuner starts on its defaults and its box, within
// 10 s, names the file the old one was renamed to.
TEST_F(StoreMessagesTest, SetAsideStoreIsToldWithItsNewName) {
    testsupport::XvfbServer server(1024, 768, 24);
    ASSERT_TRUE(server.Started());
    std::filesystem::create_directories(m_config.StoreFolder());
    std::ofstream(m_config.StoreFolder() + "/registry.db") << std::string(4096, 'x');
    const auto started = std::chrono::steady_clock::now();
    auto tuner = Start();
    const HWND box = WaitForWindow(kStoreCaption, 30s);
    ASSERT_NE(box, 0u) << tuner->Stderr();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    std::string aside;
    for (const auto& entry : std::filesystem::directory_iterator(m_config.StoreFolder()))
        if (entry.path().filename().string().rfind("registry.db.corrupt-", 0) == 0)
            aside = entry.path().string();
    ASSERT_FALSE(aside.empty());
    EXPECT_NE(tuner->Stderr().find("moved to " + aside), std::string::npos) << tuner->Stderr();
    PressKeys(box, "Return");
    EXPECT_NE(WaitForWindow(kPanelTitle, 30s), 0u);
    tuner->Signal(SIGTERM);
    EXPECT_EQ(tuner->Wait(10s), 0) << tuner->Stderr();
}

} // namespace
