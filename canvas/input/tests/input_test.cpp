// Key and button names, and the polled input queries with their foreground rules.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/input/key_names.h"
#include "canvas/tests/fake_platform.h"
#include "canvas/tests/neutral_input.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

TEST(InputNames, EveryKeyHasOneLowerCaseNameThatMapsBackToIt) {
    // Starts after the no-key value and asks for a name at every number up to the count. Key codes
    // must therefore have no gaps, and a key added without a name fails here.
    for (std::size_t code = 1; code < kKeyCodeCount; ++code) {
        const auto key = static_cast<key_code>(code);
        const std::string name(KeyName(key));
        ASSERT_FALSE(name.empty()) << code;
        EXPECT_EQ(KeyForName(name), key) << name;
        for (const char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << name;
    }
    EXPECT_TRUE(KeyName(key_code::none).empty());
}

TEST(InputNames, KeyNamesAreCaseInsensitiveAndKnowTheirAliases) {
    // Names must match in full: "aa" and " space" are no keys, so nothing is trimmed or matched by
    // its first letter. The function keys end before f25, and "f0" is none either. Several aliases
    // may lead to one key, though KeyName gives back just one of them.
    const std::vector<std::pair<std::string, key_code>> cases = {
        {"a", key_code::a},           {"Z", key_code::z},
        {"0", key_code::digit_0},     {"9", key_code::digit_9},
        {"F9", key_code::f9},         {"F12", key_code::f12},
        {"f13", key_code::f13},       {"RIGHT", key_code::right},
        {"SPACE", key_code::space},   {"Return", key_code::enter},
        {"PageUp", key_code::page_up}, {"esc", key_code::escape},
        {"ESCAPE", key_code::escape}, {"ctrl", key_code::control},
        {"Control", key_code::control}, {"del", key_code::delete_key},
        {"BackSpace", key_code::backspace}, {"kp0", key_code::keypad_0},
        {"f0", key_code::none},       {"f25", key_code::none},
        {"", key_code::none},         {"-", key_code::none},
        {"\xC3\xA9", key_code::none}, {"aa", key_code::none},
        {" space", key_code::none},   {"code:30", key_code::none},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(KeyForName(name), key) << '"' << name << '"';
}

TEST(InputNames, ButtonNamesMapToTheirButtons) {
    // The codes are single bits, 1, 2 and 4, and 0 means no such button. One-letter short forms
    // work, but a cut-off word like "lef" does not.
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {"left", 1}, {"LEFT", 1},   {"primary", 1}, {"l", 1},  {"right", 2}, {"Secondary", 2},
        {"r", 2},    {"middle", 4}, {"M", 4},       {"x1", 0}, {"", 0},      {"lef", 0},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(MouseButtonForName(name), code) << '"' << name << '"';
}

class InputQueryTest : public ::testing::Test {
protected:
    // Must stay declared before platform, which is initialised from it: members are built in
    // declaration order and destroyed in reverse.
    fake_platform_scope scope;
    fake_platform& platform = scope.platform();
    // Points at the runtime's own window record and is not owned by the test.
    canvas_window* window = nullptr;

    // Sets both the focus and the foreground, because KeyPressed needs the two together; tests
    // then take one away to see its effect.
    void SetUp() override {
        OpenWindow("t", 0);
        window = CurrentWindow();
        ASSERT_NE(window, nullptr);
        window->focused = true;
        platform.foreground = window->window;
    }
    // Posts the down and the up together; the press stays countable after the key is released.
    void Press(key_code key) {
        platform.post_key(window->window, PressedKey(key));
        platform.post_key(window->window, ReleasedKey(key));
    }
};

TEST_F(InputQueryTest, KeyPressedConsumesOnePressPerCall) {
    Press(key_code::r);
    Press(key_code::r);
    EXPECT_TRUE(KeyPressed("R"));
    EXPECT_TRUE(KeyPressed("r"));
    EXPECT_FALSE(KeyPressed("R"));
    Press(key_code::shift);
    EXPECT_TRUE(KeyPressed("shift"));
    Press(key_code::control);
    // The waiting press belongs to the control key and must not answer for the letter c.
    EXPECT_FALSE(KeyPressed("c"));
    EXPECT_TRUE(KeyPressed("ctrl"));
    // Both names lead to the same key and share one count, which the "ctrl" call has just used up.
    EXPECT_FALSE(KeyPressed("control"));
    EXPECT_FALSE(KeyPressed("no such key"));
}

TEST_F(InputQueryTest, HeldKeysCountOnce) {
    platform.post_key(window->window, PressedKey(key_code::space, 0, false, 57));
    // The five repeats add no presses, so a single call uses up everything.
    for (int i = 0; i < 5; ++i) platform.post_key(window->window, PressedKey(key_code::space, 0, true, 57));
    EXPECT_TRUE(KeyPressed("space"));
    EXPECT_FALSE(KeyPressed("SPACE"));
}

TEST_F(InputQueryTest, InTheBackgroundNothingIsReportedOrConsumed) {
    Press(key_code::r);
    // Delivers the press while the window is still in front, so that it is already counted when
    // the foreground changes.
    PumpMessages();
    platform.foreground = static_cast<native_window>(9999);
    // A button really is down, so the false below comes from the foreground rule and not from an
    // idle mouse.
    platform.buttons_down = pointer_button_left;
    EXPECT_FALSE(KeyPressed("R"));
    // The refused query left the press in place, which is why the same question succeeds once the
    // window is in front again.
    EXPECT_EQ(window->key_presses[static_cast<std::size_t>(key_code::r)], 1);
    EXPECT_EQ(MouseX(), -1);
    EXPECT_EQ(MouseY(), -1);
    EXPECT_FALSE(MouseDown("left"));
    EXPECT_FALSE(AnyWindowForeground());
    platform.foreground = window->window;
    EXPECT_TRUE(KeyPressed("R"));
}

TEST_F(InputQueryTest, KeyPressedNeedsTheFocus) {
    Press(key_code::r);
    PumpMessages();
    // The window stays in the foreground, so the missing focus alone must block the query, and
    // again without using up the press.
    window->focused = false;
    EXPECT_FALSE(KeyPressed("R"));
    EXPECT_EQ(window->key_presses[static_cast<std::size_t>(key_code::r)], 1);
}

TEST_F(InputQueryTest, MousePositionIsInClientCoordinatesEvenOutsideTheWindow) {
    // The window's origin is subtracted from the screen position: 130 - 100 gives 30, and 45 - 50
    // gives -5, just above the client area.
    platform.client_origin = {100, 50};
    platform.cursor = {130, 45};
    EXPECT_EQ(MouseX(), 30);
    EXPECT_EQ(MouseY(), -5);
    platform.cursor_known = false;
    EXPECT_EQ(MouseX(), -1);
}

TEST_F(InputQueryTest, MouseDownAsksForTheNamedButton) {
    platform.buttons_down = pointer_button_right;
    EXPECT_TRUE(MouseDown("RIGHT"));
    EXPECT_FALSE(MouseDown("left"));
    EXPECT_FALSE(MouseDown("nothing"));
    platform.buttons_down = pointer_button_middle;
    EXPECT_TRUE(MouseDown("m"));
}

TEST_F(InputQueryTest, AClosedWindowIsNeverForeground) {
    // The platform still reports this window as the foreground one, so the record's open flag
    // alone has to turn the answers to false.
    window->open = false;
    EXPECT_FALSE(AnyWindowForeground());
    EXPECT_FALSE(MouseDown("left"));
}

}  // namespace
}  // namespace nevrane
