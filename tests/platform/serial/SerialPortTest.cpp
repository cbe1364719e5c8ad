#include "platform/serial/SerialPort.h"

#include "tests/platform/serial/PtyPair.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using testsupport::PtyPair;

namespace {

// Waits until `port` reports input and reads it all.
std::vector<BYTE> ReadAfterWait(SerialPort& port, std::size_t expected) {
    std::vector<BYTE> got;
    while (got.size() < expected) {
        if (port.Wait() != SerialPort::WaitResult::Input)
            break;
        BYTE buffer[64];
        const ssize_t n = port.Read(buffer, sizeof buffer);
        if (n > 0)
            got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

} // namespace

TEST(SerialPort, ConfiguresARawLineWithSoftwareFlowControl) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    ASSERT_TRUE(port.Configure(SerialSettings{}));

    termios t{};
    ASSERT_EQ(tcgetattr(port.Descriptor(), &t), 0);
    EXPECT_EQ(cfgetispeed(&t), B9600);
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(t.c_cc[VSTART], 17);
    EXPECT_EQ(t.c_cc[VSTOP], 19);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);

    // Bytes pass untouched: no CR/LF translation, no stripping of the eighth bit. DC1 and DC3
    // are flow control and are left out.
    const std::vector<unsigned char> bytes = {0x0D, 0x0A, 0x00, 0x7F, 0x80, 0xFF, 0x03, 0x1A};
    ASSERT_TRUE(pty.Write(bytes));
    EXPECT_EQ(ReadAfterWait(port, bytes.size()), std::vector<BYTE>(bytes.begin(), bytes.end()));
}

TEST(SerialPort, OtherLineSettingsAndAnUnknownSpeed) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    SerialSettings settings;
    settings.baudRate = 2400;
    settings.byteSize = 7;
    settings.parity = 2;
    settings.stopBits = 2;
    settings.outX = false;
    ASSERT_TRUE(port.Configure(settings));
    termios t{};
    ASSERT_EQ(tcgetattr(port.Descriptor(), &t), 0);
    EXPECT_EQ(cfgetispeed(&t), B2400);
    // A pseudo-terminal keeps 8 bits without parity whatever it is asked; stop bits it keeps.
    EXPECT_EQ(t.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXOFF));

    settings.baudRate = 12345; // no such line speed
    EXPECT_FALSE(port.Configure(settings));
}

TEST(SerialPort, OpenRefusesWhatIsNotATerminal) {
    char file[] = "/tmp/vondra-serial-XXXXXX";
    const int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    SerialPort port;
    for (const std::string& path : {std::string("/nonexistent/ttyS9"), std::string("/dev/null"),
                                    std::string(file), std::string()}) {
        EXPECT_FALSE(port.Open(path)) << path;
        EXPECT_FALSE(port.IsOpen()) << path;
    }
    unlink(file);
}

TEST(SerialPort, PurgeDiscardsQueuedInput) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    ASSERT_TRUE(port.Configure(SerialSettings{}));
    ASSERT_TRUE(pty.Write({1, 2, 3}));
    // The bytes are queued once Wait reports them.
    ASSERT_EQ(port.Wait(), SerialPort::WaitResult::Input);
    EXPECT_EQ(port.QueuedBytes(), 3u);
    ASSERT_TRUE(port.Purge());
    EXPECT_EQ(port.QueuedBytes(), 0u);
    // Reads return at once, with nothing.
    BYTE buffer[8];
    EXPECT_LE(port.Read(buffer, sizeof buffer), 0);
}

TEST(SerialPort, WaitEndsOnWakeAndOnHangUp) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    ASSERT_TRUE(port.Configure(SerialSettings{}));

    // A wake from another thread releases a blocked wait; a wake before the wait is kept.
    SerialPort::WaitResult result = SerialPort::WaitResult::Failed;
    std::thread waiter([&] { result = port.Wait(); });
    port.Wake();
    waiter.join();
    EXPECT_EQ(result, SerialPort::WaitResult::Woken);
    port.Wake();
    EXPECT_EQ(port.Wait(), SerialPort::WaitResult::Woken);

    pty.CloseMaster();
    EXPECT_EQ(port.Wait(), SerialPort::WaitResult::HungUp);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    port.Close(); // idempotent
}

TEST(SerialPort, TheDeviceReopensUnderTheSameWakeUpAndAWaitCanEndByItsTime) {
    PtyPair first;
    ASSERT_TRUE(first.Ok());
    SerialPort port;
    ASSERT_TRUE(port.Open(first.SlavePath()));
    ASSERT_TRUE(port.Configure(SerialSettings{}));
    EXPECT_EQ(port.Wait(0), SerialPort::WaitResult::TimedOut);

    first.CloseMaster();
    EXPECT_EQ(port.Wait(), SerialPort::WaitResult::HungUp);
    port.CloseDevice();
    EXPECT_FALSE(port.IsOpen());
    // Without its device the port still wakes, from another thread too, or ends by its time.
    EXPECT_EQ(port.Wait(1), SerialPort::WaitResult::TimedOut);
    SerialPort::WaitResult result = SerialPort::WaitResult::Failed;
    std::thread waiter([&] { result = port.Wait(); });
    port.Wake();
    waiter.join();
    EXPECT_EQ(result, SerialPort::WaitResult::Woken);

    EXPECT_FALSE(port.Reopen("/nonexistent/ttyUSB0"));
    EXPECT_FALSE(port.IsOpen());
    PtyPair second;
    ASSERT_TRUE(second.Ok());
    ASSERT_TRUE(port.Reopen(second.SlavePath()));
    ASSERT_TRUE(port.Configure(SerialSettings{}));
    ASSERT_TRUE(second.Write({0x16, 0x1E}));
    EXPECT_EQ(ReadAfterWait(port, 2), (std::vector<BYTE>{0x16, 0x1E}));
    port.Wake();
    EXPECT_EQ(port.Wait(), SerialPort::WaitResult::Woken);

    // A port never opened has nothing to reopen.
    SerialPort closed;
    EXPECT_FALSE(closed.Reopen(second.SlavePath()));
}
