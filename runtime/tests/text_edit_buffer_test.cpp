/*
 * Drives a text field through typing, deleting and cancelling, and compares the bytes left after
 * each step. Most cases begin with begin_edit, which marks the old text for replacement, so the
 * first input or backspace after it acts on the whole text instead of its end. The backspace table
 * assigns the text directly, so no replacement is pending and the byte-wise cut itself is
 * exercised.
 */
#include "nevrane/runtime/text_edit_buffer.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

TEST(TextEditBuffer, FirstInputReplacesThenAppends) {
    text_edit_buffer field;
    field.begin_edit("abc");
    field.insert_text("x");
    EXPECT_EQ(field.text, "x");
    field.insert_text("y");
    EXPECT_EQ(field.text, "xy");
    field.insert_text("");
    EXPECT_EQ(field.text, "xy");
}

TEST(TextEditBuffer, ByteLimitDropsWholeInputs) {
    text_edit_buffer field;
    field.begin_edit("");
    field.insert_text(std::string(4090, 'a'));
    // 4090 + 7 is 4097, one byte over the limit, so none of the seven characters is kept.
    field.insert_text("1234567");
    EXPECT_EQ(field.text.size(), 4090u);
    // 4090 + 6 lands exactly on 4096, which is still allowed.
    field.insert_text("123456");
    EXPECT_EQ(field.text.size(), 4096u);

    // An over-long first input still clears the selected text.
    field.begin_edit("keep?");
    field.insert_text(std::string(4097, 'b'));
    EXPECT_EQ(field.text, "");
}

TEST(TextEditBuffer, BackspaceRemovesOneUtf8Character) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\xc3\xa9", "a"},      // two-byte e acute
        {"a\xe2\x82\xac", "a"},  // three-byte euro sign
        {"ab", "a"},
        {"\x80\x80\x80", ""},      // only continuation bytes
        {"a\x80\x80", ""},         // stray continuation bytes are cut with the ASCII byte before them
        {"\xf0\x9f\x98\x80", ""},  // four-byte emoji
    };
    for (const auto& [before, after] : cases) {
        text_edit_buffer field;
        field.text = before;
        field.backspace();
        EXPECT_EQ(field.text, after) << before;
    }
    text_edit_buffer empty;
    empty.backspace();
    EXPECT_EQ(empty.text, "");
}

TEST(TextEditBuffer, BackspaceClearsPendingSelection) {
    text_edit_buffer field;
    field.begin_edit("hello");
    field.backspace();
    EXPECT_EQ(field.text, "");
    EXPECT_FALSE(field.replacePending);
}

TEST(TextEditBuffer, CancelRestoresAndEndsTheEdit) {
    text_edit_buffer field;
    field.begin_edit("start");
    field.insert_text("typed");
    field.cancel_edit();
    EXPECT_EQ(field.text, "start");
    EXPECT_FALSE(field.active);
    field.insert_text("ignored");
    EXPECT_EQ(field.text, "start");
    // Unlike insert_text, backspace does not check active, so it still edits after the cancel.
    // Typing already ended the pending replacement, so only one character goes.
    field.backspace();
    EXPECT_EQ(field.text, "star");
}

}  // namespace
}  // namespace nevrane
