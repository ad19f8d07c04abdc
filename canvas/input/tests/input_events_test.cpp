// Pointer, touch, pen, wheel, text, composition and drop input: what the neutral event functions
// keep in the window record, and what programs read of it.
#include "canvas/input/dropped_files.h"
#include "canvas/input/typed_text.h"
#include "canvas/tests/chrome_fake_platform.h"
#include "canvas/tests/one_window_test.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace nevrane {
namespace {

// The double with the input-method windows' placements.
class input_fake_platform : public chrome_fake_platform {
public:
    // One pair per call in call order: the composition position first, the candidate position
    // second.
    std::vector<std::pair<screen_point, screen_point>> placements;

    void place_input_method_windows(native_window, screen_point composition, screen_point candidate) override {
        placements.emplace_back(composition, candidate);
    }
};

using InputEventsTest = OneWindowTest<input_fake_platform>;

// Builds a contact that came in a touch report. The touch_report flag is what makes touch_count go
// up; a plain touch sample without it fills the record but is not counted.
pointer_input Touch(pointer_input_action action, std::int64_t id, std::int32_t client_x, std::int32_t client_y,
                    std::int32_t raw_x, std::int32_t raw_y) {
    pointer_input input = ContactSample(pointer_source::touch, action, id, client_x, client_y, raw_x, raw_y);
    input.touch_report = true;
    return input;
}

TEST_F(InputEventsTest, MouseSamplesFillThePointerRecordAndOnlyADownTakesTheSnapshot) {
    // In the plain client area, where the chrome takes nothing.
    EXPECT_FALSE(OnPointer(handle, ButtonDown(pointer_button_left, 300, 200, modifier_shift)));
    // A reference into the window record, so every later check through p sees the newest event
    // without reading it again.
    const pointer_event_record& p = window->pointer;
    EXPECT_EQ(window->last_event_kind, event_pointer_down);
    EXPECT_EQ(p.id, 1);
    EXPECT_EQ(p.type, pointer_type_mouse);
    // The record has its own bits for buttons, and they include the held shift key, unlike the
    // pointer_button values passed in.
    EXPECT_EQ(p.buttons, static_cast<std::int64_t>(record_mouse_left | record_mouse_shift));
    EXPECT_EQ(p.pressure, 1000);
    EXPECT_EQ(p.in_contact, 1);
    EXPECT_EQ(p.client_x, 300);
    // For the mouse the raw position repeats the client one; only contact samples are given two
    // different positions in these tests.
    EXPECT_EQ(p.raw_y, 200);
    // The snapshot carries the sequence number of the event it was taken from, which ties it to
    // that event.
    EXPECT_EQ(window->pointer_down.input_sequence, window->last_input_sequence);
    EXPECT_EQ(window->pointer_down.client_y, 200);
    const std::uint64_t down_sequence = window->pointer_down.input_sequence;

    // A move without the capture is not in contact.
    OnPointer(handle, MouseMove(-5, 710));
    EXPECT_EQ(window->last_event_kind, event_pointer_move);
    EXPECT_EQ(p.client_x, -5);
    EXPECT_EQ(p.pressure, 0);
    EXPECT_EQ(p.in_contact, 0);
    // The capture, not the button mask, decides contact for a mouse move: the move before had none
    // and gave 0, the next one gives 1.
    platform.captured = handle;
    OnPointer(handle, MouseMove(10, 10, pointer_button_left));
    EXPECT_EQ(p.in_contact, 1);
    EXPECT_EQ(window->pointer_down.input_sequence, down_sequence) << "only a down takes the snapshot";

    // The wheel keeps its delta and the screen position as they came.
    OnWheel(handle, wheel_input{0, -120, 640, 400, 0});
    EXPECT_EQ(window->last_event_kind, event_wheel);
    EXPECT_EQ(p.wheel, -120);
    EXPECT_EQ(p.buttons, 0);
    // The wheel's 640, 400 is a screen position, stored unconverted in both the client and the raw
    // fields.
    EXPECT_EQ(p.client_x, 640);
    EXPECT_EQ(p.raw_x, 640);
    EXPECT_EQ(p.in_contact, 1) << "the window holds the capture";
}

TEST_F(InputEventsTest, CaptureLossAndCancelEndContact) {
    // Holding the capture makes the zeros below meaningful: contact ends because of the event
    // itself, not because nothing was captured.
    platform.captured = handle;
    EXPECT_FALSE(OnPointer(handle, CaptureLost()));
    EXPECT_EQ(window->last_event_kind, event_capture_lost);
    EXPECT_EQ(window->pointer.capture_lost, 1);
    EXPECT_EQ(window->pointer.in_contact, 0);
    EXPECT_FALSE(OnPointer(handle, MouseSample(pointer_input_action::cancel, 5, 5, 0)));
    EXPECT_EQ(window->last_event_kind, event_pointer_cancelled);
    EXPECT_EQ(window->pointer.cancelled, 1);
    // The two flags describe the latest event only, so the cancel clears the mark that the capture
    // loss set.
    EXPECT_EQ(window->pointer.capture_lost, 0);
    EXPECT_EQ(window->pointer.in_contact, 0);
}

TEST_F(InputEventsTest, TheRightButtonIsRecordedAndNeverTakenByTheChrome) {
    // Over the left border, where the left button would start a resize drag.
    EXPECT_FALSE(OnPointer(handle, ButtonDown(pointer_button_right, 2, 300)));
    EXPECT_EQ(window->last_event_kind, event_pointer_down);
    EXPECT_EQ(window->pointer_down.client_x, 2);
    EXPECT_EQ(window->pointer.buttons, static_cast<std::int64_t>(record_mouse_right));
    EXPECT_FALSE(OnPointer(handle, ButtonUp(pointer_button_right, 2, 300)));
    EXPECT_EQ(window->last_event_kind, event_pointer_up);
    EXPECT_EQ(window->pointer.in_contact, 0);
    // A left press at x 2 would have begun a resize, so this shows the right button went past the
    // chrome untouched.
    EXPECT_FALSE(window->resizing);
}

TEST_F(InputEventsTest, TouchContactsAreCountedAndInContactOnlyWhileGoingDown) {
    OnPointer(handle, Touch(pointer_input_action::down, 7, 412, 250, 512, 300));
    OnPointer(handle, Touch(pointer_input_action::move, 8, 420, 260, 520, 310));
    // This counts touch reports, not fingers: a down of contact 7 and a move of contact 8 make 2,
    // and two more reports for contact 7 make 4 further down.
    EXPECT_EQ(window->touch_count, 2u);
    EXPECT_EQ(window->pointer_kind, event_pointer_move);
    // The snapshot stays with contact 7, which went down, although the move of contact 8 has since
    // replaced the current record.
    const pointer_down_snapshot& down = window->pointer_down;
    EXPECT_EQ(down.id, 7);
    EXPECT_EQ(down.type, pointer_type_touch);
    EXPECT_EQ(down.pressure, 1000);
    EXPECT_EQ(down.raw_x, 512);
    EXPECT_EQ(down.raw_y, 300);
    EXPECT_EQ(down.client_x, 412);
    EXPECT_EQ(down.client_y, 250);
    EXPECT_EQ(down.in_contact, 1);
    // The down was the event just before the latest one, so its sequence number is exactly one
    // lower.
    EXPECT_EQ(down.input_sequence + 1, window->last_input_sequence);
    const pointer_event_record& p = window->pointer;
    EXPECT_EQ(p.id, 8);
    EXPECT_EQ(p.buttons, 0);
    EXPECT_EQ(p.pressure, 0);
    EXPECT_EQ(p.in_contact, 0);

    // A contact is not in contact while it moves, even when the window holds the capture.
    platform.captured = handle;
    // A mouse move would be in contact under this same capture; touch follows a different rule.
    OnPointer(handle, Touch(pointer_input_action::move, 7, 425, 255, 525, 305));
    EXPECT_EQ(p.in_contact, 0);
    OnPointer(handle, Touch(pointer_input_action::up, 7, 430, 270, 530, 320));
    EXPECT_EQ(window->touch_count, 4u);
    EXPECT_EQ(window->pointer_kind, event_pointer_up);
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.client_x, 430);
}

