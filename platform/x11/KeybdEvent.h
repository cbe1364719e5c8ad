#pragma once

// Synthetic key events into whichever window has the keyboard focus, through the X server's
// XTest extension: the stand-in for Win32's keybd_event.
//
// Keys are named by virtual-key code and found on the X keyboard by keysym, so the focused
// client sees the key the code names: VK_NUMPAD1 arrives as KP_1 (never as KP_End, whatever
// the NumLock state: NumLock is locked for the event and put back after it), VK_LEFT as the
// arrow Left, VK_ADD as KP_Add, VK_MENU as Alt_L. A code without a key (0, or any code not in
// the table) sends nothing.
//
// Thread: one thread uses an object (the remote receiver's user-interface thread). The
// connection to $DISPLAY is opened at the first event and kept for the object's life.

#include "platform/base/Win32Types.h"

// Xlib stays out of this header: its macros (None, Bool, Status) break code that includes Qt.
struct _XDisplay;

constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;

class KeybdEvent {
public:
    KeybdEvent() = default;
    ~KeybdEvent();
    KeybdEvent(const KeybdEvent&) = delete;
    KeybdEvent& operator=(const KeybdEvent&) = delete;

    // One event of key `vk`: down, or up when `flags` has KEYEVENTF_KEYUP. Other flag bits are
    // ignored (X finds the key by its keysym, not by scan code or extended bit). Returns when
    // the server has processed the event; false when there is no such key or no display.
    bool Send(WORD vk, DWORD flags);

    // Down followed by up: the one way the remote presses a key, because a key left down
    // autorepeats on X.
    bool Press(WORD vk);

    // The keysym that `vk` is sent as; 0 when it has none.
    static unsigned long KeysymOf(WORD vk);

private:
    bool Connect();
    // Sends `count` events of one key (true = down) with NumLock locked when the key needs it.
    bool SendEvents(WORD vk, const bool* downs, int count);

    _XDisplay* m_display = nullptr;
    bool m_haveXkb = false;
};
