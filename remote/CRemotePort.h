#pragma once

// The serial remote reader: opens the port the receiver is plugged into, runs a thread that
// waits for received bytes, translates each byte with the remote code table and hands every
// key to its owner window as WM_REMOTE_KEY, one at a time, in arrival order, waiting until the
// owner has handled it.
//
// A receiver that goes away while the port is open (USB adapter pulled, line hung up) does
// not end the reader: it closes the device and opens the same device path again on its own,
// after a second, every second for ten tries, then every five seconds, without a message,
// until the device is back or the port is closed. Each time the device goes or comes back the
// owner is told (OnReceiverChanged) and reads IsReceiverAttached. A device this user may not
// open (EACCES), at Open or when reopening, is reported to the owner (OnPortDenied).
//
// Threads: Open, Close and the destructor run on the owner's (user-interface) thread, never
// on the reader thread. The reader thread shares only m_connected, m_receiverAttached and the
// send hand-over with it; while it runs it alone uses m_hComm's device (waits, reads, closes
// and reopens it), and the owner's thread only wakes it. Close wakes the reader (also out of
// a wait before reopening), cancels a hand-over the owner has not yet run, and joins the
// thread before it purges and closes the port, so nothing is used after release, and the
// owner's thread never waits for a key it would itself have to deliver.

#include "platform/base/Win32Types.h"
#include "platform/serial/SerialPort.h"
#include "remote/RemotePortOwner.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CRemotePort {
public:
    // `owner` receives the keys; it must outlive this object.
    explicit CRemotePort(RemotePortOwner* owner);
    ~CRemotePort(); // closes
    CRemotePort(const CRemotePort&) = delete;
    CRemotePort& operator=(const CRemotePort&) = delete;

    // Opens "COM1" or "COM2" (the device the store's port map names for it), sets the line
    // and starts the reader thread. Baud rate, parity (0 none), byte size and stop bits (0 one)
    // as the device control block takes them. A port still open is closed first.
    BOOL Open(const char* portName, DWORD baudRate, BYTE parity, BYTE byteSize, BYTE stopBits);
    // Stops the reader, purges both queues and closes the port. Safe when not open.
    void Close();

    // Reads what the input queue holds, up to `maximum` bytes, without waiting; 0 when nothing
    // waits or the read failed. Reader thread.
    DWORD ReadAvailable(BYTE* buffer, DWORD maximum);
    // Translates and delivers each byte in order; a count of 0 delivers nothing. Reader thread.
    void TranslateCodes(const BYTE* bytes, DWORD count);

    // The thread procedure: 1 after a normal end (closed), 0 when the port could not be
    // watched at start (after its message box).
    static DWORD ReaderThread(CRemotePort* port);

    // True from a successful Open until Close, also while the device is away and being
    // reopened: the reader runs for that long.
    bool IsConnected() const { return m_connected.load() == 1; }
    // True while the port's device is open: from a successful Open until the device goes
    // away, and again once it has been reopened; false after Close. Any thread.
    bool IsReceiverAttached() const { return m_receiverAttached.load(); }
    // True from Open until the reader thread has ended.
    bool IsReaderRunning() const { return m_readerRunning.load(); }
    const std::string& PortName() const { return m_portName; }

    // The device a port name stands for: the store's port map, else /dev/ttyS0 for COM1 and
    // /dev/ttyS1 for COM2; "" for any other name.
    static std::string DevicePathOf(const std::string& portName);

private:
    struct PendingSend;

    // Runs `work` on the owner's thread and waits until it has run, or until Close cancels
    // the hand-over. False when cancelled. Reader thread.
    bool SendToOwner(std::function<void()> work);
    void CancelSends();

    // Waits for input and delivers it until Close or until the device goes away; true when
    // it went away. Reader thread.
    bool ReadUntilGone(BYTE* buffer, DWORD size);
    // Drops the device that went away and reopens it with back-off until it is back (true) or
    // Close ends the wait (false). Reader thread.
    bool ReopenWithBackOff();
    // Records whether the device is open and tells the owner through its queue, without
    // waiting for it. Reader thread.
    void SetReceiverAttached(bool attached);
    // Tells the owner, through its queue and without waiting, that the device refused this
    // user (EACCES). Owner's thread in Open, reader thread while reopening.
    void TellDenied();

    RemotePortOwner* const m_ownerWnd;
    SerialPort m_hComm;
    // Written by Open before the thread starts, read by the reader thread.
    std::string m_portName;
    std::string m_devicePath; // the device the port name stood for at Open
    SerialSettings m_settings;
    std::atomic<int> m_connected{0};
    std::atomic<bool> m_receiverAttached{false};
    std::thread m_readerThread;
    std::atomic<bool> m_readerRunning{false};

    // The following fields are protected by m_sendMutex.
    std::mutex m_sendMutex;
    std::shared_ptr<PendingSend> m_pending;
    bool m_sendsCancelled = false;
};