TEST_F(InputEventsTest, PointerSamplesOfEachSourceKeepTheirTypeButtonsAndPressure) {
    pointer_input touch = ContactSample(pointer_source::touch, pointer_input_action::down, 2, 200, 200, 300, 250);
    // The sample brings its record bits ready made, and they must reach the record unchanged.
    touch.record_buttons = 0x1F;
    EXPECT_FALSE(OnPointer(handle, touch));
    EXPECT_EQ(window->pointer_kind, event_pointer_down);
    EXPECT_EQ(window->pointer.type, pointer_type_touch);
    EXPECT_EQ(window->pointer.buttons, 0x1F);
    EXPECT_EQ(window->pointer.pressure, 1000);
    EXPECT_EQ(window->pointer.client_x, 200);
    EXPECT_EQ(window->pointer.raw_y, 250);
    EXPECT_EQ(window->pointer_down.id, 2);
    EXPECT_EQ(window->touch_count, 0u) << "only the contacts of touch reports are counted";

    OnPointer(handle, MouseMove(110, 60));
    EXPECT_EQ(window->pointer_kind, event_pointer_move);
    EXPECT_EQ(window->pointer.type, pointer_type_mouse);
    EXPECT_EQ(window->pointer.pressure, 0);

    // A reported pressure is kept; without one, a down presses fully and anything else not at all.
    struct pen_case {
        pointer_input_action action;
        std::int32_t reported;
        std::int64_t expected;
    };
    // A pressure of -1 means none was reported, while 0 is a real report. So a down with 0 stays
    // 0, but a down with -1 becomes 1000, and an up or move with -1 becomes 0.
    const pen_case cases[] = {
        {pointer_input_action::move, 500, 500},  {pointer_input_action::down, 0, 0},
        {pointer_input_action::move, 1000, 1000}, {pointer_input_action::down, -1, 1000},
        {pointer_input_action::up, -1, 0},       {pointer_input_action::move, -1, 0},
    };
    for (const pen_case& c : cases) {
        pointer_input pen = ContactSample(pointer_source::pen, c.action, 3, 50, 20, 150, 70);
        pen.pressure = c.reported;
        OnPointer(handle, pen);
        EXPECT_EQ(window->pointer.type, pointer_type_pen);
        EXPECT_EQ(window->pointer.pressure, c.expected) << "reported " << c.reported;
    }
}

