#include "canvas/input/key_names.h"

#include "nevrane/canvas/events.h"

#include <array>
#include <cstddef>

namespace nevrane {

namespace {

struct named_key {
    key_code key;
    std::string_view name;
};

// Every key's canonical name. Keypad keys carry "kp" and punctuation keys are named after what
// they show on a US keyboard, so that each name is one word a program can write.
// clang-format off
constexpr named_key kCanonicalNames[] = {
    {key_code::a, "a"}, {key_code::b, "b"}, {key_code::c, "c"}, {key_code::d, "d"}, {key_code::e, "e"},
    {key_code::f, "f"}, {key_code::g, "g"}, {key_code::h, "h"}, {key_code::i, "i"}, {key_code::j, "j"},
    {key_code::k, "k"}, {key_code::l, "l"}, {key_code::m, "m"}, {key_code::n, "n"}, {key_code::o, "o"},
    {key_code::p, "p"}, {key_code::q, "q"}, {key_code::r, "r"}, {key_code::s, "s"}, {key_code::t, "t"},
    {key_code::u, "u"}, {key_code::v, "v"}, {key_code::w, "w"}, {key_code::x, "x"}, {key_code::y, "y"},
    {key_code::z, "z"},
    {key_code::digit_0, "0"}, {key_code::digit_1, "1"}, {key_code::digit_2, "2"}, {key_code::digit_3, "3"},
    {key_code::digit_4, "4"}, {key_code::digit_5, "5"}, {key_code::digit_6, "6"}, {key_code::digit_7, "7"},
    {key_code::digit_8, "8"}, {key_code::digit_9, "9"},
    {key_code::f1, "f1"},   {key_code::f2, "f2"},   {key_code::f3, "f3"},   {key_code::f4, "f4"},
    {key_code::f5, "f5"},   {key_code::f6, "f6"},   {key_code::f7, "f7"},   {key_code::f8, "f8"},
    {key_code::f9, "f9"},   {key_code::f10, "f10"}, {key_code::f11, "f11"}, {key_code::f12, "f12"},
    {key_code::f13, "f13"}, {key_code::f14, "f14"}, {key_code::f15, "f15"}, {key_code::f16, "f16"},
    {key_code::f17, "f17"}, {key_code::f18, "f18"}, {key_code::f19, "f19"}, {key_code::f20, "f20"},
    {key_code::f21, "f21"}, {key_code::f22, "f22"}, {key_code::f23, "f23"}, {key_code::f24, "f24"},
    {key_code::space, "space"},         {key_code::enter, "enter"},       {key_code::tab, "tab"},
    {key_code::escape, "escape"},       {key_code::backspace, "backspace"},
    {key_code::delete_key, "delete"},   {key_code::insert, "insert"},
    {key_code::home, "home"},           {key_code::end, "end"},
    {key_code::page_up, "pageup"},      {key_code::page_down, "pagedown"},
    {key_code::left, "left"},           {key_code::right, "right"},
    {key_code::up, "up"},               {key_code::down, "down"},
    {key_code::shift, "shift"},         {key_code::control, "control"},   {key_code::alt, "alt"},
    {key_code::super, "super"},         {key_code::caps_lock, "capslock"},
    {key_code::num_lock, "numlock"},    {key_code::scroll_lock, "scrolllock"},
    {key_code::menu, "menu"},           {key_code::print_screen, "printscreen"},
    {key_code::pause, "pause"},
    {key_code::keypad_0, "kp0"}, {key_code::keypad_1, "kp1"}, {key_code::keypad_2, "kp2"},
    {key_code::keypad_3, "kp3"}, {key_code::keypad_4, "kp4"}, {key_code::keypad_5, "kp5"},
    {key_code::keypad_6, "kp6"}, {key_code::keypad_7, "kp7"}, {key_code::keypad_8, "kp8"},
    {key_code::keypad_9, "kp9"},
    {key_code::keypad_add, "kpadd"},           {key_code::keypad_subtract, "kpsubtract"},
    {key_code::keypad_multiply, "kpmultiply"}, {key_code::keypad_divide, "kpdivide"},
    {key_code::keypad_decimal, "kpdecimal"},
    {key_code::minus, "minus"},               {key_code::equals, "equals"},
    {key_code::left_bracket, "leftbracket"},  {key_code::right_bracket, "rightbracket"},
    {key_code::backslash, "backslash"},       {key_code::semicolon, "semicolon"},
    {key_code::apostrophe, "apostrophe"},     {key_code::grave, "grave"},
    {key_code::comma, "comma"},               {key_code::period, "period"},
    {key_code::slash, "slash"},
};
// clang-format on

// Further names programs use for a few keys.
constexpr named_key kAliases[] = {
    {key_code::enter, "return"},
    {key_code::escape, "esc"},
    {key_code::control, "ctrl"},
    {key_code::delete_key, "del"},
};

constexpr std::size_t Index(key_code key) { return static_cast<std::size_t>(key); }

// The canonical names indexed by key code; built once, and checked to name every key once.
constexpr std::array<std::string_view, kKeyCodeCount> NamesByCode() {
    std::array<std::string_view, kKeyCodeCount> names{};
    for (const named_key& entry : kCanonicalNames) names[Index(entry.key)] = entry.name;
    return names;
}
constexpr std::array<std::string_view, kKeyCodeCount> kNamesByCode = NamesByCode();

constexpr bool EveryKeyNamedOnce() {
    if (std::size(kCanonicalNames) != kKeyCodeCount - 1) return false;
    for (std::size_t code = Index(key_code::none) + 1; code < kKeyCodeCount; ++code) {
        if (kNamesByCode[code].empty()) return false;
    }
    return true;
}
static_assert(EveryKeyNamedOnce(), "every key code needs exactly one canonical name");

std::string LowerAscii(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace

key_code KeyForName(const std::string& name) {
    const std::string wanted = LowerAscii(name);
    for (const named_key& entry : kCanonicalNames) {
        if (entry.name == wanted) return entry.key;
    }
    for (const named_key& entry : kAliases) {
        if (entry.name == wanted) return entry.key;
    }
    return key_code::none;
}

std::string_view KeyName(key_code key) {
    return Index(key) < kKeyCodeCount ? kNamesByCode[Index(key)] : std::string_view{};
}

std::string KeyEventName(key_code key, std::uint32_t scancode) {
    const std::string_view name = KeyName(key);
    return name.empty() ? "code:" + std::to_string(scancode) : std::string(name);
}

std::uint32_t MouseButtonForName(const std::string& name) {
    const std::string button = LowerAscii(name);
    std::uint32_t bit = 0;
    if (button == "left" || button == "primary" || button == "l") bit = pointer_button_left;
    if (button == "right" || button == "secondary" || button == "r") bit = pointer_button_right;
    if (button == "middle" || button == "m") bit = pointer_button_middle;
    return bit;
}

}  // namespace nevrane
