#include "platform/ui/KeyEvents.h"

#include "platform/base/VirtualKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

constexpr WORD VK_CLEAR = 0x0C;
constexpr WORD VK_CAPITAL = 0x14;
constexpr WORD VK_SCROLL = 0x91;

constexpr LPARAM kExtendedBit = LPARAM{1} << 24;
constexpr LPARAM kNoScanCodeBit = LPARAM{1} << 25; // key-state bits without a scan code
constexpr LPARAM kContextBit = LPARAM{1} << 29;    // Alt held
constexpr LPARAM kPreviousStateBit = LPARAM{1} << 30;

struct KeysymKey {
    quint32 keysym;
    WORD virtualKey;
    bool extended; // on a PC keyboard: the navigation block, not the keypad
};

// Keysyms of the keyboard's special keys. Keypad keys follow NumLock as X reports it: with
// NumLock on, keypad 1 is KP_1; with it off, KP_End.
constexpr KeysymKey kKeysyms[] = {
    {0xff08, VK_BACK, false},    {0xff09, VK_TAB, false},       {0xff0d, VK_RETURN, false},
    {0xff13, VK_PAUSE, false},   {0xff14, VK_SCROLL, false},    {0xff1b, VK_ESCAPE, false},
    {0xff50, VK_HOME, true},     {0xff51, VK_LEFT, true},       {0xff52, VK_UP, true},
    {0xff53, VK_RIGHT, true},    {0xff54, VK_DOWN, true},       {0xff55, VK_PRIOR, true},
    {0xff56, VK_NEXT, true},     {0xff57, VK_END, true},        {0xff63, VK_INSERT, true},
    {0xffff, VK_DELETE, true},   {0xff7f, VK_NUMLOCK, true},    {0xff8d, VK_RETURN, true},
    {0xff95, VK_HOME, false},    {0xff96, VK_LEFT, false},      {0xff97, VK_UP, false},
    {0xff98, VK_RIGHT, false},   {0xff99, VK_DOWN, false},      {0xff9a, VK_PRIOR, false},
    {0xff9b, VK_NEXT, false},    {0xff9c, VK_END, false},       {0xff9d, VK_CLEAR, false},
    {0xff9e, VK_INSERT, false},  {0xff9f, VK_DELETE, false},    {0xffaa, VK_MULTIPLY, false},
    {0xffab, VK_ADD, false},     {0xffac, VK_SEPARATOR, false}, {0xffad, VK_SUBTRACT, false},
    {0xffae, VK_DECIMAL, false}, {0xffaf, VK_DIVIDE, true},     {0xffe1, VK_SHIFT, false},
    {0xffe2, VK_SHIFT, false},   {0xffe3, VK_CONTROL, false},   {0xffe4, VK_CONTROL, true},
    {0xffe5, VK_CAPITAL, false}, {0xffe9, VK_MENU, false},      {0xffea, VK_MENU, true},
    {0x0020, VK_SPACE, false},
};

const KeysymKey* FindKeysym(quint32 keysym) {
    for (const auto& k : kKeysyms)
        if (k.keysym == keysym)
            return &k;
    return nullptr;
}

// Without a keysym (events made inside the process) the Qt key decides.
WORD VirtualKeyFromQtKey(int key, bool keypad) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<WORD>(keypad ? VK_NUMPAD0 + (key - Qt::Key_0)
                                        : 0x30 + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<WORD>(0x41 + (key - Qt::Key_A));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Asterisk:
        return keypad ? VK_MULTIPLY : 0;
    case Qt::Key_Plus:
        return keypad ? VK_ADD : 0;
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : 0;
    case Qt::Key_Slash:
        return keypad ? VK_DIVIDE : 0;
    case Qt::Key_Period:
        return keypad ? VK_DECIMAL : 0;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    default:
        return 0;
    }
}

bool IsKeypadKeysym(quint32 keysym) {
    return keysym >= 0xff80 && keysym <= 0xffbd; // KP_Space..KP_Equal
}

bool IsDigitKeysym(quint32 keysym) {
    return keysym >= 0x30 && keysym <= 0x39;
}

bool IsLetterKeysym(quint32 keysym) {
    return (keysym >= 0x41 && keysym <= 0x5a) || (keysym >= 0x61 && keysym <= 0x7a);
}

