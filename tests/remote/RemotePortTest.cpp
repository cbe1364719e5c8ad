#include "remote/CRemotePort.h"

#include "platform/base/VirtualKeys.h"
#include "remote/RemoteResources.h"
#include "tests/platform/serial/PtyPair.h"
#include "tests/remote/RemoteTestSupport.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <termios.h>

#include <deque>
#include <map>
#include <mutex>

using namespace std::chrono_literals;
using testsupport::PtyPair;

namespace {

// An owner window whose user-interface thread is the test's own thread: queued hand-overs
// wait until the test pumps them, as window messages wait for the event loop.
class PumpedOwner : public RemotePortOwner {
public:
    void Queue(std::function<void()> call) override {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    LRESULT Deliver(UINT message, WPARAM wParam, LPARAM lParam) override {
        EXPECT_EQ(message, WM_REMOTE_KEY);
        EXPECT_EQ(lParam, 0);
        keys.push_back(static_cast<WORD>(wParam));
        return 0;
    }
    void ShowPortMessage(const std::string& text) override { messages.push_back(text); }
    void OnReceiverChanged() override { ++receiverChanges; }
    void OnPortDenied(const std::string& devicePath) override { denied.push_back(devicePath); }

    std::size_t Queued() {
        std::lock_guard lock(m_mutex);
        return m_calls.size();
    }
    void Pump() {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(m_mutex);
            calls.swap(m_calls);
        }
        for (auto& call : calls)
            call();
    }
    // Pumps until `count` keys arrived (bounded wait, not a timing check).
    bool PumpUntilKeys(std::size_t count) {
        return testsupport::WaitUntil(
            [&] {
                Pump();
                return keys.size() >= count;
            },
            10s);
    }

    std::vector<WORD> keys; // test thread only
    std::vector<std::string> messages;
    std::vector<std::string> denied;
    int receiverChanges = 0;

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};

// An owner that runs every hand-over at once, on the caller's thread.
class InlineOwner : public PumpedOwner {
public:
    void Queue(std::function<void()> call) override { call(); }
};

class RemotePortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.Ok());
        ASSERT_TRUE(remotetest::PointPortAt("COM1", m_pty.SlavePath()));
    }

    testsupport::TempConfig m_config;
    PtyPair m_pty;
    PumpedOwner m_owner;
};

} // namespace

TEST(RemotePortTable, EveryByteTranslatesAndIsDelivered) {
    const std::map<BYTE, WORD> table = {
        {0x07, VK_RETURN},   {0x16, VK_NUMPAD1},  {0x1E, VK_NUMPAD2}, {0x26, VK_NUMPAD3},
        {0x25, VK_NUMPAD4},  {0x2E, VK_NUMPAD5},  {0x36, VK_NUMPAD6}, {0x3D, VK_NUMPAD7},
        {0x3E, VK_NUMPAD8},  {0x46, VK_NUMPAD9},  {0x45, VK_NUMPAD0}, {0x4A, VK_DIVIDE},
        {0x6B, VK_LEFT},     {0x71, VK_DELETE},   {0x72, VK_DOWN},    {0x74, VK_RIGHT},
        {0x75, VK_UP},       {0x78, VK_MENU},     {0x79, VK_ADD},     {0x7A, VK_NEXT},
        {0x7B, VK_SUBTRACT}, {0x7C, VK_MULTIPLY}, {0x7D, VK_PRIOR},
    };
    std::vector<BYTE> all(256);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<BYTE>(b);
    InlineOwner owner;
    CRemotePort port(&owner);
    port.TranslateCodes(all.data(), 0);
    EXPECT_TRUE(owner.keys.empty());
    port.TranslateCodes(all.data(), static_cast<DWORD>(all.size()));
    ASSERT_EQ(owner.keys.size(), 256u);
    for (int b = 0; b < 256; ++b) {
        const auto it = table.find(static_cast<BYTE>(b));
        EXPECT_EQ(owner.keys[b], it == table.end() ? 0 : it->second) << "byte " << b;
    }
}

TEST(RemotePortTable, DevicePathsComeFromThePortMap) {
    testsupport::TempConfig config;
    EXPECT_EQ(CRemotePort::DevicePathOf("COM1"), "/dev/ttyS0");
    EXPECT_EQ(CRemotePort::DevicePathOf("COM2"), "/dev/ttyS1");
    EXPECT_EQ(CRemotePort::DevicePathOf("COM3"), "");
    ASSERT_TRUE(remotetest::PointPortAt("COM2", "/dev/ttyUSB0"));
    EXPECT_EQ(CRemotePort::DevicePathOf("COM1"), "/dev/ttyS0");
    EXPECT_EQ(CRemotePort::DevicePathOf("com2"), "");
    EXPECT_EQ(CRemotePort::DevicePathOf("COM2"), "/dev/ttyUSB0");
}

