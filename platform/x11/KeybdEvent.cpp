#include "platform/x11/KeybdEvent.h"

#include "platform/base/VirtualKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

struct VkKeysym {
    WORD vk;
    KeySym keysym;
};

// The keys the receiver presses, with the keysym each arrives as. Digits and operators of the
// keypad are keypad keys; arrows, paging keys and Delete are the cursor block's own keys, so
// NumLock cannot turn them into digits.
constexpr VkKeysym kKeysyms[] = {
    {VK_BACK, XK_BackSpace},
    {VK_TAB, XK_Tab},
    {VK_RETURN, XK_Return},
    {VK_SHIFT, XK_Shift_L},
    {VK_CONTROL, XK_Control_L},
    {VK_MENU, XK_Alt_L},
    {VK_ESCAPE, XK_Escape},
    {VK_SPACE, XK_space},
    {VK_PRIOR, XK_Prior},
    {VK_NEXT, XK_Next},
    {VK_END, XK_End},
    {VK_HOME, XK_Home},
    {VK_LEFT, XK_Left},
    {VK_UP, XK_Up},
    {VK_RIGHT, XK_Right},
    {VK_DOWN, XK_Down},
    {VK_INSERT, XK_Insert},
    {VK_DELETE, XK_Delete},
    {VK_NUMPAD0, XK_KP_0},
    {VK_NUMPAD1, XK_KP_1},
    {VK_NUMPAD2, XK_KP_2},
    {VK_NUMPAD3, XK_KP_3},
    {VK_NUMPAD4, XK_KP_4},
    {VK_NUMPAD5, XK_KP_5},
    {VK_NUMPAD6, XK_KP_6},
    {VK_NUMPAD7, XK_KP_7},
    {VK_NUMPAD8, XK_KP_8},
    {VK_NUMPAD9, XK_KP_9},
    {VK_MULTIPLY, XK_KP_Multiply},
    {VK_ADD, XK_KP_Add},
    {VK_SUBTRACT, XK_KP_Subtract},
    {VK_DECIMAL, XK_KP_Decimal},
    {VK_DIVIDE, XK_KP_Divide},
    {VK_F1, XK_F1},
    {VK_F4, XK_F4},
    {VK_NUMLOCK, XK_Num_Lock},
};

// Keypad keys whose keysym depends on NumLock (KP_1 or KP_End on one key).
bool NeedsNumLock(KeySym keysym) {
    return (keysym >= XK_KP_0 && keysym <= XK_KP_9) || keysym == XK_KP_Decimal;
}

} // namespace

KeybdEvent::~KeybdEvent() {
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

unsigned long KeybdEvent::KeysymOf(WORD vk) {
    for (const VkKeysym& entry : kKeysyms) {
        if (entry.vk == vk)
            return entry.keysym;
    }
    return NoSymbol;
}

bool KeybdEvent::Connect() {
    if (m_display != nullptr)
        return true;
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr)
        return false;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
        return false;
    }
    int opcode = 0;
    major = XkbMajorVersion;
    minor = XkbMinorVersion;
    m_haveXkb = XkbQueryExtension(m_display, &opcode, &eventBase, &errorBase, &major, &minor);
    return true;
}

bool KeybdEvent::SendEvents(WORD vk, const bool* downs, int count) {
    const KeySym keysym = KeysymOf(vk);
    if (keysym == NoSymbol || !Connect())
        return false;
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    if (keycode == 0)
        return false;
    // Lock NumLock around a keypad digit so the client reads the digit, then restore the
    // user's state, so the lock the user sees never changes.
    unsigned int numLockMask = 0;
    bool lockedByUs = false;
    if (m_haveXkb && NeedsNumLock(keysym)) {
        numLockMask = XkbKeysymToModifiers(m_display, XK_Num_Lock);
        XkbStateRec state{};
        if (numLockMask != 0 && XkbGetState(m_display, XkbUseCoreKbd, &state) == Success &&
            (state.locked_mods & numLockMask) == 0) {
            XkbLockModifiers(m_display, XkbUseCoreKbd, numLockMask, numLockMask);
            lockedByUs = true;
        }
    }
    for (int i = 0; i < count; ++i)
        XTestFakeKeyEvent(m_display, keycode, downs[i] ? True : False, CurrentTime);
    if (lockedByUs)
        XkbLockModifiers(m_display, XkbUseCoreKbd, numLockMask, 0);
    XSync(m_display, False);
    return true;
}

bool KeybdEvent::Send(WORD vk, DWORD flags) {
    const bool down = (flags & KEYEVENTF_KEYUP) == 0;
    return SendEvents(vk, &down, 1);
}

bool KeybdEvent::Press(WORD vk) {
    static constexpr bool kDownUp[] = {true, false};
    return SendEvents(vk, kDownUp, 2);
}
