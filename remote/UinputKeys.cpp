/*
 * Maps virtual keys to kernel key codes through one table, which both enables the virtual
 * keyboard's keys and translates each send. Keys go out as key and sync events written to the
 * uinput descriptor. Open creates the device; the object then writes to it, and its destruction
 * destroys the device and closes the descriptor.
 */
#include "remote/UinputKeys.h"

#include "platform/base/VirtualKeys.h"

#include <linux/input.h>
#include <linux/uinput.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

struct VkKey {
    WORD vk;
    unsigned short code;
};

// Several virtual keys share a code, as VK_NUMPAD1 and 0x31 both send KEY_1; a lookup returns the
// first match.
constexpr VkKey kKeys[] = {
    {VK_NUMPAD0, KEY_0},
    {VK_NUMPAD1, KEY_1},
    {VK_NUMPAD2, KEY_2},
    {VK_NUMPAD3, KEY_3},
    {VK_NUMPAD4, KEY_4},
    {VK_NUMPAD5, KEY_5},
    {VK_NUMPAD6, KEY_6},
    {VK_NUMPAD7, KEY_7},
    {VK_NUMPAD8, KEY_8},
    {VK_NUMPAD9, KEY_9},
    {0x30, KEY_0},
    {0x31, KEY_1},
    {0x32, KEY_2},
    {0x33, KEY_3},
    {0x34, KEY_4},
    {0x35, KEY_5},
    {0x36, KEY_6},
    {0x37, KEY_7},
    {0x38, KEY_8},
    {0x39, KEY_9},
    {VK_UP, KEY_UP},
    {VK_DOWN, KEY_DOWN},
    {VK_LEFT, KEY_LEFT},
    {VK_RIGHT, KEY_RIGHT},
    {VK_PRIOR, KEY_PAGEUP},
    {VK_NEXT, KEY_PAGEDOWN},
    {VK_DELETE, KEY_DELETE},
    {VK_RETURN, KEY_ENTER},
    {VK_ADD, KEY_KPPLUS},
    {VK_SUBTRACT, KEY_KPMINUS},
    {VK_MULTIPLY, KEY_KPASTERISK},
    {VK_DIVIDE, KEY_KPSLASH},
    {VK_MENU, KEY_LEFTALT},
};

} // namespace

UinputKeys::UinputKeys(int fd) : m_fd(fd) {}

UinputKeys::~UinputKeys() {
    if (m_fd >= 0) {
        ioctl(m_fd, UI_DEV_DESTROY);
        close(m_fd);
    }
}

unsigned short UinputKeys::KeyCodeOf(WORD vk) {
    for (const VkKey& key : kKeys)
        if (key.vk == vk)
            return key.code;
    // 0 means no key, and Write refuses it.
    return 0;
}

int UinputKeys::Open(const char* path) {
    const int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The chained ok means the first failing ioctl skips the rest and leads to closing fd.
    bool ok = ioctl(fd, UI_SET_EVBIT, EV_KEY) == 0 && ioctl(fd, UI_SET_EVBIT, EV_SYN) == 0;
    for (const VkKey& key : kKeys)
        ok = ok && ioctl(fd, UI_SET_KEYBIT, key.code) == 0;
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    // Copying at most size - 1 leaves the last byte of the zeroed name as its terminator.
    std::strncpy(setup.name, "Vondra Sigwake remote", UINPUT_MAX_NAME_SIZE - 1);
    ok = ok && ioctl(fd, UI_DEV_SETUP, &setup) == 0 && ioctl(fd, UI_DEV_CREATE) == 0;
    if (!ok) {
        close(fd);
        return -1;
    }
    return fd;
}

bool UinputKeys::Write(unsigned short code, const int* values, int count) {
    if (code == 0 || m_fd < 0)
        return false;
    std::vector<input_event> events;
    // Each key event gets its own SYN_REPORT, so a press of down and up writes four events.
    for (int i = 0; i < count; ++i) {
        input_event key{};
        key.type = EV_KEY;
        key.code = code;
        key.value = values[i];
        input_event sync{};
        sync.type = EV_SYN;
        sync.code = SYN_REPORT;
        events.push_back(key);
        events.push_back(sync);
    }
    const char* data = reinterpret_cast<const char*>(events.data());
    std::size_t left = events.size() * sizeof(input_event);
    // Partial writes continue from where they stopped; EINTR is retried, while any other error,
    // EAGAIN included, or a write of 0 returns false.
    while (left > 0) {
        const ssize_t n = write(m_fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool UinputKeys::Send(WORD vk, DWORD flags) {
    // Any flags without KEYEVENTF_KEYUP count as a key going down.
    const int value = (flags & KEYEVENTF_KEYUP) != 0 ? 0 : 1;
    return Write(KeyCodeOf(vk), &value, 1);
}

bool UinputKeys::Press(WORD vk) {
    static constexpr int kDownUp[] = {1, 0};
    return Write(KeyCodeOf(vk), kDownUp, 2);
}
