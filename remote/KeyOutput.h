#pragma once

// Where the receiver's synthetic keys go: the X server's XTest (any X session, Xwayland
// included), or a virtual keyboard of the kernel's uinput (a Wayland session, where XTest
// reaches only X programs, and /dev/uinput may be written). Both take keys by virtual-key code,
// one event at a time (down, or up with KEYEVENTF_KEYUP), or as a press (down, then up).
//
// Thread: the receiver's user-interface thread.

#include "platform/base/Win32Types.h"
#include "platform/x11/KeybdEvent.h"

#include <string>

class KeyOutput {
public:
    virtual ~KeyOutput() = default;
    virtual bool Send(WORD vk, DWORD flags) = 0;
    virtual bool Press(WORD vk) = 0;
    // What the menu window and tests call it ("XTest", "uinput").
    virtual std::string Name() const = 0;
};

class XTestKeys : public KeyOutput {
public:
    bool Send(WORD vk, DWORD flags) override { return m_keys.Send(vk, flags); }
    bool Press(WORD vk) override { return m_keys.Press(vk); }
    std::string Name() const override { return "XTest"; }

private:
    KeybdEvent m_keys;
};
