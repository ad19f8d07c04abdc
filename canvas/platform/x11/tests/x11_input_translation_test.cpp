// What the X11 backend makes of other clients' data before the shared canvas sees it: uri
// lists of drops, input-method pre-edit text, and crafted XInput 2 touch and pen events (the
// virtual servers the tests run on have neither touch screens nor pens).
// GoogleTest comes before Xlib, whose None and Bool macros break its headers.
#include <gtest/gtest.h>

#include "canvas/platform/x11/input/preedit_text.h"
#include "canvas/platform/x11/input/uri_list.h"
#include "canvas/platform/x11/input/x11_xinput.h"

#include <string>
#include <vector>

namespace nevrane {
namespace {

using paths = std::vector<std::string>;

// Each case pairs a raw list with the paths it must give. Escapes are decoded to bytes, so %C3%A9
// becomes one two-byte character and %2F becomes a plain slash: x%2Fy gives /x/y. Comment lines
// and blank lines add no path, and a line may end in CRLF, LF or nothing.
TEST(UriList, LocalFilesAreDecodedInOrder) {
    const struct {
        const char* list;
        paths expected;
    } cases[] = {
        {"file:///tmp/a%20b.txt\r\n", {"/tmp/a b.txt"}},
        {"file:///tmp/caf%C3%A9\r\nfile://localhost/x%2Fy\r\n", {"/tmp/caf\xC3\xA9", "/x/y"}},
        {"# a comment\r\n\r\nFILE:///upper-case-scheme\n", {"/upper-case-scheme"}},
        {"file://build-host/home/u/f", {"/home/u/f"}},
        {"file:/single-slash", {"/single-slash"}},
        {"file:///raw-\xE2\x82\xAC", {"/raw-\xE2\x82\xAC"}},
    };
    for (const auto& c : cases) {
        // The second argument is the name of this machine. A URI naming it counts as local, as do
        // localhost and an empty host; a different host is refused in the next test.
        const auto found = local_paths_from_uri_list(c.list, "build-host");
        ASSERT_TRUE(found.has_value()) << c.list;
        EXPECT_EQ(*found, c.expected) << c.list;
    }
}

// A refusal is an empty optional, not an empty list, so a list with nothing but comments is
// refused as well. The entries are std::string because one of them holds a zero byte, at which a
// plain C string would end.
TEST(UriList, AnythingButLocalFilesIsRefused) {
    const std::string refused[] = {
        "",
        "\r\n# only a comment\r\n",
        "http://example.org/f",
        "file://other-host/f",
        "file:///ok\r\nhttp://example.org/f",  // one bad entry refuses the list
        "file:///bad-escape-%G1",
        "file:///short-escape-%4",
        "file:///zero-%00-byte",
        std::string("file:///raw-zero-") + '\0' + "byte",
        "file:///invalid-%FF-utf8",
        "file:///overlong-%C0%AF",
        "file:///surrogate-%ED%A0%80",
        "file:///query?x=1",
        "file:///fragment#part",
        "file://",
        "file:relative",
        "/no/scheme",
    };
    for (const std::string& list : refused) {
        EXPECT_FALSE(local_paths_from_uri_list(list, "build-host").has_value()) << testing::PrintToString(list);
    }
}

TEST(UriList, AMegabyteListOfFilesIsReadWhole) {
    std::string list;
    while (list.size() < (1u << 20)) list += "file:///tmp/%41long-name-of-a-dropped-file\r\n";
    // Each entry is 44 bytes, so the loop stops after 23832 entries, at 1048608 bytes. Checking
    // the last path as well as the count shows that the end of the list was not cut; %41 decodes
    // to A.
    const auto found = local_paths_from_uri_list(list, "");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), list.size() / 44);
    EXPECT_EQ(found->back(), "/tmp/Along-name-of-a-dropped-file");
}

TEST(PreeditText, DrawRequestsReplaceClippedRanges) {
    preedit_text text;
    // The arguments are a start, a length to remove and the text to insert, counted in whole
    // characters. The emoji is one character here but a surrogate pair in utf16().
    text.replace(0, 0, U"ka");
    text.replace(2, 0, U"\U0001F600");
    EXPECT_EQ(text.utf16(), u"ka\U0001F600");
    text.replace(1, 1, U"\u00E1");  // a in the middle changed
    EXPECT_EQ(text.characters(), U"k\u00E1\U0001F600");
    // Ranges past the end or negative are clipped to the text.
    text.replace(2, 99, U"");
    // Only one character stands after position 2, so a length of 99 is cut to 1 and just the emoji
    // goes.
    EXPECT_EQ(text.characters(), U"k\u00E1");
    text.replace(50, 3, U"!");
    // Start 50 was clipped to the end, so the exclamation mark was appended. Here start -4 becomes
    // 0 and the negative length removes nothing, which makes this an insertion at the front.
    text.replace(-4, -1, U"<");
    EXPECT_EQ(text.characters(), U"<k\u00E1!");
    text.replace(-1, 1000, U"");
    EXPECT_TRUE(text.characters().empty());
}