TEST_F(InputEventsTest, TypedCharactersBecomeUtf8AndControlsAreNoText) {
    // These take one, two and four bytes in UTF-8, so both short and long encodings are covered.
    for (const char32_t c : {U'a', U'\u00E9', U'\U0001F600'}) OnText(handle, c);
    for (const char32_t control : {0x08, 0x0D, 0x1B, 0x1F, 0x7F}) OnText(handle, control);
    // Surrogates and values past the last code point are no characters.
    for (const char32_t invalid : {0xD800, 0xDFFF, 0x110000}) OnText(handle, invalid);
    EXPECT_EQ(window->text.typed, "a\xC3\xA9\xF0\x9F\x98\x80");
    // The revision counts accepted characters, not bytes or calls: three characters were kept, and
    // the rejected ones did not move it.
    EXPECT_EQ(window->text.typed_revision, 3u);
}

TEST_F(InputEventsTest, TypedTextStopsAt512Bytes) {
    // One byte is left. The two-byte character would reach 513 and is refused whole, never cut in
    // half, while the one-byte 'y' after it still fits and makes 512.
    window->text.typed.assign(511, 'x');
    AppendTypedCodePoint(*window, 0xE9);
    EXPECT_EQ(window->text.typed.size(), 511u);
    AppendTypedCodePoint(*window, 'y');
    EXPECT_EQ(window->text.typed.size(), 512u);
    EXPECT_EQ(window->text.typed.back(), 'y');
    AppendTypedCodePoint(*window, 'z');
    EXPECT_EQ(window->text.typed.size(), 512u);
    // Only 'y' advanced the revision; the two refused characters left it alone, and filling the
    // string directly goes around the counter.
    EXPECT_EQ(window->text.typed_revision, 1u);
}

