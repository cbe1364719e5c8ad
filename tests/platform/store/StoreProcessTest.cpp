// Several processes on one store: writers at the same moment all succeed and lose nothing,
// a writer killed at any moment leaves a readable store holding old or new values, a store
// another process keeps locked is given up on within seconds and the holder named, and a
// store that cannot be written says why, once.

#include "platform/store/Registry.h"

#include "tests/support/SmallDisk.h"
#include "tests/support/StoreHolder.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs `body` in a forked child; its result becomes the exit code.
pid_t Spawn(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    return pid;
}

int ExitCode(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ReadDword(const char* path, const std::string& name, DWORD* value) {
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, path, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 4;
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                               &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && size == 4;
}

// Writes `count` numbers named <prefix><i>, each through its own open/set/close as the
// programs do; the number of failed calls.
int WriteMany(const std::string& prefix, int count) {
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SoftWare\\QuelMar\\VondraTuner\\Video", 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            ++failures;
            continue;
        }
        DWORD v = static_cast<DWORD>(i);
        failures += RegSetValueExA(key, (prefix + std::to_string(i)).c_str(), 0, REG_DWORD,
                                   reinterpret_cast<BYTE*>(&v), 4) != ERROR_SUCCESS;
        RegCloseKey(key);
        std::string text = std::to_string(i);
        failures +=
            !WriteProfileStringA("vondra", (prefix + std::to_string(i)).c_str(), text.c_str());
    }
    return failures > 255 ? 255 : failures;
}

TEST(StoreProcessTest, WritersAtTheSameMomentAllSucceed) {
    testsupport::TempConfig config;
    constexpr int kCount = 150;
    pid_t a = Spawn([] { return WriteMany("a", kCount); });
    pid_t b = Spawn([] { return WriteMany("b", kCount); });
    int here = WriteMany("c", kCount);
    EXPECT_EQ(ExitCode(a), 0);
    EXPECT_EQ(ExitCode(b), 0);
    EXPECT_EQ(here, 0);
    for (const char* prefix : {"a", "b", "c"}) {
        for (int i = 0; i < kCount; ++i) {
            const std::string name = prefix + std::to_string(i);
            DWORD v = 0xDEAD;
            ASSERT_TRUE(ReadDword("softWARE\\quelmar\\vondratuner\\video", name, &v)) << name;
            EXPECT_EQ(v, static_cast<DWORD>(i));
            EXPECT_EQ(GetProfileIntA("vondra", name.c_str(), -1), static_cast<UINT>(i)) << name;
        }
    }
}

TEST(StoreProcessTest, WriterKilledMidWriteLeavesOldOrNewValue) {
    testsupport::TempConfig config;
    ASSERT_TRUE(WriteProfileStringA("other", "Keep", "yes"));
    // The child rewrites one number and one profile key in a loop; each value it writes is
    // also announced through a pipe *before* the write, so the parent knows the set of
    // values the store may legitimately hold.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = Spawn([&] {
            ::close(fds[0]);
            for (DWORD i = 1;; ++i) {
                DWORD v = i * 1000 + static_cast<DWORD>(round);
                if (::write(fds[1], &v, 4) != 4)
                    return 1;
                HKEY key = nullptr;
                RegCreateKeyA(HKEY_LOCAL_MACHINE, "SoftWare\\QuelMar\\VondraTuner\\Channel", &key);
                RegSetValueExA(key, "TVChannel", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
                RegCloseKey(key);
                WriteProfileStringA("vondra", "VideoDevice", std::to_string(v).c_str());
            }
        });
        ::close(fds[1]);
        // Let it get going, then kill it without warning at a moment of its choosing.
        std::vector<DWORD> announced;
        DWORD v = 0;
        while (announced.size() < static_cast<std::size_t>(20 + round * 7) &&
               ::read(fds[0], &v, 4) == 4)
            announced.push_back(v);
        ::kill(child, SIGKILL);
        while (::read(fds[0], &v, 4) == 4)
            announced.push_back(v);
        ::close(fds[0]);
        ExitCode(child);

        DWORD stored = 0;
        ASSERT_TRUE(ReadDword("SoftWare\\QuelMar\\VondraTuner\\Channel", "TVChannel", &stored));
        EXPECT_NE(std::find(announced.begin(), announced.end(), stored), announced.end());
        UINT device = GetProfileIntA("vondra", "VideoDevice", 0);
        EXPECT_NE(std::find(announced.begin(), announced.end(), device), announced.end());
        char keep[8];
        GetProfileStringA("other", "Keep", "", keep, sizeof keep);
        EXPECT_STREQ(keep, "yes");
    }
    for (const auto& e : std::filesystem::directory_iterator(config.StoreFolder()))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos);
}

LONG WriteDword(const char* name, DWORD value) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyA(HKEY_LOCAL_MACHINE, "SoftWare\\QuelMar\\VondraTuner\\Channel", &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
    RegCloseKey(key);
    return rc;
}

std::chrono::steady_clock::duration Timed(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::steady_clock::now() - start;
}

