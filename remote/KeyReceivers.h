#pragma once

// The receivers beside the serial one, each optional and found by itself:
// - kernel infrared receivers (rc-core), which appear as input devices: their key events are
//   read from the event device, which is grabbed so the desktop does not act on the keys too;
// - LIRC: the lines lircd writes on its socket for each button ("<code> <repeat> <name>
//   <remote>").
// Both map their keys through one table (InputKeyTable.h) onto the serial remote's virtual keys
// and hand each press to the frame as WM_REMOTE_KEY, in arrival order. A held key's repeats
// are dropped: the serial remote, too, sends one byte per press.
//
// Thread: a StreamReceiver reads on a thread of its own and hands keys over through the owner's
// queue without waiting; it is made and destroyed on the owner's thread, and its destruction
// waits for the reading thread to end.

#include "platform/base/Win32Types.h"
#include "remote/RemotePortOwner.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Kernel input events (struct input_event, as read from an event device) to virtual keys. Bytes
// may arrive in any pieces; an event split between two reads is completed by the next.
class EvdevKeys {
public:
    void Feed(const char* data, std::size_t size, std::vector<WORD>& keys);

private:
    std::string m_partial;
};

// lircd's lines to virtual keys: only a button's first line (repeat count 0) is a press.
// Lines may arrive in any pieces; an overlong line is dropped whole.
class LircKeys {
public:
    void Feed(const char* data, std::size_t size, std::vector<WORD>& keys);

private:
    std::string m_line;
    bool m_overlong = false;
};

class StreamReceiver {
public:
    enum class Kind { Evdev, Lirc };

    // Reads `fd` (taken over: closed by this object) on a thread of its own; `name` is what the
    // tray tip shows (the device or socket path).
    StreamReceiver(RemotePortOwner* owner, Kind kind, int fd, std::string name);
    ~StreamReceiver();
    StreamReceiver(const StreamReceiver&) = delete;
    StreamReceiver& operator=(const StreamReceiver&) = delete;

    Kind ReceiverKind() const { return m_kind; }
    const std::string& Name() const { return m_name; }
    // False once the stream has ended (device unplugged, lircd gone) or failed.
    bool Attached() const { return m_attached.load(); }

private:
    void Run();

    RemotePortOwner* m_owner;
    Kind m_kind;
    int m_fd;
    int m_wake[2] = {-1, -1}; // written by the destructor to end the thread
    std::string m_name;
    std::atomic<bool> m_attached{true};
    std::thread m_thread;
};

namespace keyreceivers {

// The event devices of the kernel's infrared receivers: /dev/input/eventN for each
// <rcRoot>/rc*/input*/eventN.
std::vector<std::string> KernelRemoteDevices(const std::string& rcRoot = "/sys/class/rc");

// Opens an event device for reading and grabs it; -1 when it cannot be opened (the grab
// failing is no reason to give up on it).
int OpenEventDevice(const std::string& path);

// The socket lircd serves: $LIRC_SOCKET_PATH, else /var/run/lirc/lircd.
std::string LircSocketPath();

// Connects to lircd's socket; -1 when nothing listens there.
int ConnectLirc(const std::string& path);

} // namespace keyreceivers