TEST_F(InputEventsTest, CompositionStartsAndEndsEmptyAndEndsWithTheFocus) {
    // Leftover text, planted to show that starting a composition clears it.
    window->text.composition = "old";
    OnCompositionStarted(handle);
    EXPECT_TRUE(window->text.composing);
    EXPECT_TRUE(window->text.composition.empty());
    EXPECT_EQ(window->text.composition_revision, 1u);
    window->text.composition = "ka";
    // Losing the focus ends a running composition just as an explicit end does, and raises the
    // revision once.
    OnWindowFocus(handle, false);
    EXPECT_FALSE(window->text.composing);
    EXPECT_TRUE(window->text.composition.empty());
    EXPECT_EQ(window->text.composition_revision, 2u);
    // With no composition running, a focus loss leaves the revision at 2. The explicit
    // OnCompositionEnded below raises it to 3 even though nothing is running.
    OnWindowFocus(handle, false);  // nothing to end
    EXPECT_EQ(window->text.composition_revision, 2u);
    OnCompositionEnded(handle);
    EXPECT_EQ(window->text.composition_revision, 3u);
}

TEST_F(InputEventsTest, CompositionChangeReplacesTheCompositionTextWithValidUtf8) {
    OnCompositionStarted(handle);
    OnCompositionChanged(handle, "ka\xE3\x81\x8B\xF0\x9F\x98\x80", 2);
    EXPECT_TRUE(window->text.composing);
    EXPECT_EQ(window->text.composition, "ka\xE3\x81\x8B\xF0\x9F\x98\x80");
    // The start made 1 and the change made 2, so a reader can tell that the text changed by
    // comparing revisions.
    EXPECT_EQ(window->text.composition_revision, 2u);
    // Composition text stays provisional: it reaches the typed text only on a commit.
    EXPECT_TRUE(window->text.typed.empty());
    // Bytes that are no UTF-8 become the replacement character.
    OnCompositionChanged(handle, "a\xFF", 1);
    // The byte 0xFF occurs nowhere in valid UTF-8, so it turns into U+FFFD, which is the three
    // bytes EF BF BD.
    EXPECT_EQ(window->text.composition, "a\xEF\xBF\xBD");
}

TEST_F(InputEventsTest, CommittedTextIsTypedAndEndsTheComposition) {
    OnCompositionStarted(handle);
    OnCompositionChanged(handle, "a", 1);
    // Control characters are not typed.
    OnCompositionCommitted(handle,
                           "\xC3\xA1\x07"
                           "b");
    // The literals are split before "b" because b is a hex digit and would otherwise be read as
    // part of the escape.
    EXPECT_EQ(window->text.typed,
              "\xC3\xA1"
              "b");
    // The accented letter and "b" count as one each; the control character 0x07 between them adds
    // neither text nor revision.
    EXPECT_EQ(window->text.typed_revision, 2u);
    EXPECT_FALSE(window->text.composing);
    EXPECT_TRUE(window->text.composition.empty());
    // Start, change and commit each raised it by one.
    EXPECT_EQ(window->text.composition_revision, 3u);
}

