// The window procedure's handling of size, move, focus, close, destroy and key messages.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/tests/fake_platform.h"
#include "canvas/tests/one_window_test.h"
#include "canvas/chrome/window_procedure.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

class WindowProcedureTest : public OneWindowTest<fake_platform> {
protected:
    void SetUp() override {
        OneWindowTest::SetUp();
        // Creating the window already logs platform calls; clearing them lets a test count what
        // its own messages cause.
        platform.log.clear();
    }
};

TEST_F(WindowProcedureTest, SizeKeepsTheClientAreaAtLeastOnePixelAndRepaints) {
    // Taken before the message, to show that a size change stamps the record with a later sequence
    // number.
    const std::uint64_t stamp = window->last_change_sequence;
    EXPECT_EQ(Send(message::size, size_restored, pack_halves(640, 480)), 0);
    EXPECT_EQ(window->client_width, 640);
    EXPECT_EQ(window->client_height, 480);
    EXPECT_FALSE(window->minimized);
    EXPECT_GT(window->last_change_sequence, stamp);
    EXPECT_EQ(platform.count("swap_buffers"), 2);  // the blank repaint

    // A minimized window reports 0 by 0, which the record keeps as 1 by 1.
    Send(message::size, size_minimized, 0);
    EXPECT_EQ(window->client_width, 1);
    EXPECT_EQ(window->client_height, 1);
    EXPECT_TRUE(window->minimized);

    // As a signed half 65535 would turn into -1, a width no window can have.
    Send(message::size, size_maximized, pack_halves(65535, 2048));  // halves are unsigned
    EXPECT_EQ(window->client_width, 65535);
    EXPECT_EQ(window->client_height, 2048);
}

TEST_F(WindowProcedureTest, MoveStoresTheSignedClientPosition) {
    // A window can lie left of or above the screen's origin, so here the halves are signed: -8
    // travels as 0xFFF8 and must come back as -8.
    Send(message::move, 0, pack_halves(-8, 300));
    EXPECT_EQ(window->window_x, -8);
    EXPECT_EQ(window->window_y, 300);
}

TEST_F(WindowProcedureTest, LosingFocusForgetsPendingKeyPresses) {
    Send(message::set_focus);
    EXPECT_TRUE(window->focused);
    // Two presses that nobody has read yet; they must be gone once the focus is lost.
    window->key_presses[32] = 2;
    Send(message::kill_focus);
    EXPECT_FALSE(window->focused);
    EXPECT_EQ(window->key_presses[32], 0);
}

TEST_F(WindowProcedureTest, CloseHidesTheWindowWithoutDestroyingIt) {
    window->key_presses[27] = 1;
    EXPECT_EQ(Send(message::close), 0);
    EXPECT_TRUE(window->close_requested);
    EXPECT_FALSE(window->open);
    EXPECT_FALSE(window->visible);
    EXPECT_EQ(window->key_presses[27], 0);
    EXPECT_TRUE(platform.logged("show_window " + std::to_string(static_cast<std::uintptr_t>(window->window)) + " 1"));
    EXPECT_EQ(platform.count("destroy_window"), 0);
    // The handle stays in the record after a close, so the program can still destroy the window;
    // the last check shows that it is told to stop.
    EXPECT_NE(window->window, native_window::none);
    EXPECT_FALSE(CurrentWindowStillOpen());
}

TEST_F(WindowProcedureTest, DestroyForgetsTheNativeWindow) {
    // Set by hand, so that the check below proves the destroy cleared it.
    window->focused = true;
    EXPECT_EQ(Send(message::destroy), 0);
    EXPECT_FALSE(window->open);
    EXPECT_FALSE(window->focused);
    EXPECT_EQ(window->window, native_window::none);
}

TEST_F(WindowProcedureTest, ShowWindowTracksVisibility) {
    Send(message::show_window, 0);
    EXPECT_FALSE(window->visible);
    Send(message::show_window, 1);
    EXPECT_TRUE(window->visible);
}