TEST(PreeditText, NeverGrowsPastItsLimit) {
    preedit_text text;
    const std::u32string block(700, U'x');
    text.replace(0, 0, block);
    // The two blocks would make 1400 characters, so the second insertion must be cut to what still
    // fits.
    text.replace(0, 0, block);
    EXPECT_EQ(text.characters().size(), preedit_text::kMaxCharacters);
    text.replace(0, 1, U"yz");
    EXPECT_EQ(text.characters().size(), preedit_text::kMaxCharacters);
    // Removing one x from the full text frees one place, so only y fits and z is dropped. The
    // inserted text is what gets cut, not the text already there.
    EXPECT_EQ(text.characters().substr(0, 2), U"yx");
}

TEST(PreeditText, Utf8FromOtherClientsSkipsWhatIsNoCharacter) {
    // The bytes hold, in order: a, é, a zero byte, a stray FF, a sequence cut short, b, an encoded
    // surrogate, an overlong slash and an emoji. The literal is split before b because b is a hex
    // digit and would be read as part of the escape.
    const std::string mixed =
        std::string("a\xC3\xA9") + '\0' + "\xFF\xE2\x82" + "b\xED\xA0\x80\xC0\xAF\xF0\x9F\x98\x80";
    EXPECT_EQ(code_points_from_utf8(mixed, 100), U"a\u00E9b\U0001F600");
    // The limit counts characters, not bytes: two characters take three bytes here.
    EXPECT_EQ(code_points_from_utf8(mixed, 2), U"a\u00E9");
    EXPECT_EQ(code_points_from_utf8("\xF0\x9F\x98", 100), U"");  // cut short
}

// A device event as the server hands it out, with room for its valuators and buttons.
struct crafted_event {
    // The event points into the arrays of this same object. A copy would still point at the
    // original's arrays, so use each crafted event in place and keep it alive while its event is
    // read.
    XIDeviceEvent event{};
    unsigned char valuator_mask[4] = {};
    // The mask has room for valuators 0 to 31, but only four values can be stored, so set at most
    // four per event.
    double values[4] = {};
    unsigned char button_mask[4] = {};

    crafted_event(int type, double root_x, double root_y) {
        event.evtype = type;
        event.deviceid = 12;
        event.sourceid = 12;
        event.root_x = root_x;
        event.root_y = root_y;
        // XInput 2 gives mask lengths in bytes, so 4 here stands for 32 bits.
        event.valuators.mask_len = sizeof valuator_mask;
        event.valuators.mask = valuator_mask;
        event.valuators.values = values;
        event.buttons.mask_len = sizeof button_mask;
        event.buttons.mask = button_mask;
    }
    // Valuators are packed: set them in increasing order.
    void set_valuator(int number, double value) {
        int index = 0;
        // A value's place is the number of set bits below its own. With valuator 0 already set,
        // valuator 2 goes to values[1]. Setting a lower number later would not move the values
        // already stored.
        for (int bit = 0; bit < number; ++bit) index += (valuator_mask[bit / 8] >> (bit % 8)) & 1;
        valuator_mask[number / 8] |= static_cast<unsigned char>(1 << (number % 8));
        values[index] = value;
    }
    // Bit n stands for button n, so button 1 sets 0x02 in the first byte and bit 0 stays unused.
    void hold_button(int button) { button_mask[button / 8] |= static_cast<unsigned char>(1 << (button % 8)); }
};

TEST(XInputTranslation, TouchBeginUpdateEndBecomeContactsOfATouchReport) {
    const struct {
        int type;
        pointer_input_action action;
        std::uint32_t record_buttons;
    } cases[] = {{XI_TouchBegin, pointer_input_action::down, 1},
                 {XI_TouchUpdate, pointer_input_action::move, 0},
                 {XI_TouchEnd, pointer_input_action::up, 0}};
    for (const auto& c : cases) {
        // Coordinates are rounded down, not towards zero: 512.346 gives 512 and 12.9 gives 12, but
        // -0.5 gives -1. Truncation would give 0 and place a touch just outside the edge inside
        // the window.
        crafted_event crafted(c.type, 512.346, 300.5);
        crafted.event.event_x = 12.9;
        crafted.event.event_y = -0.5;
        crafted.event.detail = 77;
        const auto input = translate_touch_event(crafted.event);
        ASSERT_TRUE(input.has_value());
        EXPECT_EQ(input->action, c.action);
        EXPECT_EQ(input->source, pointer_source::touch);
        EXPECT_TRUE(input->touch_report);
        // A touch takes its id from the event's detail, which tells fingers on one device apart.
        // The pen test expects the device id, 12, instead.
        EXPECT_EQ(input->id, 77);
        EXPECT_EQ(input->record_buttons, c.record_buttons);
        EXPECT_EQ(input->raw_x, 512);
        EXPECT_EQ(input->raw_y, 300);
        EXPECT_EQ(input->client_x, 12);
        EXPECT_EQ(input->client_y, -1);
    }
    // Pointer motion is no touch event, so the translation returns nothing.
    EXPECT_FALSE(translate_touch_event(crafted_event(XI_Motion, 0, 0).event).has_value());
}