TEST_F(InputEventsTest, CompositionTextKeepsAtMost768BytesOfWholeCharacters) {
    // No start came before this change: a change alone begins composing and is limited the same
    // way.
    OnCompositionChanged(handle, std::string(900, 'x'), 0);
    EXPECT_EQ(window->text.composition, std::string(768, 'x'));
    // 767 bytes plus a two-byte character would make 769, so that character is left out whole and
    // the text ends at 767.
    OnCompositionChanged(handle, std::string(767, 'x') + "\xC3\xA9", 0);
    EXPECT_EQ(window->text.composition, std::string(767, 'x'));
    // 256 characters of three bytes each, as an input method's 256 UTF-16 units give them.
    std::string wide;
    // 256 times three bytes is 768, exactly the limit, so nothing may be cut.
    for (int i = 0; i < 256; ++i) wide += "\xE4\xB8\x80";
    OnCompositionChanged(handle, wide, 0);
    EXPECT_EQ(window->text.composition, wide);

    // An empty change empties the composition; an empty commit types nothing and ends it.
    OnCompositionChanged(handle, "", 0);
    EXPECT_TRUE(window->text.composition.empty());
    // An empty text does not mean the composition has ended; only a commit, an end or a focus loss
    // does that.
    EXPECT_TRUE(window->text.composing);
    OnCompositionCommitted(handle, "");
    EXPECT_FALSE(window->text.composing);
    EXPECT_TRUE(window->text.typed.empty());
}

TEST_F(InputEventsTest, InputMethodWindowsFollowTheCaretOnceItIsSet) {
    OnCompositionStarted(handle);
    OnCompositionChanged(handle, "a", 1);
    EXPECT_TRUE(platform.placements.empty()) << "no caret yet";
    SetCaretRect(40, 60, 18);
    ASSERT_EQ(platform.placements.size(), 1u);
    EXPECT_EQ(platform.placements[0].first.x, 40);
    EXPECT_EQ(platform.placements[0].first.y, 60);
    EXPECT_EQ(platform.placements[0].second.x, 40);
    // The candidate window goes below the caret line: y 60 plus the height 18 gives 78, while the
    // composition window stays at the caret's own y.
    EXPECT_EQ(platform.placements[0].second.y, 78);
    OnCompositionStarted(handle);
    OnCompositionChanged(handle, "a", 1);
    // Setting the caret placed the windows once, and the new start and the change placed them once
    // more each.
    EXPECT_EQ(platform.placements.size(), 3u);
    // A negative coordinate or a height of zero unsets the caret, and these calls place nothing
    // themselves.
    for (const auto& [x, y, height] : {std::tuple{-1, 5, 10}, std::tuple{5, -1, 10}, std::tuple{5, 5, 0}}) {
        SetCaretRect(x, y, height);
    }
    OnCompositionChanged(handle, "a", 1);
    EXPECT_EQ(platform.placements.size(), 3u) << "an unset caret places nothing";
}

TEST_F(InputEventsTest, DropOfOneFileRecordsItsPath) {
    EXPECT_TRUE(OnFilesDropped(handle, {"/tmp/caf\xC3\xA9 \xF0\x9F\x98\x80.txt"}));
    EXPECT_EQ(window->dropped_file, "/tmp/caf\xC3\xA9 \xF0\x9F\x98\x80.txt");
    // The first payload number is 1 when a path was recorded and 0 when none was; the second is
    // the number of files dropped.
    EXPECT_EQ(window->event_payload_first, 1u);
    EXPECT_EQ(window->event_payload_second, 1u);
    EXPECT_EQ(window->last_event_kind, event_file_dropped);
    // The drop keeps the sequence number of its own event, so it can be told from an earlier drop
    // of the same file.
    EXPECT_EQ(window->drop_sequence, window->last_input_sequence);
    const file_drop drop = LastFileDrop();
    EXPECT_EQ(drop.count, 1u);
    EXPECT_EQ(drop.path, window->dropped_file);
}