TEST_F(RemotePortTest, BytesArrivingTogetherGiveKeysInOrder) {
    CRemotePort port(&m_owner);
    ASSERT_TRUE(port.Open("COM1", 9600, 0, 8, 0));
    EXPECT_TRUE(port.IsConnected());
    EXPECT_EQ(port.PortName(), "COM1");
    ASSERT_TRUE(m_pty.Write({0x16, 0x1E, 0x26}));
    ASSERT_TRUE(m_owner.PumpUntilKeys(3));
    EXPECT_EQ(m_owner.keys, (std::vector<WORD>{VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3}));
    // Bytes outside the table still arrive, as 0, in their place.
    ASSERT_TRUE(m_pty.Write({0x00, 0x78, 0x70}));
    ASSERT_TRUE(m_owner.PumpUntilKeys(6));
    EXPECT_EQ(m_owner.keys, (std::vector<WORD>{VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, 0, VK_MENU, 0}));
    EXPECT_TRUE(m_owner.messages.empty());
}

TEST_F(RemotePortTest, MissingPortFailsQuietly) {
    ASSERT_TRUE(remotetest::PointPortAt("COM2", "/nonexistent/ttyS7"));
    CRemotePort port(&m_owner);
    EXPECT_FALSE(port.Open("COM2", 9600, 0, 8, 0));
    EXPECT_FALSE(port.IsConnected());
    EXPECT_FALSE(port.IsReaderRunning());
    EXPECT_FALSE(port.Open("COM9", 9600, 0, 8, 0));
    m_owner.Pump();
    EXPECT_TRUE(m_owner.messages.empty());
    EXPECT_TRUE(m_owner.denied.empty()); // missing is not forbidden
    port.Close();
}

TEST_F(RemotePortTest, ADeviceThisUserMayNotOpenIsReportedAtOpenAndWhileReopening) {
    remotetest::PermissionsObeyed obeyed; // held while the reader thread starts
    ASSERT_TRUE(obeyed.Ok());
    const std::string link = m_config.Root() + "/ttyRemote";
    ASSERT_TRUE(remotetest::PointPortAt("COM1", link));

    // At Open: refused, reported with the device's name, and no reader.
    ASSERT_TRUE(remotetest::PointLinkAt(link, m_pty.SlavePath()));
    ASSERT_EQ(chmod(m_pty.SlavePath().c_str(), 0), 0);
    CRemotePort port(&m_owner);
    EXPECT_FALSE(port.Open("COM1", 9600, 0, 8, 0));
    EXPECT_FALSE(port.IsReaderRunning());
    m_owner.Pump();
    EXPECT_EQ(m_owner.denied, std::vector<std::string>{link});

    // While reopening: the device comes back under a mode this user may not open. It is
    // reported, and the reader keeps trying until the mode allows it.
    PtyPair first, refused;
    ASSERT_TRUE(first.Ok() && refused.Ok());
    ASSERT_TRUE(remotetest::PointLinkAt(link, first.SlavePath()));
    ASSERT_TRUE(port.Open("COM1", 9600, 0, 8, 0));
    ASSERT_TRUE(first.Write({0x7D}));
    ASSERT_TRUE(m_owner.PumpUntilKeys(1)); // the reader is in its loop
    ASSERT_EQ(chmod(refused.SlavePath().c_str(), 0), 0);
    ASSERT_TRUE(remotetest::PointLinkAt(link, refused.SlavePath()));
    first.CloseMaster();
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            m_owner.Pump();
            return m_owner.denied.size() == 2;
        },
        20s));
    EXPECT_EQ(m_owner.denied[1], link);
    EXPECT_FALSE(port.IsReceiverAttached());
    EXPECT_TRUE(port.IsReaderRunning());
    ASSERT_EQ(chmod(refused.SlavePath().c_str(), 0620), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return port.IsReceiverAttached(); }, 20s));
    ASSERT_TRUE(refused.Write({0x16}));
    ASSERT_TRUE(m_owner.PumpUntilKeys(2));
    EXPECT_EQ(m_owner.keys, (std::vector<WORD>{VK_PRIOR, VK_NUMPAD1}));
    port.Close();
    m_owner.Pump();
    EXPECT_EQ(m_owner.denied.size(), 2u);
    EXPECT_TRUE(m_owner.messages.empty()); // the reader's own box is for other failures
}

