// Messages with fixed results or left to the default processing, and the pointer and text
// records the procedure keeps, through the platform double.
#include "canvas/tests/chrome_fake_platform.h"
#include "canvas/input/typed_text.h"

namespace nevrane {
namespace {

class WindowMessagesTest : public ChromeWindowTest {
protected:
    // Counts the entries the platform double logs for the default processing, so a test can tell a
    // swallowed message from one that was passed on even when both return the same number.
    int Defaults() const { return platform.count("default "); }
};

TEST_F(WindowMessagesTest, MessagesWithFixedResultsNeverReachTheDefaultProcessing) {
    // Each pair holds a message and the result WindowProcedure must give for it, whether or not
    // the handle has a record.
    const std::pair<message_id, message_result> cases[] = {
        {message::query_end_session, 1}, {message::end_session, 0},        {message::activate_application, 0},
        {message::power_broadcast, 1},   {message::session_change, 0},     {message::erase_background, 1},
        {message::render_format, 0},     {message::render_all_formats, 0}, {message::destroy_clipboard, 0},
        {message::start_composition, 0}, {message::end_composition, 0},    {message::mouse_wheel, 0},
        {message::capture_changed, 0},
    };
    for (const auto& [id, result] : cases) {
        EXPECT_EQ(Send(id, 1, 1), result) << "message " << id;
        // Handle 4242 has no record. Most of these get their answer in HandleAnyWindowMessage, but
        // the wheel and the capture change run through the default processing and have its result
        // replaced by 0, so the expected value holds for them too.
        EXPECT_EQ(WindowProcedure(static_cast<native_window>(4242), id, 1, 1), result) << "no record, message " << id;
    }
    // The wheel and the capture change of an unknown window still get the default processing.
    EXPECT_EQ(Defaults(), 2);
    // The two end-session messages are recorded and answered, but they must not close the window
    // the way a close message does.
    EXPECT_TRUE(window->open);
}

TEST_F(WindowMessagesTest, MessagesLeftToTheDefaultProcessing) {
    // A composition message that announces no string is the default processing's too.
    for (const message_id id :
         {message::get_object, message::raw_input, message::composition, message::paint, message::right_button_down,
          message::right_button_up, message::middle_button_down, message::cancel_mode}) {
        // The messages get here by different ways: get_object is handed over before any handler
        // runs, the right button is recorded first and then passed on, and paint has no case at
        // all. The double's fixed result shows that the default's own answer comes back unchanged.
        EXPECT_EQ(Send(id), chrome_fake_platform::kDefaultResult) << "message " << id;
    }
}

TEST_F(WindowMessagesTest, UnicodeCharacterProbeAnswersOneAndAppendsNothing) {
    // 0xFFFF is the probe value. It is answered before the record is looked at, so a window with a
    // record and one without both say 1.
    EXPECT_EQ(Send(message::unicode_character, 0xFFFF), 1);
    EXPECT_EQ(WindowProcedure(static_cast<native_window>(4242), message::unicode_character, 0xFFFF, 0), 1);
    EXPECT_TRUE(window->text.typed.empty());
    // A real code point is answered with 0, not 1, and U+1F600 lands in the text as four UTF-8
    // bytes.
    EXPECT_EQ(Send(message::unicode_character, 0x1F600), 0);
    EXPECT_EQ(window->text.typed, "\xF0\x9F\x98\x80");
}

TEST_F(WindowMessagesTest, TypedCharactersBecomeUtf8) {
    Send(message::character, 'a');
    Send(message::character, 0x00E9);               // e with acute accent
    Send(message::input_method_character, 0xD83D);  // an emoji as a surrogate pair
    // The two units join to one code point: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Nothing is
    // appended until the second one has come.
    Send(message::input_method_character, 0xDE00);
    Send(message::character, 0xDC00);  // a lone low surrogate
    // Backspace, enter, escape and the other control codes reach the window as characters too, but
    // must not end up in the text.
    for (const message_wparam control : {0x08, 0x0D, 0x1B, 0x1F, 0x7F}) Send(message::character, control);
    EXPECT_EQ(window->text.typed, "a\xC3\xA9\xF0\x9F\x98\x80");
    // The revision moves once for each appended code point: a, the accented e and the emoji make
    // 3. The lone surrogate and the five control codes leave it alone.
    EXPECT_EQ(window->text.typed_revision, 3u);

    // A high surrogate followed by an ordinary unit is dropped, and the unit kept.
    Send(message::character, 0xD800);
    Send(message::character, 'b');
    // The 0xD800 was forgotten when b arrived, so this low surrogate has no partner and is
    // dropped.
    Send(message::character, 0xDC00);
    EXPECT_EQ(window->text.typed,
              "a\xC3\xA9\xF0\x9F\x98\x80"
              "b");
    // A Unicode character message forgets a pending high surrogate.
    Send(message::character, 0xD800);
    Send(message::unicode_character, 'c');
    Send(message::character, 0xDC00);
    // Had the 0xD800 stayed pending, 0xDC00 would have completed U+10000 and the text would no
    // longer end in c.
    EXPECT_EQ(window->text.typed.back(), 'c');
    // Surrogates and values past the last code point are no characters.
    for (const message_wparam invalid : {0xD800, 0xDFFF, 0x110000}) Send(message::unicode_character, invalid);
    // Three from before, plus b and c. The refused values add nothing.
    EXPECT_EQ(window->text.typed_revision, 5u);
}

TEST_F(WindowMessagesTest, TypedTextStopsAt512Bytes) {
    // Filled directly and not through AppendTypedCodePoint, so the revision still stands at 0 and
    // the 1 expected below belongs to y alone.
    window->text.typed.assign(511, 'x');
    // U+00E9 takes two bytes and 511 + 2 is past 512, so the whole code point is refused; half of
    // it would leave broken UTF-8. The one-byte y still fits afterwards.
    AppendTypedCodePoint(*window, 0xE9);
    EXPECT_EQ(window->text.typed.size(), 511u);
    AppendTypedCodePoint(*window, 'y');
    EXPECT_EQ(window->text.typed.size(), 512u);
    EXPECT_EQ(window->text.typed.back(), 'y');
    AppendTypedCodePoint(*window, 'z');
    EXPECT_EQ(window->text.typed.size(), 512u);
    EXPECT_EQ(window->text.typed_revision, 1u);
}

TEST_F(WindowMessagesTest, CompositionStartsAndEndsEmptyAndEndsWithTheFocus) {
    window->text.composition = "old";
    Send(message::start_composition);
    EXPECT_TRUE(window->text.composing);
    EXPECT_TRUE(window->text.composition.empty());
    EXPECT_EQ(window->text.composition_revision, 1u);
    window->text.composition = "ka";
    // Losing the focus while composing runs EndComposition, which empties the string and moves the
    // revision from 1 to 2.
    Send(message::kill_focus);
    EXPECT_FALSE(window->text.composing);
    EXPECT_TRUE(window->text.composition.empty());
    EXPECT_EQ(window->text.composition_revision, 2u);
    Send(message::kill_focus);  // nothing to end
    EXPECT_EQ(window->text.composition_revision, 2u);
    // Unlike the focus loss, this message ends the composition without asking whether one is
    // running, so the revision moves once more.
    Send(message::end_composition);
    EXPECT_EQ(window->text.composition_revision, 3u);
}

TEST_F(WindowMessagesTest, MouseMessagesFillThePointerRecord) {
    Send(message::left_button_down, mouse_flag_left | mouse_flag_shift, pack_halves(300, 200));
    // A reference, so the checks further down see what each later message writes to the same
    // record.
    const pointer_event_record& p = window->pointer;
    EXPECT_EQ(window->last_event_kind, event_pointer_down);
    EXPECT_EQ(p.id, 1);
    EXPECT_EQ(p.type, pointer_type_mouse);
    EXPECT_EQ(p.buttons, static_cast<std::int64_t>(mouse_flag_left | mouse_flag_shift));
    EXPECT_EQ(p.pressure, 1000);
    EXPECT_EQ(p.in_contact, 1);
    EXPECT_EQ(p.client_x, 300);
    EXPECT_EQ(p.raw_y, 200);
    EXPECT_EQ(window->pointer_down.input_sequence, window->last_input_sequence);
    EXPECT_EQ(window->pointer_down.client_y, 200);
    const std::uint64_t down_sequence = window->pointer_down.input_sequence;

    // Mouse coordinates are signed; a move without the capture is not in contact.
    Send(message::mouse_move, 0, pack_halves(-5, 710));
    EXPECT_EQ(window->last_event_kind, event_pointer_move);
    // -5 is packed as 0xFFFB; read as an unsigned half it would come out as 65531.
    EXPECT_EQ(p.client_x, -5);
    EXPECT_EQ(p.pressure, 0);
    EXPECT_EQ(p.in_contact, 0);
    platform.captured = handle;
    // With the capture on this window, the same kind of move now counts as contact.
    Send(message::mouse_move, mouse_flag_left, pack_halves(10, 10));
    EXPECT_EQ(p.in_contact, 1);
    EXPECT_EQ(window->pointer_down.input_sequence, down_sequence) << "only a down takes the snapshot";

    // The wheel keeps its signed delta and its screen coordinates as they came.
    const message_wparam notch_down = static_cast<message_wparam>(static_cast<std::uint16_t>(-wheel_delta)) << 16;
    // The delta sits in the upper half of wparam: -120 as 16 bits is 0xFF88. The lower half, which
    // carries the button flags, is 0, hence the empty buttons below.
    Send(message::mouse_wheel, notch_down, pack_halves(640, 400));
    EXPECT_EQ(window->last_event_kind, event_wheel);
    EXPECT_EQ(p.wheel, -120);
    EXPECT_EQ(p.buttons, 0);
    EXPECT_EQ(p.client_x, 640);
    EXPECT_EQ(p.raw_x, 640);
}

TEST_F(WindowMessagesTest, CaptureLossAndCancelledModeEndContact) {
    // The double goes on reporting the capture throughout, so contact has to end because of the
    // kind of event and not because the capture is gone.
    platform.captured = handle;
    Send(message::capture_changed);
    EXPECT_EQ(window->last_event_kind, event_capture_lost);
    EXPECT_EQ(window->pointer.capture_lost, 1);
    EXPECT_EQ(window->pointer.in_contact, 0);
    EXPECT_EQ(Send(message::cancel_mode), chrome_fake_platform::kDefaultResult);
    EXPECT_EQ(window->last_event_kind, event_pointer_cancelled);
    EXPECT_EQ(window->pointer.cancelled, 1);
    // The flags describe the latest event: the cancel sets its own and clears the one left by the
    // capture loss.
    EXPECT_EQ(window->pointer.capture_lost, 0);
    EXPECT_EQ(window->pointer.in_contact, 0);
}

TEST_F(WindowMessagesTest, RightButtonIsRecordedAndLeftToTheDefault) {
    // The press is written to the record first and then passed on, so both the double's result and
    // the recorded event are checked.
    EXPECT_EQ(Send(message::right_button_down, mouse_flag_right, pack_halves(7, 8)),
              chrome_fake_platform::kDefaultResult);
    EXPECT_EQ(window->last_event_kind, event_pointer_down);
    EXPECT_EQ(window->pointer_down.client_x, 7);
    EXPECT_EQ(Send(message::right_button_up, 0, pack_halves(7, 8)), chrome_fake_platform::kDefaultResult);
    EXPECT_EQ(window->last_event_kind, event_pointer_up);
    EXPECT_EQ(window->pointer.in_contact, 0);
}

TEST_F(WindowMessagesTest, InputForAnUnknownWindowIsDroppedWithoutDefaultProcessing) {
    const auto stranger = static_cast<native_window>(4242);
    for (const message_id id : {message::character, message::input_method_character, message::unicode_character,
                                message::key_up, message::system_key_down, message::destroy}) {
        EXPECT_EQ(WindowProcedure(stranger, id, 'a', 1), 0) << "message " << id;
    }
    // Each of these is answered with 0 inside HandleAnyWindowMessage when there is no record, so
    // the platform is not called.
    EXPECT_EQ(Defaults(), 0);
    // Mouse buttons of an unknown window are the default processing's.
    EXPECT_EQ(WindowProcedure(stranger, message::left_button_down, 0, 0), chrome_fake_platform::kDefaultResult);
    // The a sent to the stranger must not leak into the text of the window that does have a
    // record.
    EXPECT_TRUE(window->text.typed.empty());
}

}  // namespace
}  // namespace nevrane
