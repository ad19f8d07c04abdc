// Keys, characters and input-method composition as the window procedure decodes them.
#include "canvas/platform/win32/tests/win32_message_test_window.h"

#include <imm.h>

#include <string>

namespace nevrane {
namespace {

using Win32KeyTextTest = Win32MessageTest;

// A key message's lparam: repeat count, scan code, extended bit, context (Alt held), previous
// state and transition.
LPARAM KeyLparam(std::uint32_t scan, bool extended = false, bool previously_down = false, bool released = false,
                 std::uint32_t repeat_count = 1, bool alt = false) {
    std::uint32_t value = repeat_count | (scan << 16);
    if (extended) value |= 1u << 24;
    if (alt) value |= 1u << 29;
    if (previously_down) value |= 1u << 30;
    if (released) value |= 1u << 31;
    return static_cast<LPARAM>(value);
}

TEST_F(Win32KeyTextTest, KeyMessagesGiveTheKeyCodeScancodeAndRepeat) {
    struct key_case {
        const char* name;
        UINT id;
        WPARAM virtual_key;
        LPARAM lparam;
        key_code key;
        std::uint32_t scancode;
        bool down;
        bool repeat;
    };
    const key_case cases[] = {
        {"fresh press", WM_KEYDOWN, 'R', KeyLparam(0x13), key_code::r, 0x13, true, false},
        {"auto-repeat", WM_KEYDOWN, 'R', KeyLparam(0x13, false, true), key_code::r, 0x13, true, true},
        {"repeat count 2", WM_KEYDOWN, 'R', KeyLparam(0x13, false, false, false, 2), key_code::r, 0x13, true, true},
        {"release", WM_KEYUP, 'R', KeyLparam(0x13, false, true, true), key_code::r, 0x13, false, false},
        {"right alt", WM_SYSKEYDOWN, VK_MENU, KeyLparam(0x38, true, false, false, 1, true), key_code::alt, 0xE038, true,
         false},
        {"alt released", WM_SYSKEYUP, VK_MENU, KeyLparam(0x38, false, true, true), key_code::alt, 0x38, false, false},
        {"keypad enter", WM_KEYDOWN, VK_RETURN, KeyLparam(0x1C, true), key_code::enter, 0xE01C, true, false},
        {"digit", WM_KEYDOWN, '7', KeyLparam(0x08), key_code::digit_7, 0x08, true, false},
        {"keypad digit", WM_KEYDOWN, VK_NUMPAD7, KeyLparam(0x47), key_code::keypad_7, 0x47, true, false},
        {"last function key", WM_KEYDOWN, VK_F24, KeyLparam(0x76), key_code::f24, 0x76, true, false},
        {"delete", WM_KEYDOWN, VK_DELETE, KeyLparam(0x53, true), key_code::delete_key, 0xE053, true, false},
        {"semicolon", WM_KEYDOWN, VK_OEM_1, KeyLparam(0x27), key_code::semicolon, 0x27, true, false},
        {"left windows key", WM_KEYDOWN, VK_LWIN, KeyLparam(0x5B, true), key_code::super, 0xE05B, true, false},
        {"input method key", WM_KEYDOWN, VK_PROCESSKEY, KeyLparam(0x1E), key_code::none, 0x1E, true, false},
    };
    for (const key_case& c : cases) {
        Recorded() = {};
        EXPECT_EQ(Send(c.id, c.virtual_key, c.lparam), 0) << c.name;
        ASSERT_EQ(Recorded().keys.size(), 1u) << c.name;
        const key_input& key = Recorded().keys[0];
        EXPECT_EQ(key.key, c.key) << c.name;
        EXPECT_EQ(key.scancode, c.scancode) << c.name;
        EXPECT_EQ(key.down, c.down) << c.name;
        EXPECT_EQ(key.repeat, c.repeat) << c.name;
    }
}

TEST_F(Win32KeyTextTest, SystemKeysAreConsumedSoAltF4DoesNothing) {
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_F4, KeyLparam(0x3E, false, false, false, 1, true)), 0);
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(Recorded().starting_with("close").empty());
    EXPECT_EQ(Recorded().keys.at(0).key, key_code::f4);
}

