/*
 * Pairs the terminal descriptor with an eventfd: Open makes the eventfd before the device, Reopen
 * and CloseDevice replace only the device, and Close drops both. Wait can therefore poll the two
 * together, and Wake can end it by writing the eventfd at any point between Open and Close.
 */
#include "platform/serial/SerialPort.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Only the listed rates map; any other, say 14400, gives B0, which Configure turns into failure.
speed_t SpeedOf(DWORD baud) {
    switch (baud) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

// 5, 6 and 7 map to their sizes; every other value, 8 or not, gives eight bits.
tcflag_t SizeOf(BYTE byteSize) {
    switch (byteSize) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

} // namespace

SerialPort::~SerialPort() {
    Close();
}

bool SerialPort::Open(const std::string& devicePath) {
    Close();
    // The wake-up descriptor comes first, so a device that fails to open is undone by Close
    // together with it.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        return false;
    if (!OpenDevice(devicePath)) {
        Close();
        return false;
    }
    return true;
}

bool SerialPort::Reopen(const std::string& devicePath) {
    CloseDevice();
    // Without a wake-up descriptor from Open this fails without trying the path.
    return m_wakeFd >= 0 && OpenDevice(devicePath);
}

bool SerialPort::OpenDevice(const std::string& devicePath) {
    m_fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A regular file opens but fails tcgetattr; TIOCEXCL makes later opens of the terminal fail
    // for other non-root openers.
    if (m_fd < 0 || !IsTerminal() || ioctl(m_fd, TIOCEXCL) != 0) {
        CloseDevice();
        return false;
    }
    return true;
}

void SerialPort::CloseDevice() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SerialPort::Configure(const SerialSettings& s) {
    termios t{};
    if (m_fd < 0 || tcgetattr(m_fd, &t) != 0)
        return false;
    const speed_t speed = SpeedOf(s.baudRate);
    if (speed == B0)
        return false;
    // cfmakeraw goes first, so the size, parity and flow bits set after it are the only line
    // options left on.
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    // CRTSCTS is cleared with the rest, so hardware flow control is always off.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= SizeOf(s.byteSize) | CREAD | CLOCAL;
    // Any parity other than 1 or 2 leaves parity off.
    if (s.parity == 1)
        t.c_cflag |= PARENB | PARODD;
    else if (s.parity == 2)
        t.c_cflag |= PARENB;
    if (s.stopBits != 0)
        t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (s.outX)
        t.c_iflag |= IXON;
    if (s.inX)
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(s.xonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(s.xoffChar);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return tcsetattr(m_fd, TCSANOW, &t) == 0;
}

bool SerialPort::Purge() {
    return m_fd >= 0 && tcflush(m_fd, TCIOFLUSH) == 0;
}

bool SerialPort::IsTerminal() const {
    termios t{};
    return m_fd >= 0 && tcgetattr(m_fd, &t) == 0;
}

SerialPort::WaitResult SerialPort::Wait(int timeoutMs) {
    // A closed device (descriptor −1) is left out by poll itself.
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;) {
        // A signal restarts the whole time: only an early end matters to the waiter.
        const int n = poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return WaitResult::TimedOut;
        if (n < 0)
            return WaitResult::Failed;
        break;
    }
    // The wake-up is checked first, so a Wake wins when input is also ready; reading an eventfd
    // returns its whole count and resets it, so several Wakes end only one Wait.
    if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t r = ::read(m_wakeFd, &count, sizeof count);
        return WaitResult::Woken;
    }
    if (fds[0].revents & POLLNVAL)
        return WaitResult::Failed;
    // A hung-up terminal also reports POLLIN; the hang-up is what matters.
    if (fds[0].revents & (POLLHUP | POLLERR))
        return WaitResult::HungUp;
    return WaitResult::Input;
}

void SerialPort::Wake() {
    if (m_wakeFd < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t r = ::write(m_wakeFd, &one, sizeof one);
}

std::size_t SerialPort::QueuedBytes() const {
    int n = 0;
    // A failing ioctl and a negative count both read as nothing waiting.
    if (m_fd < 0 || ioctl(m_fd, FIONREAD, &n) != 0 || n < 0)
        return 0;
    return static_cast<std::size_t>(n);
}

ssize_t SerialPort::Read(BYTE* buffer, std::size_t maximum) {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, maximum);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

void SerialPort::Close() {
    CloseDevice();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
}
