// Touch, pointer, pen, composition and drop messages: the procedure reads the system's data
// through the platform double and applies the runtime's rules.
#include "canvas/input/dropped_files.h"
#include "canvas/tests/chrome_fake_platform.h"
#include "canvas/tests/one_window_test.h"
#include "canvas/input/typed_text.h"

#include <map>
#include <string>
#include <vector>

namespace nevrane {
namespace {

constexpr message_lparam kTouchData = 0x7070;
constexpr message_wparam kDrop = 0xD0D0;

// The double with the data a system holds while it delivers touch, pointer, input-method and
// drop messages.
class input_fake_platform : public chrome_fake_platform {
public:
    std::uintptr_t extra_information = 0;
    bool touch_readable = true;
    std::vector<touch_contact> contacts;
    std::vector<std::size_t> touch_reads;  // the counts asked for
    int touch_closes = 0;
    std::map<std::uint32_t, pointer_device> devices;
    bool pen_readable = true;
    pen_sample pen;
    bool has_input_context = true;
    std::u16string result_string;
    std::u16string composition_string;
    std::vector<std::size_t> byte_limits;
    std::vector<std::pair<screen_point, screen_point>> placements;
    std::vector<std::u16string> dropped;
    std::u16string* path_override = nullptr;  // when set, the length answered for path 0
    std::uint32_t length_override = 0;
    std::vector<bool> finished;