TEST_F(RemotePortTest, CloseWhileBlockedAndReopenPurgesOldBytes) {
    CRemotePort port(&m_owner);
    ASSERT_TRUE(port.Open("COM1", 9600, 0, 8, 0));
    port.Close(); // the reader is blocked waiting for input
    EXPECT_FALSE(port.IsConnected());
    EXPECT_FALSE(port.IsReaderRunning());
    // Bytes sent while closed are discarded by the next open.
    ASSERT_TRUE(m_pty.Write({0x16, 0x16}));
    ASSERT_TRUE(port.Open("COM1", 9600, 0, 8, 0));
    ASSERT_TRUE(m_pty.Write({0x1E}));
    ASSERT_TRUE(m_owner.PumpUntilKeys(1));
    port.Close();
    m_owner.Pump();
    EXPECT_EQ(m_owner.keys, std::vector<WORD>{VK_NUMPAD2});
}

TEST_F(RemotePortTest, CloseDuringAHandOverDropsItAndTheQueuedBytes) {
    CRemotePort port(&m_owner);
    ASSERT_TRUE(port.Open("COM1", 9600, 0, 8, 0));
    ASSERT_TRUE(m_pty.Write({0x16}));
    // The reader waits on a hand-over that the owner's thread (this one) has not run.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_owner.Queued() == 1; }, 10s));
    ASSERT_TRUE(m_pty.Write({0x1E, 0x26}));
    port.Close(); // must not wait for the owner's thread
    EXPECT_FALSE(port.IsReaderRunning());
    m_owner.Pump(); // the cancelled hand-over delivers nothing
    EXPECT_TRUE(m_owner.keys.empty());

    // Switching back to the port: what was queued on it before the close is gone.
    ASSERT_TRUE(port.Open("COM1", 9600, 0, 8, 0));
    ASSERT_TRUE(m_pty.Write({0x25}));
    ASSERT_TRUE(m_owner.PumpUntilKeys(1));
    port.Close();
    m_owner.Pump();
    EXPECT_EQ(m_owner.keys, std::vector<WORD>{VK_NUMPAD4});
}

TEST_F(RemotePortTest, VanishedDeviceIsReopenedOnItsOwnUntilClose) {
    // COM1 names a link to the device, as an adapter's stable name does.
    const std::string link = m_config.Root() + "/ttyRemote";
    ASSERT_TRUE(remotetest::PointLinkAt(link, m_pty.SlavePath()));
    ASSERT_TRUE(remotetest::PointPortAt("COM1", link));
    CRemotePort port(&m_owner);
    ASSERT_TRUE(port.Open("COM1", 9600, 0, 8, 0));
    EXPECT_TRUE(port.IsReceiverAttached());
    ASSERT_TRUE(m_pty.Write({0x7D}));
    ASSERT_TRUE(m_owner.PumpUntilKeys(1)); // the reader is in its loop

    // Unplugged: the reader stays, without its device, and tells the owner.
    m_pty.CloseMaster();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !port.IsReceiverAttached(); }, 20s));
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            m_owner.Pump();
            return m_owner.receiverChanges == 1;
        },
        20s));
    EXPECT_TRUE(port.IsConnected());
    EXPECT_TRUE(port.IsReaderRunning());

    // Plugged in again: the same name opens, set up as before, without another Open.
    PtyPair replacement;
    ASSERT_TRUE(replacement.Ok());
    ASSERT_TRUE(remotetest::PointLinkAt(link, replacement.SlavePath()));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return port.IsReceiverAttached(); }, 20s));
    termios t{};
    ASSERT_EQ(tcgetattr(replacement.Master(), &t), 0);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    ASSERT_TRUE(replacement.Write({0x75, 0x72}));
    ASSERT_TRUE(m_owner.PumpUntilKeys(3));
    EXPECT_EQ(m_owner.keys, (std::vector<WORD>{VK_PRIOR, VK_UP, VK_DOWN}));
    EXPECT_EQ(m_owner.receiverChanges, 2);
    EXPECT_TRUE(m_owner.messages.empty()); // quietly

    // Gone again, and closed while the reader waits to reopen: Close ends the wait.
    replacement.CloseMaster();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !port.IsReceiverAttached(); }, 20s));
    port.Close();
    EXPECT_FALSE(port.IsReaderRunning());
    EXPECT_FALSE(port.IsConnected());
    m_owner.Pump();
    EXPECT_EQ(m_owner.receiverChanges, 3);
    EXPECT_TRUE(m_owner.messages.empty());
}
