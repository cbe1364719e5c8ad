/*
 * Checks how native key presses become Windows-style key-down messages and virtual-key codes, and
 * that the panel acts only on presses from a real keyboard. KeyDownMessage reads a QKeyEvent's
 * native keycode, keysym and modifier mask and gives the message, virtual key and lParam.
 * VirtualKeyOfKey picks the virtual key from the typed keysym and the key's levels. The panel test
 * sends events through Qt and reads the commands the fake video side received.
 */
#include "PanelFixture.h"

#include "platform/base/VirtualKeys.h"
#include "platform/ui/KeyEvents.h"

#include <QKeyEvent>

using namespace paneltest;

namespace {

// These bits go in as the events' native modifier masks. The Ctrl+Alt case passes 0x0C, which
// holds the Alt bit and still gives WM_KEYDOWN.
constexpr quint32 kNumLockMask = 0x10; // Mod2 on X
constexpr quint32 kAltMask = 0x08;     // Mod1

// The event carries no text. The result depends only on the Qt key, the modifiers, the native
// fields and the repeat flag.
QKeyEvent Press(int qtKey, Qt::KeyboardModifiers mods, quint32 keycode, quint32 keysym,
                quint32 nativeMods, bool autoRepeat = false) {
    return QKeyEvent(QEvent::KeyPress, qtKey, mods, keycode, keysym, nativeMods, QString(),
                     autoRepeat);
}

} // namespace

TEST(KeyEvents, KeysymsGiveTheVirtualKeysOfAPcKeyboard) {
    struct Case {
        const char* what;
        QKeyEvent event;
        UINT message;
        WPARAM vk;
        LPARAM lParam;
    };
    // Each expected lParam has a repeat count of 1 in the low word, and the native keycode less 8
    // as scan code in bits 16 to 23: keycode 87 gives 0x4F and 115 gives 0x6B. Bit 24 is set for
    // the navigation block and keypad slash, bit 29 for any press with Alt, Ctrl+Alt included, and
    // bit 30 for an auto-repeat. Keypad 1 keeps scan code 0x4F either way; only its keysym chooses
    // VK_NUMPAD1 or VK_END.
    const Case cases[] = {
        {"keypad 1, NumLock on", Press(Qt::Key_1, Qt::KeypadModifier, 87, 0xffb1, kNumLockMask),
         WM_KEYDOWN, VK_NUMPAD1, 0x004F0001},
        {"keypad 1, NumLock off", Press(Qt::Key_End, Qt::KeypadModifier, 87, 0xff9c, 0), WM_KEYDOWN,
         VK_END, 0x004F0001},
        {"End of the navigation block", Press(Qt::Key_End, {}, 115, 0xff57, 0), WM_KEYDOWN, VK_END,
         0x016B0001},
        {"Alt + keypad plus",
         Press(Qt::Key_Plus, Qt::AltModifier | Qt::KeypadModifier, 86, 0xffab, kAltMask),
         WM_SYSKEYDOWN, VK_ADD, 0x204E0001},
        {"keypad *", Press(Qt::Key_Asterisk, Qt::KeypadModifier, 63, 0xffaa, 0), WM_KEYDOWN,
         VK_MULTIPLY, 0x00370001},
        {"keypad /", Press(Qt::Key_Slash, Qt::KeypadModifier, 106, 0xffaf, 0), WM_KEYDOWN,
         VK_DIVIDE, 0x01620001},
        {"letter a", Press(Qt::Key_A, {}, 38, 0x61, 0), WM_KEYDOWN, 0x41, 0x001E0001},
        {"held Up repeats", Press(Qt::Key_Up, {}, 111, 0xff52, 0, true), WM_KEYDOWN, VK_UP,
         0x41670001},
        {"Ctrl+Alt is no system key",
         Press(Qt::Key_Left, Qt::AltModifier | Qt::ControlModifier, 113, 0xff51, 0x0C), WM_KEYDOWN,
         VK_LEFT, 0x21690001},
        {"no keysym: the Qt key", Press(Qt::Key_5, Qt::KeypadModifier, 84, 0, kNumLockMask),
         WM_KEYDOWN, VK_NUMPAD5, 0x004C0001},
        {"modifiers but no scan code",
         Press(Qt::Key_5, Qt::KeypadModifier, 0, 0xffb5, kNumLockMask), WM_KEYDOWN, VK_NUMPAD5,
         0x02000001},
    };
    for (const auto& c : cases) {
        const auto m = KeyDownMessage(c.event);
        ASSERT_TRUE(m.has_value()) << c.what;
        EXPECT_EQ(m->message, c.message) << c.what;
        EXPECT_EQ(m->virtualKey, c.vk) << c.what;
        // The lParam is printed in hex so that a failure shows which bit field differs.
        EXPECT_EQ(m->lParam, c.lParam) << c.what << std::hex << " got 0x" << m->lParam;
    }
    // A zero keycode with no native modifiers yields no message at all. With NumLock's bit set, as
    // in the last case, a message comes out: bit 25 is set and the scan code is zero.
    EXPECT_FALSE(KeyDownMessage(Press(Qt::Key_Up, {}, 0, 0xff52, 0))); // made in-process
    // A keysym with no virtual key yields nothing, even though it has a real keycode.
    EXPECT_FALSE(KeyDownMessage(Press(Qt::Key_unknown, {}, 200, 0x1008ff13, 0)));
}

