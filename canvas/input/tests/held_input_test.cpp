// Keys and modifiers held now, and the pointer's position and buttons read together: fed by the
// neutral key calls a backend makes, answered under the foreground and focus rules of every
// polled read.
#include "canvas/tests/one_window_test.h"
#include "nevrane/runtime/runtime_error.h"

namespace nevrane {
namespace {

class HeldInputTest : public OneWindowTest<fake_platform> {
protected:
    std::uint32_t modifiers_held = 0;

    void SetUp() override {
        OneWindowTest::SetUp();
        OnWindowFocus(handle, true);
        platform.foreground = handle;
    }
    // A key event as a backend reports it: with the modifiers held beside the key.
    void Key(key_code key, bool down, bool repeat = false) {
        const std::uint32_t bit = key == key_code::shift     ? modifier_shift
                                  : key == key_code::control ? modifier_control
                                  : key == key_code::alt     ? modifier_alt
                                                             : 0;
        const std::uint32_t others = modifiers_held & ~bit;
        OnKey(handle, down ? PressedKey(key, others, repeat) : ReleasedKey(key, others));
        modifiers_held = down ? (modifiers_held | bit) : others;
    }
};

TEST_F(HeldInputTest, AKeyIsHeldFromItsDownToItsUp) {
    EXPECT_FALSE(KeyDown("a"));
    Key(key_code::a, true);
    EXPECT_TRUE(KeyDown("A"));
    Key(key_code::a, true, true);  // a repeat keeps it held
    EXPECT_TRUE(KeyDown("a"));
    EXPECT_FALSE(KeyDown("b"));
    Key(key_code::a, false);
    EXPECT_FALSE(KeyDown("a"));
    // Names beyond the old list, aliases, and names of no key.
    Key(key_code::keypad_add, true);
    Key(key_code::control, true);
    EXPECT_TRUE(KeyDown("kpadd"));
    EXPECT_TRUE(KeyDown("ctrl"));
    EXPECT_FALSE(KeyDown("hyper"));
    EXPECT_FALSE(KeyDown(""));
}

TEST_F(HeldInputTest, ModifiersHeldSumsShiftControlAndAlt) {
    EXPECT_EQ(ModifiersHeld(), 0u);
    Key(key_code::shift, true);
    EXPECT_EQ(ModifiersHeld(), modifier_shift);
    Key(key_code::alt, true);
    Key(key_code::control, true);
    EXPECT_EQ(ModifiersHeld(), modifier_shift | modifier_control | modifier_alt);
    EXPECT_EQ(ModifiersHeld(), 7u);
    Key(key_code::super, true);  // not a modifier of the sum
    Key(key_code::shift, false);
    EXPECT_EQ(ModifiersHeld(), modifier_control | modifier_alt);
}

TEST_F(HeldInputTest, WithoutTheKeyboardNothingIsHeld) {
    Key(key_code::shift, true);
    Key(key_code::q, true);
    platform.foreground = static_cast<native_window>(9999);
    EXPECT_FALSE(KeyDown("q"));
    EXPECT_EQ(ModifiersHeld(), 0u);
    platform.foreground = handle;
    EXPECT_TRUE(KeyDown("q"));
    // Keys released while the window had no focus never report their up: losing the focus
    // forgets every held key.
    OnWindowFocus(handle, false);
    EXPECT_FALSE(KeyDown("q"));
    OnWindowFocus(handle, true);
    EXPECT_FALSE(KeyDown("q"));
    EXPECT_EQ(ModifiersHeld(), 0u);
}

TEST_F(HeldInputTest, KeyPressedCountsTheNewNamesButNotKeysWithoutOne) {
    Key(key_code::control, true);
    Key(key_code::control, false);
    Key(key_code::backspace, true);
    Key(key_code::backspace, false);
    Key(key_code::none, true);
    Key(key_code::none, false);
    EXPECT_TRUE(KeyPressed("CTRL"));
    EXPECT_FALSE(KeyPressed("control"));
    EXPECT_TRUE(KeyPressed("backspace"));
    EXPECT_FALSE(KeyPressed("code:100"));
    EXPECT_FALSE(KeyPressed("none"));
}

TEST_F(HeldInputTest, PointerStateIsTheClientPositionAndTheButtonsOfOneRead) {
    platform.client_origin = {100, 50};
    platform.cursor = {130, 45};
    platform.buttons_down = pointer_button_left | pointer_button_middle;
    pointer_state state = PointerState();
    EXPECT_TRUE(state.known);
    EXPECT_EQ(state.x, 30);
    EXPECT_EQ(state.y, -5);  // outside the client area the position goes on past its edge
    EXPECT_EQ(state.buttons, pointer_button_left | pointer_button_middle);

    platform.cursor_known = false;
    state = PointerState();
    EXPECT_FALSE(state.known);
    EXPECT_EQ(state.x, -1);
    EXPECT_EQ(state.y, -1);
    EXPECT_EQ(state.buttons, 0u);

    platform.cursor_known = true;
    platform.foreground = static_cast<native_window>(9999);
    EXPECT_FALSE(PointerState().known);
}

TEST_F(HeldInputTest, PointerStateWithoutAWindowRaisesTheNotOpenError) {
    CloseAllWindows();
    try {
        PointerState();
        FAIL() << "no error";
    } catch (const kelm_runtime_exception& error) {
        EXPECT_STREQ(error.what(), "window.canvas: window/canvas runtime window is not open for PointerState");
    }
    EXPECT_FALSE(KeyDown("a"));
    EXPECT_EQ(ModifiersHeld(), 0u);
}

}  // namespace
}  // namespace nevrane
