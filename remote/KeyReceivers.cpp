/*
 * Turns bytes from kernel infrared event devices and from lircd's socket into virtual keys, and
 * hands them to the owner's thread. A StreamReceiver reads its descriptor on a thread of its own.
 * It feeds each read to an EvdevKeys or LircKeys decoder, which keeps partial data across reads,
 * and queues one Deliver call per decoded key. When the stream ends it queues OnReceiverChanged
 * instead. The keyreceivers functions find and open those descriptors: they list event devices
 * under the rc class folder, open and grab one, and connect to lircd's socket.
 */
#include "remote/KeyReceivers.h"

#include "remote/InputKeyTable.h"
#include "remote/RemoteResources.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// lircd's lines are short; anything longer is no button.
constexpr std::size_t kMaxLircLine = 512;

} // namespace

void EvdevKeys::Feed(const char* data, std::size_t size, std::vector<WORD>& keys) {
    m_partial.append(data, size);
    std::size_t at = 0;
    // The loop runs while a whole event remains: if input_event is 24 bytes, 60 buffered bytes
    // yield two events and leave 12 for the next Feed.
    for (; m_partial.size() - at >= sizeof(input_event); at += sizeof(input_event)) {
        input_event event{};
        // The copy is needed because an event's offset in the string need not suit input_event's
        // alignment.
        std::memcpy(&event, m_partial.data() + at, sizeof event);
        // value 1 is a press; 0 a release and 2 the kernel's repeat of a held key.
        if (event.type != EV_KEY || event.value != 1)
            continue;
        // A code that maps to 0 adds no key.
        if (const WORD vk = InputKeyOf(event.code))
            keys.push_back(vk);
    }
    // Only the consumed events are dropped, so the tail of a split event waits for its remaining
    // bytes.
    m_partial.erase(0, at);
}

void LircKeys::Feed(const char* data, std::size_t size, std::vector<WORD>& keys) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\n') {
            // At kMaxLircLine characters the rest of the line is discarded and the line is marked,
            // so it is skipped as a whole at its newline.
            if (m_line.size() < kMaxLircLine)
                m_line.push_back(c);
            else
                m_overlong = true;
            continue;
        }
        if (!m_overlong) {
            // The repeat field must be both zero and made only of hex digits: "00" passes and "01"
            // (a held button's repeat) is dropped, while "0z", which strtoul reads as 0, fails the
            // digit check.
            std::istringstream fields(m_line);
            std::string code, repeat, name;
            // "<code> <repeat, hexadecimal> <button> <remote>"
            if (fields >> code >> repeat >> name &&
                std::strtoul(repeat.c_str(), nullptr, 16) == 0 &&
                repeat.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
                if (const WORD vk = InputKeyOfName(name))
                    keys.push_back(vk);
        }
        // The reset happens at every newline, so an overlong line costs only itself.
        m_line.clear();
        m_overlong = false;
    }
}

StreamReceiver::StreamReceiver(RemotePortOwner* owner, Kind kind, int fd, std::string name)
    : m_owner(owner), m_kind(kind), m_fd(fd), m_name(std::move(name)) {
    // Without the wake pipe no thread starts and the receiver reports detached from the outset;
    // the destructor then only closes m_fd.
    if (pipe2(m_wake, O_CLOEXEC) != 0) {
        m_wake[0] = m_wake[1] = -1;
        m_attached = false;
        return;
    }
    // The thread is started last, once every member it reads has been set.
    m_thread = std::thread([this] { Run(); });
}

StreamReceiver::~StreamReceiver() {
    if (m_thread.joinable()) {
        const char byte = 1;
        // One byte makes the thread's poll report the wake pipe ready; the result is not needed.
        [[maybe_unused]] const ssize_t n = write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    // The descriptors are closed only after the join, so the thread never polls or reads a closed
    // one.
    for (int fd : {m_wake[0], m_wake[1], m_fd})
        if (fd >= 0)
            close(fd);
}

void StreamReceiver::Run() {
    EvdevKeys evdev;
    LircKeys lirc;
    char buffer[2048];
    for (;;) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // The wait has no timeout; EINTR restarts it, and any other error ends the stream the way
        // end of file does.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // The wake pipe is checked before the data, so a stop requested by the destructor neither
        // clears m_attached nor queues OnReceiverChanged.
        if (fds[1].revents != 0)
            return; // ended by the owner: no news of it
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // A read of 0 is end of file, as when the device is unplugged or lircd closes the socket.
        if (n <= 0)
            break;
        std::vector<WORD> keys;
        if (m_kind == Kind::Evdev)
            evdev.Feed(buffer, static_cast<std::size_t>(n), keys);
        else
            lirc.Feed(buffer, static_cast<std::size_t>(n), keys);
        RemotePortOwner* owner = m_owner;
        // The lambdas capture the owner pointer, not this, so a queued call never touches the
        // receiver; each key is its own call, which keeps arrival order.
        for (const WORD vk : keys)
            owner->Queue([owner, vk] { owner->Deliver(WM_REMOTE_KEY, vk, 0); });
    }
    // The device or the daemon went away.
    m_attached = false;
    RemotePortOwner* owner = m_owner;
    owner->Queue([owner] { owner->OnReceiverChanged(); });
}

namespace keyreceivers {

namespace {

std::vector<std::string> Entries(const std::string& folder, const char* prefix) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        // The match is on a prefix only: "rc" takes both rc0 and rc10. An unreadable folder yields
        // an empty list.
        while (const dirent* entry = readdir(dir))
            if (std::strncmp(entry->d_name, prefix, std::strlen(prefix)) == 0)
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

} // namespace

// For example, <rcRoot>/rc0/input5/event3 yields /dev/input/event3.
std::vector<std::string> KernelRemoteDevices(const std::string& rcRoot) {
    std::vector<std::string> devices;
    for (const std::string& rc : Entries(rcRoot, "rc"))
        for (const std::string& input : Entries(rcRoot + "/" + rc, "input"))
            for (const std::string& event : Entries(rcRoot + "/" + rc + "/" + input, "event"))
                devices.push_back("/dev/input/" + event);
    return devices;
}

int OpenEventDevice(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Grabbed, its keys reach no other reader (the desktop would act on KEY_VOLUMEUP too).
    ioctl(fd, EVIOCGRAB, 1);
    return fd;
}

std::string LircSocketPath() {
    const char* path = std::getenv("LIRC_SOCKET_PATH");
    return path != nullptr && *path != '\0' ? std::string(path)
                                            : std::string("/var/run/lirc/lircd");
}

int ConnectLirc(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for the terminating null, which the copy below includes.
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // On failure the socket is closed, so nothing is left open.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace keyreceivers