TEST_F(Win32KeyTextTest, ModifiersComeFromTheKeyboardStateWithoutTheKeyItself) {
    BYTE saved[256] = {};
    ASSERT_TRUE(GetKeyboardState(saved));
    BYTE state[256] = {};
    state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    ASSERT_TRUE(SetKeyboardState(state));
    Send(WM_KEYDOWN, 'A', KeyLparam(0x1E));
    Send(WM_KEYDOWN, VK_SHIFT, KeyLparam(0x2A, false, true));
    Send(WM_KEYUP, VK_CONTROL, KeyLparam(0x1D, false, true, true));
    SetKeyboardState(saved);
    ASSERT_EQ(Recorded().keys.size(), 3u);
    EXPECT_EQ(Recorded().keys[0].modifiers, modifier_shift | modifier_control);
    EXPECT_EQ(Recorded().keys[1].modifiers, modifier_control) << "shift itself is left out";
    EXPECT_EQ(Recorded().keys[2].modifiers, modifier_shift) << "control itself is left out";
}

TEST_F(Win32KeyTextTest, CharactersJoinSurrogatePairsAndDropLoneHalves) {
    const struct {
        UINT id;
        WPARAM unit;
    } sent[] = {
        // clang-format off
        {WM_CHAR, 'a'},
        {WM_CHAR, 0x00E9},
        {WM_IME_CHAR, 0xD83D},  // an emoji as a pair, over two kinds of character message
        {WM_CHAR, 0xDE00},
        {WM_CHAR, 0xDC00},      // a lone low half
        {WM_CHAR, 0xD800},      // a high half followed by an ordinary unit: the unit stays
        {WM_CHAR, 'b'},
        {WM_CHAR, 0xDC00},
        {WM_CHAR, 0xD800},      // the Unicode character message forgets a waiting half
        {WM_UNICHAR, 'c'},
        {WM_CHAR, 0xDC00},
        {WM_UNICHAR, 0x1F600},
        {WM_UNICHAR, 0xD800},   // neither surrogates nor values past the last code point
        {WM_UNICHAR, 0x110000},
        // clang-format on
    };
    for (const auto& message : sent) EXPECT_EQ(Send(message.id, message.unit), 0);
    const std::vector<std::string> expected = {"text 97", "text 233", "text 128512",
                                               "text 98", "text 99",  "text 128512"};
    EXPECT_EQ(Recorded().calls, expected);
}

TEST_F(Win32KeyTextTest, TheUnicodeCharacterProbeIsAnsweredTrue) {
    EXPECT_EQ(Send(WM_UNICHAR, UNICODE_NOCHAR), TRUE);
    EXPECT_TRUE(Recorded().calls.empty());
}

TEST_F(Win32KeyTextTest, EachWindowKeepsItsOwnHalfPair) {
    const HWND other = CreateTestWindow();
    ASSERT_NE(other, nullptr);
    Recorded() = {};
    Send(WM_CHAR, 0xD83D);
    SendMessageW(other, WM_CHAR, 0xDE00, 0);  // not the pair of the first window's half
    Send(WM_CHAR, 0xDE00);
    DestroyWindow(other);
    EXPECT_EQ(Recorded().starting_with("text"), std::vector<std::string>{"text 128512"});
}

TEST_F(Win32KeyTextTest, CompositionThroughTheInputMethodManager) {
    MakeForeground();
    HIMC context = ImmGetContext(window);
    ASSERT_NE(context, nullptr);
    ImmSetOpenStatus(context, TRUE);
    Recorded() = {};
    ASSERT_TRUE(ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(L"k\u00E1"), 4, nullptr, 0));
    EXPECT_TRUE(PumpUntil([] { return !Recorded().starting_with("composition changed").empty(); }));
    // The caret stands after the text: three bytes of UTF-8.
    EXPECT_EQ(Recorded().starting_with("composition"),
              (std::vector<std::string>{"composition started", "composition changed k\xC3\xA1 3"}));
    Recorded() = {};
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    EXPECT_TRUE(PumpUntil([] { return !Recorded().starting_with("composition ended").empty(); }));
    PumpUntil([] { return false; }, 50);
    // The system may empty the composition first; the result then commits and ends it.
    std::vector<std::string> completion = Recorded().starting_with("composition");
    ASSERT_GE(completion.size(), 2u);
    completion.erase(completion.begin(), completion.end() - 2);
    EXPECT_EQ(completion, (std::vector<std::string>{"composition committed k\xC3\xA1", "composition ended"}));
    // The result was taken whole: the system does not type it again as characters.
    EXPECT_TRUE(Recorded().starting_with("text").empty());

    // The context keeps the result: announcing both strings commits it again, and announcing
    // neither is the default procedure's business.
    Recorded() = {};
    EXPECT_EQ(Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR | GCS_COMPSTR), 0);
    Send(WM_IME_COMPOSITION, 0, 0);
    ImmReleaseContext(window, context);
    EXPECT_EQ(Recorded().calls, std::vector<std::string>{"composition committed k\xC3\xA1"});
}

}  // namespace
}  // namespace nevrane
