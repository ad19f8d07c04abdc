// The system's shaping on Windows (under Wine here) with the strings the Linux engine is checked
// with: Arabic joining, the ffi ligature, a Devanagari cluster, a right-to-left word in a line,
// fallback faces, rendering, and the public measures on top.
#include "canvas/platform/text_shaping.h"
#include "canvas/text/shaped_line.h"
#include "canvas/text/utf8_text.h"
#include "nevrane/canvas/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nevrane {
namespace {

constexpr float kSize = 24.0f;

// The text is decoded first, so cluster values count code points, not UTF-8 bytes.
std::vector<shaped_glyph> Shape(const std::string& utf8) {
    return TextShaping().shape(decode_utf8(utf8).code_points, kSize, false);
}

// Keeps the glyphs' order, which is left to right as shown, so right-to-left runs have falling
// clusters.
std::vector<std::uint32_t> ClustersOf(const std::vector<shaped_glyph>& glyphs) {
    std::vector<std::uint32_t> clusters;
    for (const shaped_glyph& g : glyphs) clusters.push_back(g.cluster);
    return clusters;
}

TEST(Win32Shaping, TheEngineHasFaces) {
    ASSERT_TRUE(TextShaping().available());
    const font_metrics metrics = TextShaping().metrics(kSize, false);
    EXPECT_GT(metrics.ascent, 0.5f * kSize);
    EXPECT_GE(metrics.line_height, metrics.ascent + metrics.descent);
}

TEST(Win32Shaping, ArabicLettersJoinIntoOtherFormsThanTheirIsolatedOnes) {
    const std::string word = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // seen lam alef meem
    const std::vector<shaped_glyph> joined = Shape(word);
    // Three or four glyphs are accepted for the four letters, since many fonts draw lam and alef
    // as one ligature.
    ASSERT_GE(joined.size(), 3u);
    for (const shaped_glyph& g : joined) EXPECT_TRUE(g.right_to_left);
    // Shown right to left: the rightmost glyph is the first letter, seen, in its initial form.
    EXPECT_EQ(joined.back().cluster, 0u);
    EXPECT_EQ(joined.front().cluster, 3u);
    // Shaped alone, seen takes its isolated form, which must differ from the joined one.
    EXPECT_NE(joined.back().glyph, Shape("\xD8\xB3").at(0).glyph);
}

TEST(Win32Shaping, FfiIsOneClusterWhenItLigates) {
    const std::vector<shaped_glyph> glyphs = Shape("ffi");
    ASSERT_FALSE(glyphs.empty());
    if (glyphs.size() == 1) {
        EXPECT_EQ(glyphs[0].cluster, 0u);
    } else {
        EXPECT_EQ(ClustersOf(glyphs), (std::vector<std::uint32_t>{0, 1, 2}));
    }
    // Whether ffi ligates depends on the font. There is one stop more than there are clusters: 2
    // for a ligature, 4 for separate letters.
    EXPECT_EQ(CaretStops("ffi", {kSize}).size(), glyphs.size() == 1 ? 2u : 4u);
}

TEST(Win32Shaping, DevanagariVowelSignIsShownBeforeItsConsonantInOneCluster) {
    const std::vector<shaped_glyph> ki = Shape("\xE0\xA4\x95\xE0\xA4\xBF");
    const std::vector<shaped_glyph> ka = Shape("\xE0\xA4\x95");
    ASSERT_EQ(ki.size(), 2u);
    EXPECT_EQ(ClustersOf(ki), (std::vector<std::uint32_t>{0, 0}));
    // The vowel sign follows the consonant in the text but is shown first, so the consonant's
    // glyph is at index 1.
    EXPECT_EQ(ki[1].glyph, ka.at(0).glyph);
}

TEST(Win32Shaping, RightToLeftWordsAreShownInVisualOrderAndMissingCharactersFallBack) {
    // The Hebrew letters are code points 3 and 4 and appear swapped, while the Latin text and
    // spaces around them keep their order.
    EXPECT_EQ(ClustersOf(Shape("ab \xD7\x90\xD7\x91 c")), (std::vector<std::uint32_t>{0, 1, 2, 4, 3, 5, 6}));
    const std::vector<shaped_glyph> mixed = Shape("a\xE0\xA4\x95");
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_NE(mixed[0].face, mixed[1].face);
}

TEST(Win32Shaping, RendersCoverageForInk) {
    const std::vector<shaped_glyph> glyphs = Shape("H ");
    ASSERT_EQ(glyphs.size(), 2u);
    const glyph_coverage ink = TextShaping().render(glyphs[0].face, glyphs[0].glyph, kSize);
    EXPECT_GT(ink.width, 0);
    EXPECT_GT(ink.top, 10);
    EXPECT_EQ(*std::max_element(ink.alpha.begin(), ink.alpha.end()), 255);
    // A space has a glyph but no ink, so its coverage is empty.
    EXPECT_TRUE(TextShaping().render(glyphs[1].face, glyphs[1].glyph, kSize).alpha.empty());
}

TEST(Win32Shaping, MeasuresOfAMixedLine) {
    const std::string text = "ab \xD7\x90\xD7\x91\xD7\x92 cd";
    const std::vector<caret_stop> stops = CaretStops(text, {20.0f});
    // Nine code points, three of them Hebrew, give ten stops.
    ASSERT_EQ(stops.size(), 10u);
    EXPECT_GT(stops[3].x, stops[4].x);
    EXPECT_GT(stops[4].x, stops[5].x);
    // Stop 3, where the Hebrew word starts, and stop 6, where the text after it goes on, both lie
    // at the word's right edge.
    EXPECT_FLOAT_EQ(stops[3].x, stops[6].x);
    EXPECT_FLOAT_EQ(stops.back().x, MeasureText(text, {20.0f}).width);
    EXPECT_EQ(MeasureText("abc", {0.0f}).width, 0.0f);
    // The byte C3 needs a continuation byte and 28 is none, so it measures as U+FFFD followed by
    // the parenthesis.
    EXPECT_EQ(MeasureText("\xC3\x28", {16.0f}).width,
              MeasureText("\xEF\xBF\xBD(", {16.0f}).width);
}

}  // namespace
}  // namespace nevrane