// The key, not the character it types, decides: the plain keysym of the key (the shifted
// one where that is the digit, as on AZERTY's digit row), but on the keypad the keysym typed.
TEST(KeyEvents, TheKeyNotItsCharacterGivesTheVirtualKey) {
    struct Case {
        const char* what;
        quint32 typed;
        KeyLevels levels;
        WORD vk;
    };
    // The levels are the key's keysyms without and with Shift. Empty levels fall back to the typed
    // keysym, and a symbol key whose levels hold no letter or digit gives 0.
    const Case cases[] = {
        {"US Shift+1", '!', {'1', '!'}, 0x31},
        {"US Shift+2", '@', {'2', '@'}, 0x32},
        {"US 0", '0', {'0', ')'}, 0x30},
        {"AZERTY 1 key", '&', {'&', '1'}, 0x31},
        {"AZERTY Shift+1 key", '1', {'&', '1'}, 0x31},
        {"AZERTY 2 key", 0xe9, {0xe9, '2'}, 0x32}, // eacute
        {"AZERTY 0 key", 0xe0, {0xe0, '0'}, 0x30}, // agrave
        {"AZERTY A key", 'a', {'a', 'A'}, 0x41},
        {"Shift+a", 'A', {'a', 'A'}, 0x41},
        {"Shift+Tab", 0xfe20, {0xff09, 0xfe20}, VK_TAB}, // ISO_Left_Tab
        {"keypad 1, NumLock on", 0xffb1, {0xff9c, 0xffb1}, VK_NUMPAD1},
        {"keypad 1, NumLock off", 0xff9c, {0xff9c, 0xffb1}, VK_END},
        {"keypad plus", 0xffab, {0xffab, 0xffab}, VK_ADD},
        {"key not known: what it typed", '7', {}, 0x37},
        {"a symbol key", ';', {';', ':'}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyOfKey(c.typed, c.levels), c.vk) << c.what;
}

TEST_F(PanelTest, TypedKeysReachTheKeyMapButInProcessOnesDoNot) {
    Create();
    // Keycode 0 with no keysym: the panel ignores it and no command is sent.
    QKeyEvent made = Press(Qt::Key_Up, {}, 0, 0, 0);
    QCoreApplication::sendEvent(m_panel.get(), &made);
    EXPECT_TRUE(m_video.received.empty());
    QKeyEvent typed = Press(Qt::Key_Up, {}, 111, 0xff52, 0);
    QCoreApplication::sendEvent(m_panel.get(), &typed);
    // The real Up press reaches the key map and becomes one channel-up command.
    EXPECT_EQ(m_video.Commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{TC_CHANNEL_UP, 13}}));
    QKeyEvent altF4 = Press(Qt::Key_F4, Qt::AltModifier, 70, 0xffc1, kAltMask);
    QCoreApplication::sendEvent(m_panel.get(), &altF4);
    // Alt+F4 adds nothing to the received commands; only the Up command is there.
    EXPECT_EQ(m_video.received.size(), 1u);
}
