#pragma once

// Synthetic keys through the kernel's uinput: a virtual keyboard made once at start, so every
// program of a Wayland session receives the keys the way it receives a real keyboard's (the
// compositor gives them to the focused window). Each event is an input_event of type EV_KEY
// (value 1 down, 0 up) followed by EV_SYN/SYN_REPORT; the kernel stamps the time.
//
// Keys by virtual-key code: digits (also the keypad's VK_NUMPAD0..9) as the top row's KEY_0..9,
// which the tuner's panel takes as it takes the keypad's, so NumLock never matters; arrows,
// paging keys, Delete, Enter, the keypad's operators and Alt as the keys of their names. A code
// without a key (0, or one not in the table) sends nothing.

#include "remote/KeyOutput.h"

class UinputKeys : public KeyOutput {
public:
    // Writes events to `fd` (taken over: closed by this object). The virtual keyboard must
    // already exist on it (see Open), or `fd` is any descriptor that takes the events.
    explicit UinputKeys(int fd);
    ~UinputKeys() override;
    UinputKeys(const UinputKeys&) = delete;
    UinputKeys& operator=(const UinputKeys&) = delete;

    // Opens `path` (/dev/uinput) and makes the virtual keyboard "Vondra Sigwake remote" with
    // every key of the table; -1 when that fails. For UinputKeys.
    static int Open(const char* path = "/dev/uinput");

    // The kernel key code `vk` is sent as; 0 when it has none.
    static unsigned short KeyCodeOf(WORD vk);

    bool Send(WORD vk, DWORD flags) override;
    bool Press(WORD vk) override;
    std::string Name() const override { return "uinput"; }

private:
    bool Write(unsigned short code, const int* values, int count);

    int m_fd;
};
