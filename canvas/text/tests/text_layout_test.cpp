// The engine-free half of text layout: UTF-8 decoding, clusters, caret stops and wrapping, on
// glyphs and widths made up for each case.
#include "canvas/text/caret_stops.h"
#include "canvas/text/line_wrap.h"
#include "canvas/text/shaped_clusters.h"
#include "canvas/text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nevrane {
namespace {

// The offsets hold one entry more than the code points: the last is the length of the text, so the
// end of any code point can be looked up as the start of the next.
TEST(DecodeUtf8, ReplacesEachInvalidSequenceAndKeepsByteOffsets) {
    struct decode_case {
        std::string text;
        std::u32string code_points;
        std::vector<std::size_t> offsets;
    };
    // A rejected lead byte takes up just itself, and the bytes after it are then judged on their
    // own. That is why a three-byte overlong form or surrogate gives three replacements, not one.
    // The second literal is split because the b would otherwise be read as part of the hex escape.
    const decode_case cases[] = {
        {"", U"", {0}},
        {"a\xC3\xA9" "b", U"a\u00E9b", {0, 1, 3, 4}},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u20AC\U0001F600", {0, 3, 7}},
        {"a\xC3", U"a\uFFFD", {0, 1, 2}},                           // lead byte at the very end
        {"\xE0\x9F\xBF", U"\uFFFD\uFFFD\uFFFD", {0, 1, 2, 3}},      // overlong
        {"\xED\xA0\x80x", U"\uFFFD\uFFFD\uFFFDx", {0, 1, 2, 3, 4}},  // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", {0, 1, 2, 3, 4}},
        {"\x80\xFF", U"\uFFFD\uFFFD", {0, 1, 2}},
    };
    for (const decode_case& c : cases) {
        const decoded_text decoded = decode_utf8(c.text);
        EXPECT_EQ(decoded.code_points, c.code_points) << c.text;
        EXPECT_EQ(decoded.byte_offsets, c.offsets) << c.text;
    }
}

TEST(DecodeUtf8, StopsAtTheEndOfAViewIntoALongerBuffer) {
    const std::string buffer = "ab\xE2\x82\xAC";
    // The view ends inside the euro sign: its bytes beyond the view are never taken.
    const decoded_text decoded = decode_utf8(std::string_view(buffer).substr(0, 4));
    // The two bytes of the cut sign that are in view give one replacement each.
    EXPECT_EQ(decoded.code_points, (std::u32string{U'a', U'b', kReplacementCharacter, kReplacementCharacter}));
}

// Sets just the fields that clusters are computed from; the rest of the glyph keeps its defaults.
shaped_glyph glyph(std::uint32_t cluster, float advance, bool rtl = false) {
    shaped_glyph g;
    g.cluster = cluster;
    g.advance = advance;
    g.right_to_left = rtl;
    return g;
}

TEST(CaretStops, FollowLogicalOrderAcrossARightToLeftRun) {
    // "ab" + three right-to-left letters + "c", one byte each, as the engine lays them out:
    // a b [5 4 3 shown left to right, i.e. logical 2 3 4 reversed] ... here: a(0) b(1) then
    // letters 2, 3, 4 shown as 4 3 2, then c(5).
    const std::vector<shaped_glyph> glyphs = {glyph(0, 10), glyph(1, 10), glyph(4, 7, true),
                                              glyph(3, 7, true), glyph(2, 7, true), glyph(5, 10)};
    const std::vector<std::size_t> bytes = {0, 1, 2, 3, 4, 5, 6};
    const std::vector<caret_stop> stops = caret_stops_of(clusters_in_logical_order(glyphs, 6), bytes);
    ASSERT_EQ(stops.size(), 7u);
    // The clusters lie at a 0-10, b 10-20, letter 4 at 20-27, letter 3 at 27-34, letter 2 at 34-41
    // and c 41-51. A right-to-left letter has its stop at its right edge, so stops 2, 3 and 4 are
    // 41, 34 and 27. Stop 5 is the left edge of c, again 41, and the last is the end of the line.
    const float expected[] = {0, 10, 41, 34, 27, 41, 51};
    for (std::size_t i = 0; i < stops.size(); ++i) {
        EXPECT_EQ(stops[i].byte, i);
        EXPECT_FLOAT_EQ(stops[i].x, expected[i]) << "stop " << i;
    }
    EXPECT_EQ(nearest_caret_stop(stops, -5.0f), 0u);
    // 33 is 1 away from stop 3 at 34 and 6 away from stop 4 at 27. Positions beyond either end go
    // to the outermost stop.
    EXPECT_EQ(nearest_caret_stop(stops, 33.0f), 3u);
    EXPECT_EQ(nearest_caret_stop(stops, 100.0f), 6u);
}

TEST(CaretStops, AClusterOfSeveralCodePointsIsOneUnit) {
    // A ligature of code points 0..2 (bytes 0..2) and a two-glyph cluster at 3 (bytes 3..8).
    const std::vector<shaped_glyph> glyphs = {glyph(0, 12), glyph(3, 4), glyph(3, 6)};
    // Six offsets for five code points, the last being the end of the text.
    const std::vector<std::size_t> bytes = {0, 1, 2, 3, 6, 9};
    const std::vector<caret_stop> stops = caret_stops_of(clusters_in_logical_order(glyphs, 5), bytes);
    // There are two clusters and the end of the line, with no stop inside either cluster. The
    // second cluster's advances add up, 4 + 6, so the end is at 12 + 10 = 22.
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0].byte, 0u);
    EXPECT_EQ(stops[1].byte, 3u);
    EXPECT_FLOAT_EQ(stops[1].x, 12.0f);
    EXPECT_EQ(stops[2].byte, 9u);
    EXPECT_FLOAT_EQ(stops[2].x, 22.0f);
}