// The keysyms of X keycode `keycode` in the group that the event state `state` names, from
// the server's core keyboard mapping (a request per press: presses are rare, and a layout
// change applies at once). The core list holds the first two levels of group 1, then of
// group 2 (a key with one group repeats it there); keys in groups 3 and 4 are not looked up.
// All 0 without an X connection.
KeyLevels KeyLevelsOf(quint32 keycode, quint32 state) {
    const unsigned group = (state >> 13) & 3; // the XKB group bits of a core event state
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (c == nullptr || keycode < 8 || keycode > 255 || group > 1)
        return {};
    const xcb_get_keyboard_mapping_cookie_t cookie =
        xcb_get_keyboard_mapping(c, static_cast<xcb_keycode_t>(keycode), 1);
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(c, cookie, nullptr);
    if (reply == nullptr)
        return {};
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int count = xcb_get_keyboard_mapping_keysyms_length(reply);
    auto at = [&](int i) { return i < count ? static_cast<quint32>(syms[i]) : 0u; };
    const KeyLevels levels{at(2 * static_cast<int>(group)), at(2 * static_cast<int>(group) + 1)};
    std::free(reply);
    return levels;
}

} // namespace

WORD VirtualKeyFromKeysym(quint32 keysym) {
    if (keysym >= 0x30 && keysym <= 0x39) // 0..9
        return static_cast<WORD>(keysym);
    if (keysym >= 0x41 && keysym <= 0x5a) // A..Z
        return static_cast<WORD>(keysym);
    if (keysym >= 0x61 && keysym <= 0x7a) // a..z: the key, not the character
        return static_cast<WORD>(keysym - 0x20);
    if (keysym >= 0xffb0 && keysym <= 0xffb9) // KP_0..KP_9
        return static_cast<WORD>(VK_NUMPAD0 + (keysym - 0xffb0));
    if (keysym >= 0xffbe && keysym <= 0xffd5) // F1..F24
        return static_cast<WORD>(VK_F1 + (keysym - 0xffbe));
    const KeysymKey* k = FindKeysym(keysym);
    return k ? k->virtualKey : 0;
}

WORD VirtualKeyOfKey(quint32 keysym, const KeyLevels& levels) {
    if (levels.plain == 0 || IsKeypadKeysym(levels.plain) || IsKeypadKeysym(keysym))
        return keysym != 0 ? VirtualKeyFromKeysym(keysym) : VirtualKeyFromKeysym(levels.plain);
    if (!IsDigitKeysym(levels.plain) && !IsLetterKeysym(levels.plain) &&
        IsDigitKeysym(levels.shifted))
        return VirtualKeyFromKeysym(levels.shifted);
    const WORD vk = VirtualKeyFromKeysym(levels.plain);
    return vk != 0 ? vk : VirtualKeyFromKeysym(keysym);
}

std::optional<KeyMessage> KeyDownMessage(const QKeyEvent& event) {
    const quint32 scanCode = event.nativeScanCode();
    if (scanCode == 0 && event.nativeModifiers() == 0)
        return std::nullopt;
    const quint32 keysym = event.nativeVirtualKey();
    const KeyLevels levels = KeyLevelsOf(scanCode, event.nativeModifiers());
    WORD vk = keysym != 0 || levels.plain != 0 ? VirtualKeyOfKey(keysym, levels) : 0;
    if (vk == 0)
        vk = VirtualKeyFromQtKey(event.key(), event.modifiers() & Qt::KeypadModifier);
    if (vk == 0)
        return std::nullopt;

    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool alt = mods & Qt::AltModifier;
    KeyMessage m;
    m.message = alt && !(mods & Qt::ControlModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    m.virtualKey = vk;
    // X keycodes are the kernel's key numbers plus 8; those numbers are the PC keyboard's
    // scan codes for the keys that have one.
    const LPARAM scan = static_cast<LPARAM>((scanCode >= 8 ? scanCode - 8 : scanCode) & 0xFF);
    m.lParam = 1 | (scan << 16);
    const KeysymKey* k = FindKeysym(keysym);
    if (k != nullptr && k->extended)
        m.lParam |= kExtendedBit;
    if (alt)
        m.lParam |= kContextBit;
    if (event.isAutoRepeat())
        m.lParam |= kPreviousStateBit;
    if (HIWORD(static_cast<DWORD>(m.lParam)) == 0)
        m.lParam |= kNoScanCodeBit;
    return m;
}

std::optional<KeyMessage> KeyDownMessageOfKeysym(quint32 keysym, bool alt) {
    const WORD vk = VirtualKeyFromKeysym(keysym);
    if (vk == 0)
        return std::nullopt;
    KeyMessage m;
    m.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    m.virtualKey = vk;
    m.lParam = 1 | kNoScanCodeBit;
    const KeysymKey* k = FindKeysym(keysym);
    if (k != nullptr && k->extended)
        m.lParam |= kExtendedBit;
    if (alt)
        m.lParam |= kContextBit;
    return m;
}