TEST_F(InputEventsTest, DropsThatLeaveNoPath) {
    struct drop_case {
        const char* name;
        std::vector<std::string> files;
        std::uint64_t count;
        bool accepted;
    };
    // Acceptance and a recorded path are separate answers: two files are accepted but leave no
    // path, since the record holds the path of a single file only. An unreadable path still counts
    // as one file, yet the drop is refused.
    const drop_case cases[] = {
        {"two files", {"/a", "/b"}, 2, true},
        {"no files", {}, 0, false},
        {"an unreadable path", {""}, 1, false},
    };
    for (const drop_case& c : cases) {
        // An old path is planted before each case, so a path left standing from an earlier drop
        // would show.
        window->dropped_file = "/old";
        EXPECT_EQ(OnFilesDropped(handle, c.files), c.accepted) << c.name;
        EXPECT_TRUE(window->dropped_file.empty()) << c.name;
        EXPECT_EQ(window->event_payload_first, 0u) << c.name;
        EXPECT_EQ(window->event_payload_second, c.count) << c.name;
        EXPECT_EQ(window->dropped_count, c.count) << c.name;
        EXPECT_EQ(window->last_event_kind, event_file_dropped) << c.name;
    }
}

TEST_F(InputEventsTest, ProgramsReadEachTypedCharacterOnceAndLearnOfOverflow) {
    for (const char c : std::string("hi")) platform.post_text(handle, static_cast<char32_t>(c));
    typed_text_read read = ReadTypedText();
    EXPECT_EQ(read.text, "hi");
    EXPECT_EQ(read.dropped_characters, 0u);
    // Reading takes the text out, so the same characters are never delivered twice.
    EXPECT_TRUE(ReadTypedText().text.empty());

    // 511 bytes, then a two-byte character that does not fit and a one-byte one that does.
    for (int i = 0; i < 511; ++i) OnText(handle, U'x');
    OnText(handle, U'\u00E9');
    OnText(handle, U'y');
    OnText(handle, U'z');
    read = ReadTypedText();
    EXPECT_EQ(read.text.size(), 512u);
    EXPECT_EQ(read.text.back(), 'y');
    // Counts characters, not bytes: the two-byte one and 'z' were refused, while 'y' took the last
    // free byte.
    EXPECT_EQ(read.dropped_characters, 2u);
    // After the read there is room again, and the count starts over.
    OnText(handle, U'\u00E9');
    read = ReadTypedText();
    EXPECT_EQ(read.text, "\xC3\xA9");
    EXPECT_EQ(read.dropped_characters, 0u);
}

TEST_F(InputEventsTest, ProgramsReadThePointerCompositionAndTouchRecords) {
    // A sequence of 0 tells a program that no pointer event has arrived yet.
    EXPECT_EQ(LastPointerEvent().sequence, 0u);
    platform.post_pointer(handle, ButtonDown(pointer_button_left, 30, 40));
    platform.post_pointer(handle, MouseMove(31, 41, pointer_button_left));
    const pointer_event last = LastPointerEvent();
    EXPECT_EQ(last.kind, pointer_kind_move);
    EXPECT_EQ(last.type, 1);
    EXPECT_EQ(last.client_x, 31);
    EXPECT_EQ(last.buttons, static_cast<std::int64_t>(record_mouse_left));
    const pointer_down_event down = PointerDownSnapshot();
    EXPECT_EQ(down.client_y, 40);
    // The down came before the move, so its lower sequence number shows the snapshot is older than
    // the last event.
    EXPECT_LT(down.sequence, last.sequence);

    OnCompositionStarted(handle);
    OnCompositionChanged(handle, "ab", 2);
    const composition_read composition = Composition();
    EXPECT_TRUE(composition.composing);
    EXPECT_EQ(composition.text, "ab");
    EXPECT_EQ(composition.revision, 2u);

    OnPointer(handle, Touch(pointer_input_action::down, 1, 0, 0, 1, 1));
    EXPECT_EQ(TouchCount(), 1u);
}

}  // namespace
}  // namespace nevrane