TEST(CaretStops, EmptyLineHasOneStopAtZero) {
    // An empty text decodes to the single offset 0, so that is what an empty line passes in.
    const std::vector<caret_stop> stops = caret_stops_of({}, {0});
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].byte, 0u);
    EXPECT_EQ(stops[0].x, 0.0f);
}

// Units of one byte each, every character 10 px wide.
std::vector<wrap_unit> units_of(const std::string& text) {
    std::vector<wrap_unit> units;
    for (std::size_t i = 0; i < text.size(); ++i) units.push_back({i, i + 1, 10.0f, text[i] == ' '});
    return units;
}

// Shows wrapped lines as text with the width in brackets, joined by bars. Spaces left at a line's
// end appear in the text but not in the width, so one string checks both rules. Widths here are
// multiples of 10, so the cast to int loses nothing.
std::string lines_of(const std::string& text, float max_width) {
    std::string out;
    for (const text_line& line : wrap_units(units_of(text), max_width, 0)) {
        if (!out.empty()) out += "|";
        out += text.substr(line.begin, line.end - line.begin) + "(" + std::to_string(static_cast<int>(line.width)) + ")";
    }
    return out;
}

TEST(WrapUnits, GreedyAtSpacesAndInsideWordsTooLong) {
    struct wrap_case {
        const char* name;
        std::string text;
        float width;
        const char* lines;
    };
    // Take "a bb ccc dd e". At 80 the first three words need exactly 80 and stay together, and the
    // space after them hangs over uncounted. At 70 ccc no longer fits after "a bb", so it starts
    // the next line, where dd brings the width to 60 and e would make it 80. In "ab cdefgh" the
    // long word first moves to a line of its own and is broken there, instead of filling up the
    // line of ab.
    const wrap_case cases[] = {
        {"fits", "one two", 100, "one two(70)"},
        {"exactly fits", "one two", 70, "one two(70)"},
        {"breaks after the space", "one two", 60, "one (30)|two(30)"},
        {"greedy: as many words as fit", "a bb ccc dd e", 80, "a bb ccc (80)|dd e(40)"},
        {"greedy with the break before a word", "a bb ccc dd e", 70, "a bb (40)|ccc dd (60)|e(10)"},
        {"spaces at a break stay on the line before", "ab   cd", 40, "ab   (20)|cd(20)"},
        {"a long word is broken where it must", "abcdefgh", 30, "abc(30)|def(30)|gh(20)"},
        {"a long word after a short one", "ab cdefgh", 40, "ab (20)|cdef(40)|gh(20)"},
        {"at least one cluster a line", "abc", 5, "a(10)|b(10)|c(10)"},
        {"zero width", "ab", 0, "a(10)|b(10)"},
        {"leading spaces count", "  ab", 30, "  (0)|ab(20)"},
        {"only spaces", "   ", 10, "   (0)"},
    };
    for (const wrap_case& c : cases) EXPECT_EQ(lines_of(c.text, c.width), c.lines) << c.name;
}

TEST(WrapUnits, NoUnitsGiveOneEmptyLineWhereTheyWouldBe) {
    // The position is not 0, so a result that ignored it would fail.
    const std::vector<text_line> lines = wrap_units({}, 100, 7);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].begin, 7u);
    EXPECT_EQ(lines[0].end, 7u);
}

}  // namespace
}  // namespace nevrane
