/*
 * Pins down three functions that work on values alone: validate_fragment, which returns an empty
 * string for an acceptable fragment or the message of a broken rule, and fragment_key and
 * command_key, which spell a value as one line of text. The validation table starts each row from
 * a good fragment and alters it, so the message shows which check answered. The key tests compare
 * whole strings, so a change in field order, separators or length prefixes breaks them.
 */
#include "nevrane/retained/store/fragment_rules.h"

#include <gtest/gtest.h>

#include <functional>

#include "retained/store/tests/store_samples.h"

namespace nevrane {
namespace {

// One row of the table: change edits a valid fragment in place, and expected is the exact message,
// with an empty string meaning the fragment is accepted.
struct fragment_case {
    const char* name;
    std::function<void(retained_fragment&)> change;
    std::string expected;
};

// Replaces the commands with one per kind, owned by the fragment itself and numbered from 1, so
// the owner check passes and the stack rules alone decide the outcome.
void add_kinds(retained_fragment& f, std::initializer_list<const char*> kinds) {
    f.commands.clear();
    std::int32_t sequence = 1;
    for (const char* kind : kinds) f.commands.push_back(samples::command(f.id, sequence++, kind));
}

TEST(ValidateFragment, ChecksInOrder) {
    // The limit is 128 bytes inclusive. In the 129-byte row the command still belongs to "f",
    // which no longer fits the id, yet this message is expected, so identity is judged before
    // owners.
    const std::string identity = "retained owner fragment requires bounded identity, positive generation, and source";
    // A size of 0 gets this message while an ink height of -1 gets the geometry one, so the range
    // check has to run first.
    const std::string positive = "fragment f requires positive layout and ink bounds";
    // Containment is tested at the edges: layout 10..15 sticks out to the left of ink starting at
    // x 11, and out below ink that ends at y 14. Equal rectangles pass.
    const std::string contain = "fragment f ink bounds must contain its layout bounds";
    // Both ends of the range are legal. The 4096 row repeats sequence 1 in every command and still
    // passes, so duplicate sequences are not refused here.
    const std::string counts = "fragment f requires 1..4096 commands";
    // The depth may not drop below zero at any point, even if the totals even out: clipPush,
    // transformPop, transformPush, clipPop has one push per pop but takes the transform depth to
    // -1 at the second command.
    const std::string underflow = "fragment f contains an underflowing local stack";
    // Reported when the commands end with a stack still open. Transform and clip depths are
    // counted apart, so the two may interleave, and kinds in another letter case do not count as
    // pushes.
    const std::string balance = "fragment f must balance transform and clip state locally";
    // clang-format off
    const fragment_case cases[] = {
        {"valid", [](auto&) {}, ""},
        {"128-byte id", [](auto& f) { f.id.assign(128, 'f'); f.commands[0].owner = f.id; }, ""},
        {"129-byte id", [](auto& f) { f.id.assign(129, 'f'); }, identity},
        {"empty source", [](auto& f) { f.source.clear(); }, identity},
        {"generation 0", [](auto& f) { f.generation = 0; }, identity},
        {"layout x", [](auto& f) { f.layoutBounds.x = 1000001; }, "fragment f layout bounds exceeds bounded retained geometry"},
        {"ink height", [](auto& f) { f.inkBounds.height = -1; }, "fragment f ink bounds exceeds bounded retained geometry"},
        {"layout width 0", [](auto& f) { f.layoutBounds.width = 0; }, positive},
        {"ink height 0", [](auto& f) { f.inkBounds.height = 0; }, positive},
        {"equal rectangles", [](auto& f) { f.layoutBounds = f.inkBounds = {10, 10, 5, 5}; }, ""},
        {"ink moved right", [](auto& f) { f.layoutBounds = {10, 10, 5, 5}; f.inkBounds = {11, 10, 5, 5}; }, contain},
        {"ink too short", [](auto& f) { f.layoutBounds = {10, 10, 5, 5}; f.inkBounds = {10, 10, 5, 4}; }, contain},
        {"third key empty", [](auto& f) { f.dependencySignature.keys[2].clear(); },
         "fragment f: retained fragment dependency signature requires five nonempty keys and a source"},
        {"signature source empty", [](auto& f) { f.dependencySignature.source.clear(); },
         "fragment f: retained fragment dependency signature requires five nonempty keys and a source"},
        {"no commands", [](auto& f) { f.commands.clear(); }, counts},
        {"4097 commands", [](auto& f) { f.commands.assign(4097, samples::command("f", 1)); }, counts},
        {"4096 commands", [](auto& f) { f.commands.assign(4096, samples::command("f", 1)); }, ""},
        {"sub-owners", [](auto& f) {
             // A dot after the fragment's id marks a sub-owner, at whatever depth: f.a and f.a.b
             // both belong to f.
             f.commands.push_back(samples::command("f.a", 2));
             f.commands.push_back(samples::command("f.a.b", 3));
         }, ""},
        {"foreign fa then g", [](auto& f) {
             // Sharing the first letter is not enough without the dot. With two foreign owners
             // present, the message names fa, the earlier one.
             f.commands.push_back(samples::command("fa", 2));
             f.commands.push_back(samples::command("g", 3));
         }, "fragment f contains foreign command owner fa"},
        {"foreign F", [](auto& f) { f.commands[0].owner = "F"; }, "fragment f contains foreign command owner F"},
        {"interleaved stacks", [](auto& f) { add_kinds(f, {"transformPush", "clipPush", "transformPop", "clipPop"}); }, ""},
        {"pop first", [](auto& f) { add_kinds(f, {"clipPop", "clipPush"}); }, underflow},
        {"transform pop later", [](auto& f) { add_kinds(f, {"clipPush", "transformPop", "transformPush", "clipPop"}); },
         underflow},
        {"push alone", [](auto& f) { add_kinds(f, {"transformPush"}); }, balance},
        {"case matters", [](auto& f) { add_kinds(f, {"TransformPush", "clippush"}); }, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Built anew for each row, so one row's edit cannot leak into the next.
        retained_fragment f = samples::fragment("f", 1, {1});
        c.change(f);
        EXPECT_EQ(validate_fragment(f), c.expected) << c.name;
    }
}

TEST(FragmentKey, SpellsEveryFieldButTheCommands) {
    retained_fragment f = samples::fragment("title", 2, {5, 6});
    f.tag = -3;
    // The separator inside a key is harmless because the text is written as 3:a|b, and the length
    // tells that the bar belongs to it.
    f.dependencySignature.keys[4] = "a|b";
    EXPECT_EQ(fragment_key(f),
              "fragment-v1|5:title|2|-3|10|10|100|20|8|8|104|24|2:k1|2:k2|2:k3|2:k4|3:a|b|4:deps|2:ui|2");
    retained_fragment other = f;
    // Changing a command leaves the fragment key as it was, so two fragments with equal keys may
    // still differ in their commands.
    other.commands[1].paintId = "p";
    EXPECT_EQ(fragment_key(other), fragment_key(f));
}

// Unset fields keep their place, as 0: for text and 0 for numbers, so a value cannot slide into
// its neighbour's position.
TEST(CommandKey, SpellsEveryField) {
    retained_command c = samples::command("f.x", 42, "image");
    c.resourceId = "logo";
    c.resourceGeneration = 3;
    c.paintId = "p";
    c.int4 = -1;
    c.text8 = "z";
    c.value1 = 7;
    c.value18 = 9;
    EXPECT_EQ(command_key(c),
              "command-v1|42|3:f.x|5:image|0:|0:|4:logo|3|1:p|0:|0:|0|0|0|-1|0:|0:|0:|0:|0:|1:z"
              "|7|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|9|false|end|1|1|1");
    retained_command other = c;
    other.value18 = 8;
    EXPECT_NE(command_key(other), command_key(c));
    other = c;
    other.flag = true;
    EXPECT_TRUE(command_key(other).ends_with("|true|end|1|1|1"));
    other = c;
    other.text1 = "a|1";  // a separator inside a text cannot forge another command's key
    // One key spells its text as 3:a|1, the other as 1:a and 1:1; the lengths keep them apart.
    retained_command shifted = c;
    shifted.text1 = "a";
    shifted.text2 = "1";
    EXPECT_NE(command_key(other), command_key(shifted));
}

}  // namespace
}  // namespace nevrane