TEST_F(WindowProcedureTest, FreshKeyDownsAreCountedAndRepeatsAreNot) {
    // With scan code 19 and a repeat count of 1 this is 0x00130001. The repeat adds bit 30, the
    // key's previous state, and becomes 0x40130001.
    const message_lparam fresh = key_message_lparam(19, false, false);
    const message_lparam repeat = key_message_lparam(19, true, false);
    Send(message::key_down, 'R', fresh);
    for (int i = 0; i < 10; ++i) Send(message::key_down, 'R', repeat);
    Send(message::key_up, 'R', key_message_lparam(19, true, true));
    // Ten repeats and the release leave the count at the single fresh press.
    EXPECT_EQ(window->key_presses['R'], 1);
    EXPECT_EQ(window->last_event_kind, event_key_up);
    // System key messages feed the same counter as ordinary ones, so this fresh press makes it 2.
    Send(message::system_key_down, 'R', fresh);
    EXPECT_EQ(window->key_presses['R'], 2);
    EXPECT_EQ(window->last_event_kind, event_key_down);
    // A repeat count above one is a repeat too.
    Send(message::key_down, 'R', fresh + 1);
    EXPECT_EQ(window->key_presses['R'], 2);
    EXPECT_EQ(window->event_repeat, 1u);
    EXPECT_EQ(window->event_payload_first, static_cast<std::uint64_t>('R'));
    EXPECT_EQ(window->event_payload_second, static_cast<std::uint64_t>('R'));
}

TEST_F(WindowProcedureTest, KeyCountersSaturateAt255) {
    window->key_presses['A'] = 254;
    // The first press takes the counter from 254 to 255 and the other two leave it there; wrapping
    // round to 0 would look like no press at all.
    for (int i = 0; i < 3; ++i) Send(message::key_down, 'A', key_message_lparam(30, false, false));
    EXPECT_EQ(window->key_presses['A'], 255);
    Send(message::key_down, 300, key_message_lparam(30, false, false));  // beyond the table: not counted
    // The key has no counter but is still recorded as an event.
    EXPECT_EQ(window->last_event_kind, event_key_down);
}

TEST_F(WindowProcedureTest, ModifierKeysSetAndClearTheirBits) {
    // Shift, alt and control all use this one scan code here, so the key code in wparam must be
    // what picks the modifier bit.
    const message_lparam down = key_message_lparam(42, false, false);
    const message_lparam up = key_message_lparam(42, true, true);
    Send(message::key_down, 16, down);
    Send(message::system_key_down, 18, down);
    EXPECT_EQ(window->modifiers, modifier_shift | modifier_alt);
    EXPECT_EQ(window->event_modifiers, modifier_shift | modifier_alt);
    Send(message::key_up, 16, up);
    Send(message::key_down, 17, down);
    // Shift was released, while alt is still held from the earlier system key message.
    EXPECT_EQ(window->modifiers, modifier_control | modifier_alt);
}

TEST_F(WindowProcedureTest, OtherMessagesAndUnknownWindowsGetTheDefaultHandling) {
    const std::string number = std::to_string(static_cast<std::uintptr_t>(handle));
    Send(message::paint);
    // A log entry holds the handle and the message number: paint is 0x000F, so 15, and the size
    // message further down is 5.
    EXPECT_TRUE(platform.logged("default " + number + " 15"));
    EXPECT_EQ(Send(message::erase_background), 1);
    const auto stranger = static_cast<native_window>(4242);
    EXPECT_EQ(WindowProcedure(stranger, message::key_down, 'A', 1), 0);
    EXPECT_EQ(WindowProcedure(stranger, message::destroy, 0, 0), 0);
    WindowProcedure(stranger, message::size, 0, pack_halves(5, 5));
    EXPECT_TRUE(platform.logged("default 4242 5"));
    // The size sent to the stranger went to the default processing and left this window's width as
    // it was.
    EXPECT_EQ(window->client_width, 1000);
}

}  // namespace
}  // namespace nevrane