TEST(StoreProcessTest, LockedStoreIsGivenUpOnWithinSecondsAndItsHolderNamed) {
    testsupport::TempConfig config;
    ASSERT_EQ(WriteDword("TVChannel", 7), ERROR_SUCCESS);
    std::vector<store::Notice> notices;
    store::SetNoticeHandler([&](const store::Notice& n) { notices.push_back(n); });
    const std::string db = config.StoreFolder() + "/registry.db";
    {
        testsupport::StoreHolder holder(db, false);
        ASSERT_TRUE(holder.Held());
        DWORD v = 0;
        // Readers read at once; a writer gives up after the wait, then quickly while held.
        EXPECT_LT(Timed([&] {
                      EXPECT_TRUE(
                          ReadDword("SoftWare\\QuelMar\\VondraTuner\\Channel", "TVChannel", &v));
                  }),
                  1s);
        EXPECT_EQ(v, 7u);
        const auto first = Timed([] { EXPECT_EQ(WriteDword("TVChannel", 8), ERROR_CANTWRITE); });
        EXPECT_GE(first, std::chrono::seconds(store::kWaitSeconds));
        EXPECT_LT(first, 10s);
        EXPECT_LT(Timed([] { EXPECT_EQ(WriteDword("TVChannel", 9), ERROR_CANTWRITE); }), 1s);
        ASSERT_GE(notices.size(), 2u);
        EXPECT_EQ(notices.front().kind, store::Notice::Waiting);
        EXPECT_EQ(notices.back().kind, store::Notice::Held);
        EXPECT_EQ(notices.back().holderPid, holder.Pid());
        EXPECT_EQ(notices.back().holderName, "sqlite3");
        EXPECT_EQ(notices.back().file, db);
        EXPECT_EQ(
            std::count_if(notices.begin(), notices.end(),
                          [](const store::Notice& n) { return n.kind == store::Notice::Held; }),
            1);
    }
    // Once the lock is gone the next write goes through and later waits are full again; an
    // exit signal ends such a wait within a fraction of a second.
    EXPECT_EQ(WriteDword("TVChannel", 10), ERROR_SUCCESS);
    store::SetNoticeHandler(nullptr);
    {
        testsupport::StoreHolder holder(db, false);
        ASSERT_TRUE(holder.Held());
        store::SetWaitInterrupt([] { return true; });
        EXPECT_LT(Timed([] { EXPECT_EQ(WriteDword("TVChannel", 11), ERROR_CANTWRITE); }), 1s);
        store::SetWaitInterrupt(nullptr);
    }
    EXPECT_EQ(WriteDword("TVChannel", 12), ERROR_SUCCESS);
    DWORD v = 0;
    EXPECT_TRUE(ReadDword("SoftWare\\QuelMar\\VondraTuner\\Channel", "TVChannel", &v));
    EXPECT_EQ(v, 12u);
}

TEST(StoreProcessTest, ReadOnlyStoreReadsAndSaysOnceWhyItCannotBeWritten) {
    testsupport::TempConfig config;
    testsupport::SmallDisk disk(config.Root(), 1 << 20);
    ASSERT_TRUE(disk.Mounted()) << disk.Error();
    setenv("XDG_CONFIG_HOME", disk.Path().c_str(), 1);
    ASSERT_EQ(WriteDword("TVChannel", 7), ERROR_SUCCESS);
    ASSERT_EQ(::mount(nullptr, disk.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    std::vector<store::Notice> notices;
    store::SetNoticeHandler([&](const store::Notice& n) { notices.push_back(n); });
    EXPECT_EQ(WriteDword("TVChannel", 9), ERROR_CANTWRITE);
    EXPECT_EQ(WriteDword("New", 1), ERROR_CANTWRITE);
    DWORD v = 0;
    EXPECT_TRUE(ReadDword("SoftWare\\QuelMar\\VondraTuner\\Channel", "TVChannel", &v));
    EXPECT_EQ(v, 7u);
    EXPECT_FALSE(WriteProfileStringA("vondra", "VideoDevice", "1"));
    EXPECT_FALSE(WriteProfileStringA("vondra", "AudioDevice", "1"));
    // One trouble, told once: the profile beside the database fails for the same reason.
    store::SetNoticeHandler(nullptr);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, store::Notice::Unwritable);
    EXPECT_EQ(notices[0].file, disk.Path() + "/vondra/registry.db");
    EXPECT_EQ(notices[0].reason, "Read-only file system");
    // The profile alone (a folder in its place): told with its own file and reason.
    testsupport::TempConfig other;
    std::filesystem::create_directories(other.StoreFolder() + "/win.ini/in-the-way");
    notices.clear();
    store::SetNoticeHandler([&](const store::Notice& n) { notices.push_back(n); });
    EXPECT_FALSE(WriteProfileStringA("vondra", "VideoDevice", "2"));
    store::SetNoticeHandler(nullptr);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].file, other.StoreFolder() + "/win.ini");
    EXPECT_EQ(notices[0].reason, "Is a directory");
}

} // namespace
