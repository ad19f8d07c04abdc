// Key and button names, both ways.
#include "canvas/input/key_names.h"

#include "nevrane/canvas/events.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nevrane {
namespace {

// Lookup takes whole names, ignoring the case of letters, and several names may lead to one key.
// Anything else gives key_code::none, including enumerator spellings such as "delete_key" and the
// "code:30" form that events use for keys without a name.
TEST(KeyNames, NamesFindTheirKeysWhateverTheCase) {
    // clang-format off
    const std::vector<std::pair<std::string, key_code>> cases = {
        // The names programs used before, aliases included.
        {"a", key_code::a}, {"Z", key_code::z}, {"0", key_code::digit_0}, {"9", key_code::digit_9},
        {"f1", key_code::f1}, {"F9", key_code::f9}, {"f10", key_code::f10}, {"F12", key_code::f12},
        {"left", key_code::left}, {"RIGHT", key_code::right}, {"up", key_code::up}, {"down", key_code::down},
        {"SPACE", key_code::space}, {"enter", key_code::enter}, {"Return", key_code::enter}, {"tab", key_code::tab},
        {"home", key_code::home}, {"end", key_code::end}, {"PageUp", key_code::page_up},
        {"pagedown", key_code::page_down}, {"ESCAPE", key_code::escape}, {"esc", key_code::escape},
        {"shift", key_code::shift},
        // The rest of a common keyboard.
        {"BackSpace", key_code::backspace}, {"Delete", key_code::delete_key}, {"insert", key_code::insert},
        {"control", key_code::control}, {"CTRL", key_code::control}, {"Del", key_code::delete_key},
        {"alt", key_code::alt},
        {"super", key_code::super}, {"capslock", key_code::caps_lock}, {"numlock", key_code::num_lock},
        {"scrolllock", key_code::scroll_lock}, {"menu", key_code::menu}, {"printscreen", key_code::print_screen},
        {"pause", key_code::pause}, {"f13", key_code::f13}, {"F24", key_code::f24}, {"kp0", key_code::keypad_0},
        {"KP9", key_code::keypad_9}, {"kpadd", key_code::keypad_add}, {"kpsubtract", key_code::keypad_subtract},
        {"kpmultiply", key_code::keypad_multiply}, {"kpdivide", key_code::keypad_divide},
        {"kpdecimal", key_code::keypad_decimal}, {"minus", key_code::minus}, {"equals", key_code::equals},
        {"leftbracket", key_code::left_bracket}, {"rightbracket", key_code::right_bracket},
        {"backslash", key_code::backslash}, {"semicolon", key_code::semicolon}, {"apostrophe", key_code::apostrophe},
        {"grave", key_code::grave}, {"comma", key_code::comma}, {"period", key_code::period},
        {"slash", key_code::slash},
        // No key: unknown names, near misses and the characters themselves.
        {"f0", key_code::none}, {"f25", key_code::none}, {"", key_code::none}, {"-", key_code::none},
        {"é", key_code::none}, {"aa", key_code::none}, {" space", key_code::none}, {"kp", key_code::none},
        {"kp10", key_code::none}, {"none", key_code::none}, {"count", key_code::none}, {"delete_key", key_code::none},
        {"code:30", key_code::none},
    };
    // clang-format on
    for (const auto& [name, key] : cases) EXPECT_EQ(KeyForName(name), key) << '"' << name << '"';
}

// Walks the key codes and checks the round trip from key to name and back, so a new key without a
// name, or with one that lookup does not know, fails here.
TEST(KeyNames, EveryKeyHasOneLowerCaseNameThatFindsIt) {
    std::set<std::string_view> seen;
    // The loop starts at 1 and leaves none and count to the checks below it, because those two
    // must have an empty name.
    for (std::size_t code = 1; code < kKeyCodeCount; ++code) {
        const key_code key = static_cast<key_code>(code);
        const std::string_view name = KeyName(key);
        ASSERT_FALSE(name.empty()) << "key code " << code;
        // The insertion reports false when an earlier key already used the name. The set stores
        // views and not copies, so the text behind KeyName has to outlive the call.
        EXPECT_TRUE(seen.insert(name).second) << "\"" << name << "\" names two keys";
        // Capitals alone are rejected, so digits in names such as "f1" or "kp0" pass.
        for (const char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << name;
        EXPECT_EQ(KeyForName(std::string(name)), key) << name;
    }
    EXPECT_EQ(KeyName(key_code::none), "");
    EXPECT_EQ(KeyName(key_code::count), "");
    // The round trip above would accept any unique spelling, so these lines pin the exact text
    // that programs see, which can differ from the enumerator's.
    EXPECT_EQ(KeyName(key_code::keypad_add), "kpadd");
    EXPECT_EQ(KeyName(key_code::delete_key), "delete");
    EXPECT_EQ(KeyName(key_code::enter), "enter");  // not its alias
}

// The scancode matters only when the key has no name: left_bracket with scancode 34 is still
// "leftbracket". A scancode of 0 is written out as "code:0" and does not give an empty name.
TEST(KeyNames, AKeyWithoutNameIsCalledByItsScancode) {
    EXPECT_EQ(KeyEventName(key_code::none, 135), "code:135");
    EXPECT_EQ(KeyEventName(key_code::none, 0), "code:0");
    EXPECT_EQ(KeyEventName(key_code::left_bracket, 34), "leftbracket");
}

// Names map to button bits, with 0 meaning no button, so a caller can tell an unknown name from a
// real one.
TEST(KeyNames, ButtonNamesFindTheirButtons) {
    // Single letters are names in their own right and not prefixes: "l" finds the left button,
    // while "lef" finds nothing.
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {"left", pointer_button_left},
        {"LEFT", pointer_button_left},
        {"primary", pointer_button_left},
        {"l", pointer_button_left},
        {"right", pointer_button_right},
        {"Secondary", pointer_button_right},
        {"r", pointer_button_right},
        {"middle", pointer_button_middle},
        {"M", pointer_button_middle},
        {"x1", 0},
        {"", 0},
        {"lef", 0},
    };
    // The quotes in the failure message keep the empty name visible.
    for (const auto& [name, bit] : cases) EXPECT_EQ(MouseButtonForName(name), bit) << '"' << name << '"';
}

}  // namespace
}  // namespace nevrane
