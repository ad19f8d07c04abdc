// Key messages: the virtual key becomes the canvas's key code, lparam gives the physical key
// and whether the press repeats, and the keyboard state the modifiers held with it.
#include "canvas/platform/win32/win32_message_decoders.h"

#include <array>

namespace nevrane {

namespace {

constexpr key_code Offset(key_code first, int offset) {
    return static_cast<key_code>(static_cast<int>(first) + offset);
}

constexpr std::array<key_code, 256> kKeyOfVirtualKey = [] {
    std::array<key_code, 256> table{};
    for (int i = 0; i < 26; ++i) table['A' + i] = Offset(key_code::a, i);
    for (int i = 0; i < 10; ++i) {
        table['0' + i] = Offset(key_code::digit_0, i);
        table[VK_NUMPAD0 + i] = Offset(key_code::keypad_0, i);
    }
    for (int i = 0; i < 24; ++i) table[VK_F1 + i] = Offset(key_code::f1, i);
    const std::pair<int, key_code> named[] = {
        {VK_SPACE, key_code::space},
        {VK_RETURN, key_code::enter},
        {VK_TAB, key_code::tab},
        {VK_ESCAPE, key_code::escape},
        {VK_BACK, key_code::backspace},
        {VK_DELETE, key_code::delete_key},
        {VK_INSERT, key_code::insert},
        {VK_HOME, key_code::home},
        {VK_END, key_code::end},
        {VK_PRIOR, key_code::page_up},
        {VK_NEXT, key_code::page_down},
        {VK_LEFT, key_code::left},
        {VK_RIGHT, key_code::right},
        {VK_UP, key_code::up},
        {VK_DOWN, key_code::down},
        {VK_SHIFT, key_code::shift},
        {VK_LSHIFT, key_code::shift},
        {VK_RSHIFT, key_code::shift},
        {VK_CONTROL, key_code::control},
        {VK_LCONTROL, key_code::control},
        {VK_RCONTROL, key_code::control},
        {VK_MENU, key_code::alt},
        {VK_LMENU, key_code::alt},
        {VK_RMENU, key_code::alt},
        {VK_LWIN, key_code::super},
        {VK_RWIN, key_code::super},
        {VK_CAPITAL, key_code::caps_lock},
        {VK_NUMLOCK, key_code::num_lock},
        {VK_SCROLL, key_code::scroll_lock},
        {VK_APPS, key_code::menu},
        {VK_SNAPSHOT, key_code::print_screen},
        {VK_PAUSE, key_code::pause},
        {VK_ADD, key_code::keypad_add},
        {VK_SUBTRACT, key_code::keypad_subtract},
        {VK_MULTIPLY, key_code::keypad_multiply},
        {VK_DIVIDE, key_code::keypad_divide},
        {VK_DECIMAL, key_code::keypad_decimal},
        // The punctuation keys carry the names of their US-layout characters.
        {VK_OEM_MINUS, key_code::minus},
        {VK_OEM_PLUS, key_code::equals},
        {VK_OEM_4, key_code::left_bracket},
        {VK_OEM_6, key_code::right_bracket},
        {VK_OEM_5, key_code::backslash},
        {VK_OEM_1, key_code::semicolon},
        {VK_OEM_7, key_code::apostrophe},
        {VK_OEM_3, key_code::grave},
        {VK_OEM_COMMA, key_code::comma},
        {VK_OEM_PERIOD, key_code::period},
        {VK_OEM_2, key_code::slash},
    };
    for (const auto& [virtual_key, key] : named) table[static_cast<std::size_t>(virtual_key)] = key;
    return table;
}();

key_code KeyOfVirtualKey(WPARAM virtual_key) {
    return virtual_key < kKeyOfVirtualKey.size() ? kKeyOfVirtualKey[virtual_key] : key_code::none;
}

// The scan code in bits 16-23; keys of the extended set (bit 24) get the system's 0xE0 prefix.
std::uint32_t ScanCode(LPARAM lparam) {
    const auto bits = static_cast<std::uint32_t>(lparam);
    const std::uint32_t scan = (bits >> 16) & 0xFFu;
    return (bits & (1u << 24)) != 0 ? 0xE000u | scan : scan;
}

// A repeat count above 1, or the key was already down.
constexpr std::uint32_t kRepeatBits = 0x4000FFFEu;

bool Held(int virtual_key) { return GetKeyState(virtual_key) < 0; }

// The modifiers held as the keyboard state stands for this message, the key itself left out.
std::uint32_t ModifiersWith(key_code key) {
    std::uint32_t modifiers = 0;
    if (key != key_code::shift && Held(VK_SHIFT)) modifiers |= modifier_shift;
    if (key != key_code::control && Held(VK_CONTROL)) modifiers |= modifier_control;
    if (key != key_code::alt && Held(VK_MENU)) modifiers |= modifier_alt;
    return modifiers;
}

}  // namespace

void DeliverKey(HWND window, WPARAM virtual_key, LPARAM lparam, bool down) {
    key_input key;
    key.key = KeyOfVirtualKey(virtual_key);
    key.scancode = ScanCode(lparam);
    key.down = down;
    // Every release has the previous-state bit set: only a press can repeat.
    key.repeat = down && (static_cast<std::uint32_t>(lparam) & kRepeatBits) != 0;
    key.modifiers = ModifiersWith(key.key);
    OnKey(AsNativeWindow(window), key);
}

}  // namespace nevrane