    std::uintptr_t message_extra_information() override { return extra_information; }
    bool read_touch_contacts(message_lparam touch, touch_contact* out, std::size_t count) override {
        touch_reads.push_back(count);
        if (touch != kTouchData || !touch_readable || count > contacts.size()) return false;
        for (std::size_t i = 0; i < count; ++i) out[i] = contacts[i];
        return true;
    }
    void close_touch_data(message_lparam touch) override {
        if (touch == kTouchData) ++touch_closes;
    }
    bool pointer_device_of(std::uint32_t id, pointer_device& device) override {
        const auto found = devices.find(id);
        if (found == devices.end()) return false;
        device = found->second;
        return true;
    }
    bool read_pen(std::uint32_t, pen_sample& out) override {
        out = pen;
        return pen_readable;
    }
    std::int64_t composition_string_bytes(native_window, composition_part part) override {
        if (!has_input_context) return -1;
        return static_cast<std::int64_t>(Of(part).size() * 2);
    }
    std::int64_t read_composition_string(native_window, composition_part part, std::uint16_t* units,
                                         std::size_t byte_limit) override {
        byte_limits.push_back(byte_limit);
        const std::u16string& text = Of(part);
        const std::size_t copied = std::min(text.size(), byte_limit / 2);
        for (std::size_t i = 0; i < copied; ++i) units[i] = text[i];
        return static_cast<std::int64_t>(copied * 2);
    }
    void place_input_method_windows(native_window, screen_point composition, screen_point candidate) override {
        placements.emplace_back(composition, candidate);
    }
    std::uint32_t dropped_file_count(message_wparam drop) override {
        return drop == kDrop ? static_cast<std::uint32_t>(dropped.size()) : 0;
    }
    std::uint32_t dropped_path_length(message_wparam, std::uint32_t index) override {
        if (length_override != 0) return length_override;
        return index < dropped.size() ? static_cast<std::uint32_t>(dropped[index].size()) : 0;
    }
    std::uint32_t read_dropped_path(message_wparam, std::uint32_t index, std::uint16_t* units,
                                    std::uint32_t capacity) override {
        if (index >= dropped.size() || capacity == 0) return 0;
        const std::u16string& path = dropped[index];
        const auto copied = std::min<std::uint32_t>(static_cast<std::uint32_t>(path.size()), capacity - 1);
        for (std::uint32_t i = 0; i < copied; ++i) units[i] = path[i];
        units[copied] = 0;
        return copied;
    }
    void finish_drop(message_wparam drop, bool accepted) override {
        if (drop == kDrop) finished.push_back(accepted);
    }

private:
    const std::u16string& Of(composition_part part) const {
        return part == composition_part::result ? result_string : composition_string;
    }
};

class InputEventsTest : public OneWindowTest<input_fake_platform> {
protected:
    void SetUp() override {
        OneWindowTest::SetUp();
        platform.client_origin = {100, 50};
    }
    // A pointer message's wparam: the pointer id and the flag bits in the high half.
    static message_wparam PointerWparam(std::uint32_t id, std::uint32_t flags) {
        return id | (static_cast<message_wparam>(flags) << 16);
    }
};

TEST_F(InputEventsTest, MouseMessagesMadeUpFromTouchOrPenAreIgnored) {
    // In the plain client area, where the chrome takes no capture.
    Send(message::left_button_down, mouse_flag_left, pack_halves(500, 300));
    const std::uint64_t sequence = window->pointer_sequence;
    for (const std::uintptr_t marker : {std::uintptr_t{0xFF515700}, std::uintptr_t{0xFF515780}}) {
        platform.extra_information = marker;
        for (const message_id id : {message::mouse_move, message::left_button_down, message::left_button_up,
                                    message::right_button_down, message::mouse_wheel}) {
            Send(id, 0, pack_halves(400, 400));
        }
    }
    EXPECT_EQ(window->pointer_sequence, sequence);
    EXPECT_EQ(window->pointer.client_x, 500);
    // Other extra information, and the capture loss even with the marker, are recorded.
    platform.extra_information = 0xFF515600;
    Send(message::mouse_move, 0, pack_halves(41, 42));
    EXPECT_EQ(window->pointer.client_x, 41);
    platform.extra_information = 0xFF515700;
    Send(message::capture_changed);
    EXPECT_EQ(window->pointer_kind, event_capture_lost);
}

TEST_F(InputEventsTest, TouchContactsBecomeTouchPointerEventsInOrder) {
    platform.contacts = {
        {51234, 30099, 7, touch_contact_down},
        {52000, 31000, 8, touch_contact_moved},
        {53050, 32050, 7, touch_contact_up | touch_contact_moved},
    };
    EXPECT_EQ(Send(message::touch, 2, kTouchData), 0);
    EXPECT_EQ(window->touch_count, 2u);
    EXPECT_EQ(platform.touch_reads, std::vector<std::size_t>{2});
    EXPECT_EQ(window->pointer_kind, event_pointer_move);
    // The down contact took the snapshot: hundredths of a pixel, client coordinates.
    const pointer_down_snapshot& down = window->pointer_down;
    EXPECT_EQ(down.id, 7);
    EXPECT_EQ(down.type, pointer_type_touch);
    EXPECT_EQ(down.pressure, 1000);
    EXPECT_EQ(down.raw_x, 512);
    EXPECT_EQ(down.raw_y, 300);
    EXPECT_EQ(down.client_x, 412);
    EXPECT_EQ(down.client_y, 250);
    EXPECT_EQ(down.in_contact, 1);
    EXPECT_EQ(down.input_sequence + 1, window->last_input_sequence);
    const pointer_event_record& p = window->pointer;
    EXPECT_EQ(p.id, 8);
    EXPECT_EQ(p.buttons, 0);
    EXPECT_EQ(p.pressure, 0);
    EXPECT_EQ(p.in_contact, 0);

    EXPECT_EQ(Send(message::touch, 3, kTouchData), 0);
    EXPECT_EQ(window->touch_count, 5u);
    EXPECT_EQ(window->pointer_kind, event_pointer_up);
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.client_x, 430);
    EXPECT_EQ(platform.touch_closes, 2);
}

TEST_F(InputEventsTest, UnreadableOrEmptyTouchDataIsClosedAndRecordsNothing) {
    platform.contacts = {{100, 100, 1, touch_contact_down}};
    platform.touch_readable = false;
    EXPECT_EQ(Send(message::touch, 1, kTouchData), 0);
    platform.touch_readable = true;
    EXPECT_EQ(Send(message::touch, 0, kTouchData), 0);
    EXPECT_EQ(platform.touch_reads, std::vector<std::size_t>{1});  // none asked for zero contacts
    EXPECT_EQ(platform.touch_closes, 2);
    EXPECT_EQ(window->touch_count, 0u);
    EXPECT_EQ(window->pointer_sequence, 0u);
}

TEST_F(InputEventsTest, PointerMessagesByDevice) {
    platform.devices = {
        {1, pointer_device::mouse}, {2, pointer_device::touch}, {3, pointer_device::pen}, {9, pointer_device::other}};
    // Buttons come from the flags in the high half of wparam, coordinates from the screen.
    EXPECT_EQ(Send(message::pointer_down, PointerWparam(2, 0x3F), pack_halves(300, 250)), 0);
    EXPECT_EQ(window->pointer_kind, event_pointer_down);
    EXPECT_EQ(window->pointer.type, pointer_type_touch);
    EXPECT_EQ(window->pointer.buttons, 0x1F);
    EXPECT_EQ(window->pointer.pressure, 1000);
    EXPECT_EQ(window->pointer.client_x, 200);
    EXPECT_EQ(window->pointer.raw_y, 250);
    EXPECT_EQ(window->pointer_down.id, 2);

    Send(message::pointer_update, PointerWparam(1, pointer_flag_in_range), pack_halves(110, 60));
    EXPECT_EQ(window->pointer_kind, event_pointer_move);
    EXPECT_EQ(window->pointer.type, pointer_type_mouse);
    EXPECT_EQ(window->pointer.pressure, 0);

    // Unknown devices and pointers whose type cannot be read record nothing.
    const std::uint64_t sequence = window->pointer_sequence;
    EXPECT_EQ(Send(message::pointer_down, PointerWparam(9, 0), 0), 0);
    EXPECT_EQ(Send(message::pointer_down, PointerWparam(4, 0), 0), 0);
    EXPECT_EQ(window->pointer_sequence, sequence);
}

TEST_F(InputEventsTest, PenPressureIsScaledFromTheSystemRange) {
    platform.devices = {{3, pointer_device::pen}};
    struct pen_case {
        message_id id;
        bool readable;
        pen_sample pen;
        std::int64_t expected;
    };
    const pen_case cases[] = {
        {message::pointer_update, true, {true, 512}, 500},
        {message::pointer_down, true, {true, 1}, 0},
        {message::pointer_update, true, {true, 1023}, 999},
        {message::pointer_update, true, {true, 1024}, 1000},  // 1 024 000 is past the top
        {message::pointer_update, true, {true, 0xFFFFFFFFu}, 1000},
        {message::pointer_down, true, {false, 512}, 1000},  // no pressure: contact decides
        {message::pointer_up, true, {false, 512}, 0},
        {message::pointer_down, false, {true, 512}, 1000},  // unreadable pen
        {message::pointer_update, false, {true, 512}, 0},
    };
    for (const pen_case& c : cases) {
        platform.pen_readable = c.readable;
        platform.pen = c.pen;
        Send(c.id, PointerWparam(3, pointer_flag_in_contact), pack_halves(150, 70));
        EXPECT_EQ(window->pointer.type, pointer_type_pen);
        EXPECT_EQ(window->pointer.pressure, c.expected) << "pressure " << c.pen.pressure;
    }
}

TEST_F(InputEventsTest, CompositionStringReplacesTheCompositionText) {
    Send(message::start_composition);
    platform.composition_string = u"ka\u304B\xD83D\xDE00\xDC00";  // a lone low surrogate at the end
    EXPECT_EQ(Send(message::composition, 0, composition_has_composition), 0);
    EXPECT_TRUE(window->text.composing);
    EXPECT_EQ(window->text.composition, "ka\xE3\x81\x8B\xF0\x9F\x98\x80");
    EXPECT_EQ(window->text.composition_revision, 2u);
    EXPECT_TRUE(window->text.typed.empty());
    EXPECT_EQ(platform.byte_limits.back(), 12u);
}

TEST_F(InputEventsTest, ResultStringIsTypedAndEndsTheComposition) {
    window->text.pending_high_surrogate = 0xD800;
    Send(message::start_composition);
    platform.composition_string = u"a";
    Send(message::composition, 0, composition_has_composition);
    // The result flag wins when both are set; control characters are not typed.
    platform.result_string = {0xE1, 0x07, u'b', 0xD83D};
    EXPECT_EQ(Send(message::composition, 0, composition_has_result | composition_has_composition), 0);
    EXPECT_EQ(window->text.typed,
              "\xC3\xA1"
              "b");
    EXPECT_FALSE(window->text.composing);
    EXPECT_TRUE(window->text.composition.empty());
    EXPECT_EQ(window->text.composition_revision, 3u);
    EXPECT_EQ(window->text.pending_high_surrogate, 0u) << "a result never leaves half a pair behind";
}

TEST_F(InputEventsTest, CompositionReadsAtMost512EvenBytes) {
    platform.composition_string.assign(300, u'x');
    Send(message::composition, 0, composition_has_composition);
    EXPECT_EQ(platform.byte_limits.back(), 512u);
    EXPECT_EQ(window->text.composition, std::string(256, 'x'));

    // Without an input-method context, or with an empty string, the composition empties.
    platform.has_input_context = false;
    Send(message::composition, 0, composition_has_composition);
    EXPECT_TRUE(window->text.composition.empty());
    EXPECT_TRUE(window->text.composing);
    EXPECT_EQ(platform.byte_limits.size(), 1u);
    platform.has_input_context = true;
    platform.result_string.clear();
    Send(message::composition, 0, composition_has_result);
    EXPECT_EQ(platform.byte_limits.size(), 1u);
    EXPECT_FALSE(window->text.composing);
}

TEST_F(InputEventsTest, InputMethodWindowsFollowTheCaretOnceItIsSet) {
    platform.composition_string = u"a";
    Send(message::start_composition);
    Send(message::composition, 0, composition_has_composition);
    EXPECT_TRUE(platform.placements.empty()) << "no caret yet";
    SetCaretRect(40, 60, 18);
    ASSERT_EQ(platform.placements.size(), 1u);
    EXPECT_EQ(platform.placements[0].first.x, 40);
    EXPECT_EQ(platform.placements[0].first.y, 60);
    EXPECT_EQ(platform.placements[0].second.x, 40);
    EXPECT_EQ(platform.placements[0].second.y, 78);
    Send(message::start_composition);
    Send(message::composition, 0, composition_has_composition);
    EXPECT_EQ(platform.placements.size(), 3u);
    for (const auto& [x, y, height] : {std::tuple{-1, 5, 10}, std::tuple{5, -1, 10}, std::tuple{5, 5, 0}}) {
        SetCaretRect(x, y, height);
    }
    Send(message::composition, 0, composition_has_composition);
    EXPECT_EQ(platform.placements.size(), 3u) << "an unset caret places nothing";
}

TEST_F(InputEventsTest, DropOfOneFileRecordsItsPath) {
    platform.dropped = {u"/tmp/caf\u00E9 \xD83D\xDE00.txt"};
    EXPECT_EQ(Send(message::dropped_files, kDrop), 0);
    EXPECT_EQ(window->dropped_file, "/tmp/caf\xC3\xA9 \xF0\x9F\x98\x80.txt");
    EXPECT_EQ(window->event_payload_first, 1u);
    EXPECT_EQ(window->event_payload_second, 1u);
    EXPECT_EQ(window->last_event_kind, event_file_dropped);
    EXPECT_EQ(window->drop_sequence, window->last_input_sequence);
    EXPECT_EQ(platform.finished, std::vector<bool>{true});
    const file_drop drop = LastFileDrop();
    EXPECT_EQ(drop.count, 1u);
    EXPECT_EQ(drop.path, window->dropped_file);
}

TEST_F(InputEventsTest, DropsThatLeaveNoPath) {
    struct drop_case {
        const char* name;
        std::vector<std::u16string> files;
        std::uint32_t length_override;
        std::uint64_t count;
        bool accepted;
    };
    const drop_case cases[] = {
        {"two files", {u"/a", u"/b"}, 0, 2, true},
        {"no files", {}, 0, 0, false},
        {"empty path", {u""}, 0, 1, false},
        {"path past 32767 units", {std::u16string(32768, u'a')}, 0, 1, false},
        {"path shorter than announced", {u"/abc"}, 5, 1, false},
    };
    for (const drop_case& c : cases) {
        window->dropped_file = "/old";
        platform.dropped = c.files;
        platform.length_override = c.length_override;
        platform.finished.clear();
        EXPECT_EQ(Send(message::dropped_files, kDrop), 0) << c.name;
        EXPECT_TRUE(window->dropped_file.empty()) << c.name;
        EXPECT_EQ(window->event_payload_first, 0u) << c.name;
        EXPECT_EQ(window->event_payload_second, c.count) << c.name;
        EXPECT_EQ(window->last_event_kind, event_file_dropped) << c.name;
        EXPECT_EQ(platform.finished, std::vector<bool>{c.accepted}) << c.name;
    }
    // A path of exactly 32767 units is taken.
    platform.dropped = {std::u16string(32767, u'p')};
    platform.length_override = 0;
    Send(message::dropped_files, kDrop);
    EXPECT_EQ(window->dropped_file.size(), 32767u);
}

TEST_F(InputEventsTest, ProgramsReadEachTypedCharacterOnceAndLearnOfOverflow) {
    for (const char c : std::string("hi")) Send(message::character, static_cast<message_wparam>(c));
    typed_text_read read = ReadTypedText();
    EXPECT_EQ(read.text, "hi");
    EXPECT_EQ(read.dropped_characters, 0u);
    EXPECT_TRUE(ReadTypedText().text.empty());

    // 511 bytes, then a two-byte character that does not fit and a one-byte one that does.
    for (int i = 0; i < 511; ++i) Send(message::character, 'x');
    Send(message::character, 0xE9);
    Send(message::character, 'y');
    Send(message::character, 'z');
    read = ReadTypedText();
    EXPECT_EQ(read.text.size(), 512u);
    EXPECT_EQ(read.text.back(), 'y');
    EXPECT_EQ(read.dropped_characters, 2u);
    // After the read there is room again, and the count starts over.
    Send(message::character, 0xE9);
    read = ReadTypedText();
    EXPECT_EQ(read.text, "\xC3\xA9");
    EXPECT_EQ(read.dropped_characters, 0u);
}

TEST_F(InputEventsTest, ProgramsReadThePointerCompositionAndTouchRecords) {
    EXPECT_EQ(LastPointerEvent().sequence, 0u);
    Send(message::left_button_down, mouse_flag_left, pack_halves(30, 40));
    Send(message::mouse_move, mouse_flag_left, pack_halves(31, 41));
    const pointer_event last = LastPointerEvent();
    EXPECT_EQ(last.kind, pointer_kind_move);
    EXPECT_EQ(last.type, 1);
    EXPECT_EQ(last.client_x, 31);
    EXPECT_EQ(last.buttons, static_cast<std::int64_t>(mouse_flag_left));
    const pointer_down_event down = PointerDownSnapshot();
    EXPECT_EQ(down.client_y, 40);
    EXPECT_LT(down.sequence, last.sequence);

    platform.composition_string = u"ab";
    Send(message::start_composition);
    Send(message::composition, 0, composition_has_composition);
    const composition_read composition = Composition();
    EXPECT_TRUE(composition.composing);
    EXPECT_EQ(composition.text, "ab");
    EXPECT_EQ(composition.revision, 2u);

    platform.contacts = {{100, 100, 1, touch_contact_down}};
    Send(message::touch, 1, kTouchData);
    EXPECT_EQ(TouchCount(), 1u);
}

}  // namespace
}  // namespace nevrane
