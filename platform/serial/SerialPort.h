#pragma once

// A serial port over termios, shaped like the communications calls the remote reader makes:
// open a device exclusively, set its line (speed, character size, parity, stop bits, software
// flow control), purge its queues, ask how many bytes wait, read without blocking, and block
// until input arrives or another thread wakes the waiter. No Qt.
//
// Threads: one thread owns the object (Open, Close). While it is open, one other thread, the
// waiter, uses the device: Wait, QueuedBytes, Read, and also CloseDevice, Reopen, Configure
// and Purge when the device goes away and comes back; the owner leaves the device alone until
// that thread has stopped. Any thread may call Wake from Open to Close: the wake-up
// descriptor lives that long, across reopens of the device. The owner must make the waiter
// stop using the port (Wake, then join) before Close.

#include "platform/base/Win32Types.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

// The fields of the device control block that the reader sets. Every other property of the line
// is made raw: no echo, no line editing, no signals, no character translation.
struct SerialSettings {
    DWORD baudRate = 9600;
    BYTE byteSize = 8;  // 5..8
    BYTE parity = 0;    // 0 none, 1 odd, 2 even
    BYTE stopBits = 0;  // 0 one, 2 two (1, one and a half, is taken as two)
    bool outX = true;   // honour XON/XOFF received from the device
    bool inX = true;    // send XON/XOFF when our input queue fills and drains
    char xonChar = 17;  // DC1
    char xoffChar = 19; // DC3
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // What ended a Wait.
    enum class WaitResult {
        Input,    // bytes are (or may be) waiting
        Woken,    // another thread called Wake
        HungUp,   // the device went away (adapter pulled, other side of a pseudo-terminal closed)
        TimedOut, // the time given passed first
        Failed,   // the wait itself failed
    };

    // Opens `devicePath` for reading and writing, non-blocking, not as a controlling terminal,
    // exclusively (other non-root openers are refused), with a fresh wake-up descriptor.
    // False (and closed) when the device does not exist, is not a terminal or cannot be opened.
    bool Open(const std::string& devicePath);
    bool IsOpen() const { return m_fd >= 0; }

    // Closes the device and opens `devicePath` again (unconfigured), keeping the wake-up
    // descriptor. False, with the device closed, when it cannot be opened or the port was
    // never opened. The waiter's thread.
    bool Reopen(const std::string& devicePath);
    // Closes the device only, keeping the wake-up descriptor: Wait then ends only by Wake or
    // its time. The waiter's thread.
    void CloseDevice();

    // Applies the settings; reads return at once with what is queued (VMIN 0, VTIME 0).
    bool Configure(const SerialSettings& settings);

    // Discards both queues (received but unread, written but unsent).
    bool Purge();

    // True when the descriptor is still an open terminal.
    bool IsTerminal() const;

    // Blocks until input, a hang-up, Wake, or `timeoutMs` milliseconds (−1, never). With the
    // device closed, only Wake and the time end it.
    WaitResult Wait(int timeoutMs = -1);

    // Releases a blocked or the next Wait with Woken. Any thread; safe while open.
    void Wake();

    // Bytes waiting in the input queue; 0 on failure.
    std::size_t QueuedBytes() const;

    // Reads up to `maximum` bytes without blocking: the count; 0 when nothing waits (a
    // configured line returns at once) or at end of file; −1 on failure, errno saying why.
    ssize_t Read(BYTE* buffer, std::size_t maximum);

    // Closes the wake-up descriptor and the device. Idempotent. The owner's thread.
    void Close();

    int Descriptor() const { return m_fd; }

private:
    bool OpenDevice(const std::string& devicePath);

    int m_fd = -1;
    int m_wakeFd = -1; // eventfd; Wake adds 1, Wait drains it
};