TEST(XInputTranslation, PenPressureIsScaledFromTheValuatorRange) {
    // The pressure is valuator 2, with a range from 0 to 2048. The same object is used for the
    // events that follow, and their order matters: the move below relies on the value the press
    // brought.
    x11_pressure_valuator pressure{2, 0.0, 2048.0, {}};
    crafted_event press(XI_ButtonPress, 40.7, -3.2);
    press.event.detail = 1;
    press.set_valuator(0, 40.7);
    press.set_valuator(2, 1024.0);
    const auto down = translate_pen_event(press.event, pressure);
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->action, pointer_input_action::down);
    EXPECT_EQ(down->source, pointer_source::pen);
    EXPECT_EQ(down->id, 12);
    EXPECT_EQ(down->record_buttons & (record_contact_in_contact | record_contact_first_button),
              record_contact_in_contact | record_contact_first_button);
    EXPECT_EQ(down->raw_x, 40);
    EXPECT_EQ(down->raw_y, -4);
    EXPECT_EQ(down->pressure, 500);  // half the range: 512 of 1024, (512 * 1000) >> 10

    // A move that leaves the pressure out keeps the last value; the held tip keeps contact.
    crafted_event move(XI_Motion, 41, 0);
    // A motion event names no button in its detail, so contact has to be read from the held-button
    // mask.
    move.hold_button(1);
    const auto moved = translate_pen_event(move.event, pressure);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->action, pointer_input_action::move);
    EXPECT_EQ(moved->pressure, 500);
    EXPECT_NE(moved->record_buttons & record_contact_in_contact, 0u);
    EXPECT_EQ(moved->buttons, pointer_button_left);

    // Values outside the range are clamped; the other buttons are no contact.
    crafted_event hover(XI_Motion, 0, 0);
    hover.set_valuator(2, 4096.0);
    // 4096 is clamped to the top of the range, 2048, which scales to 1024 of 1024 and so to 1000.
    EXPECT_EQ(translate_pen_event(hover.event, pressure)->pressure, 1000);
    // Full pressure alone makes no contact: no button is held in this event, and contact follows
    // the tip button.
    EXPECT_EQ(translate_pen_event(hover.event, pressure)->record_buttons & record_contact_in_contact, 0u);
    crafted_event side(XI_ButtonPress, 0, 0);
    side.event.detail = 3;
    EXPECT_FALSE(translate_pen_event(side.event, pressure).has_value());

    // A range that is empty gives no pressure: the shared rules then decide.
    x11_pressure_valuator empty{2, 5.0, 5.0, {}};
    // With equal ends the range has no width to scale by, so -1 marks the pressure as unknown,
    // although the event does carry a value for valuator 2.
    EXPECT_EQ(translate_pen_event(press.event, empty)->pressure, -1);
}

TEST(XInputTranslation, ValuatorsAreFoundInTheirPackedPlaces) {
    crafted_event event(XI_Motion, 0, 0);
    event.set_valuator(1, 10.0);
    event.set_valuator(5, 50.0);
    // The two values lie side by side, 10 in values[0] and 50 in values[1]. Using the number 5
    // directly as an index would read past the four places.
    EXPECT_EQ(valuator_value(event.event.valuators, 5), 50.0);
    EXPECT_EQ(valuator_value(event.event.valuators, 1), 10.0);
    // Valuator 0 has no bit in the mask, so the lookup must give nothing and not the first stored
    // value, 10.
    EXPECT_FALSE(valuator_value(event.event.valuators, 0).has_value());
    EXPECT_FALSE(valuator_value(event.event.valuators, 40).has_value());  // beyond the mask
    // A negative number must be turned away before it is used to find a byte and a bit in the
    // mask.
    EXPECT_FALSE(valuator_value(event.event.valuators, -1).has_value());
}

}  // namespace
}  // namespace nevrane
