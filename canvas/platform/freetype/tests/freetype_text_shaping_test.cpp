// Shaping on Linux against glyph sequences known for each script, fallback faces, directions and
// faces that fail to load. Needs the fonts the test profile installs (DejaVu Sans for Arabic and
// Hebrew, Lohit Devanagari) and no display.
#include "canvas/platform/freetype/freetype_text_shaping.h"
#include "canvas/text/shaped_line.h"
#include "canvas/text/utf8_text.h"
#include "nevrane/canvas/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace nevrane {
namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kSize = 24.0f;

std::vector<shaped_glyph> shape(text_shaping& engine, const std::string& utf8) {
    return engine.shape(decode_utf8(utf8).code_points, kSize, false);
}

class FreetypeShaping : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
        engine_ = create_freetype_text_shaping();
        ASSERT_TRUE(engine_->available());
    }
    std::unique_ptr<text_shaping> engine_;
};

TEST_F(FreetypeShaping, ArabicLettersJoinIntoOtherFormsThanTheirIsolatedOnes) {
    // س ل ا م: seen, lam, alef, meem; and each letter shaped alone.
    const std::string word = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
    const std::vector<shaped_glyph> joined = shape(*engine_, word);
    std::vector<std::uint32_t> isolated;
    for (std::size_t i = 0; i < word.size(); i += 2) isolated.push_back(shape(*engine_, word.substr(i, 2)).at(0).glyph);
    // Shown right to left: meem (isolated again: alef joins nothing after it), the lam-alef
    // ligature (one cluster), initial seen.
    ASSERT_EQ(joined.size(), 3u);
    EXPECT_EQ(joined[0].cluster, 3u);
    EXPECT_EQ(joined[1].cluster, 1u);
    EXPECT_EQ(joined[2].cluster, 0u);
    for (const shaped_glyph& g : joined) {
        EXPECT_NE(g.glyph, 0u) << "a fallback face has every letter";
        EXPECT_TRUE(g.right_to_left);
    }
    EXPECT_NE(joined[1].glyph, isolated[1]);
    EXPECT_NE(joined[1].glyph, isolated[2]);
    EXPECT_NE(joined[2].glyph, isolated[0]);
    EXPECT_GT(joined[0].offset_x + joined[0].advance, 0.0f);
}

TEST_F(FreetypeShaping, FfiLigatesWhenTheFaceHasTheLigature) {
    auto dejavu = create_freetype_text_shaping(kDejaVuSans, kDejaVuSansBold);
    ASSERT_TRUE(dejavu->available());
    const std::vector<shaped_glyph> ligature = shape(*dejavu, "ffi");
    ASSERT_EQ(ligature.size(), 1u);
    EXPECT_EQ(ligature[0].cluster, 0u);
    // The same glyph as the presentation form U+FB03.
    EXPECT_EQ(ligature[0].glyph, shape(*dejavu, "\xEF\xAC\x83").at(0).glyph);
    // Kerning: "AV" is narrower than "A" and "V" apart.
    const float apart = shape(*dejavu, "A").at(0).advance + shape(*dejavu, "V").at(0).advance;
    const std::vector<shaped_glyph> kerned = shape(*dejavu, "AV");
    EXPECT_LT(kerned[0].advance + kerned[1].advance, apart);
}

TEST_F(FreetypeShaping, DevanagariClustersReorderAndCombine) {
    // क ि: the vowel sign is shown before the consonant, both in one cluster.
    const std::vector<shaped_glyph> ki = shape(*engine_, "\xE0\xA4\x95\xE0\xA4\xBF");
    const std::vector<shaped_glyph> ka = shape(*engine_, "\xE0\xA4\x95");
    ASSERT_EQ(ki.size(), 2u);
    EXPECT_EQ(ki[0].cluster, 0u);
    EXPECT_EQ(ki[1].cluster, 0u);
    EXPECT_EQ(ki[1].glyph, ka.at(0).glyph);
    EXPECT_NE(ki[0].glyph, 0u);
    // क ् ष: a conjunct of three code points in fewer glyphs, one cluster.
    const std::vector<shaped_glyph> ksha = shape(*engine_, "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7");
    EXPECT_LT(ksha.size(), 3u);
    for (const shaped_glyph& g : ksha) EXPECT_EQ(g.cluster, 0u);
}

TEST_F(FreetypeShaping, CharactersTheDefaultFaceLacksComeFromAFallbackFace) {
    // Latin from the default face; Devanagari and Hebrew from faces that have them.
    const std::vector<shaped_glyph> glyphs = shape(*engine_, "a\xE0\xA4\x95\xD7\x90");
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_NE(glyphs[0].face, glyphs[1].face);
    for (const shaped_glyph& g : glyphs) EXPECT_NE(g.glyph, 0u);
    // A character that no face has shows the default's missing glyph, once.
    const std::vector<shaped_glyph> unassigned = shape(*engine_, "\xF3\xB0\x80\x80");  // U+F0000
    ASSERT_EQ(unassigned.size(), 1u);
    EXPECT_EQ(unassigned[0].glyph, 0u);
    EXPECT_EQ(unassigned[0].face, glyphs[0].face);
}

TEST_F(FreetypeShaping, RightToLeftRunsAreShownInVisualOrder) {
    // a b space alef bet space c: the Hebrew letters are shown bet, alef.
    const std::vector<shaped_glyph> glyphs = shape(*engine_, "ab \xD7\x90\xD7\x91 c");
    std::vector<std::uint32_t> clusters;
    for (const shaped_glyph& g : glyphs) clusters.push_back(g.cluster);
    EXPECT_EQ(clusters, (std::vector<std::uint32_t>{0, 1, 2, 4, 3, 5, 6}));
    // A line that starts right to left is laid out right to left as a whole.
    const std::vector<shaped_glyph> rtl = shape(*engine_, "\xD7\x90 ab");
    std::vector<std::uint32_t> rtl_clusters;
    for (const shaped_glyph& g : rtl) rtl_clusters.push_back(g.cluster);
    EXPECT_EQ(rtl_clusters, (std::vector<std::uint32_t>{2, 3, 1, 0}));
}

TEST_F(FreetypeShaping, RendersCoverageForInkAndNoneForASpace) {
    const std::vector<shaped_glyph> glyphs = shape(*engine_, "H ");
    ASSERT_EQ(glyphs.size(), 2u);
    const glyph_coverage ink = engine_->render(glyphs[0].face, glyphs[0].glyph, kSize);
    EXPECT_GT(ink.width, 0);
    EXPECT_GT(ink.top, 10);  // a capital rises well above the baseline at 24 px
    EXPECT_EQ(ink.alpha.size(), static_cast<std::size_t>(ink.width * ink.height));
    EXPECT_EQ(*std::max_element(ink.alpha.begin(), ink.alpha.end()), 255);
    EXPECT_TRUE(engine_->render(glyphs[1].face, glyphs[1].glyph, kSize).alpha.empty());
    EXPECT_TRUE(engine_->render(999, 1, kSize).alpha.empty());
}

TEST(FreetypeShapingFaces, AFaceThatFailsToLoadLeavesTheEngineUnavailable) {
    const std::filesystem::path garbage = std::filesystem::temp_directory_path() / "nevrane_not_a_font.ttf";
    std::ofstream(garbage) << "this is not a font";
    for (const std::string& file : {garbage.string(), std::string("/nonexistent/font.ttf")}) {
        auto engine = create_freetype_text_shaping(file, file);
        EXPECT_FALSE(engine->available()) << file;
        EXPECT_TRUE(engine->shape(U"abc", kSize, false).empty());
        EXPECT_EQ(engine->metrics(kSize, false).line_height, 0.0f);
    }
    std::filesystem::remove(garbage);
}

// The public operations, with the engine of the system.
TEST(TextMeasures, RefuseSizesOutsideTheRangeAndAnswerZero) {
    for (const float size : {0.0f, 3.9f, 400.5f, 100000.0f, -12.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const text_font font{size, text_weight::regular};
        EXPECT_EQ(MeasureText("abc", font).width, 0.0f) << size;
        EXPECT_EQ(FontMetrics(font).line_height, 0.0f) << size;
        const std::vector<caret_stop> stops = CaretStops("abc", font);
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0].byte, 0u);
        EXPECT_EQ(LayoutText("abc def", font, 10).lines.size(), 1u);
    }
    EXPECT_GT(MeasureText("abc", {kSmallestTextSize, text_weight::regular}).width, 0.0f);
    EXPECT_GT(MeasureText("abc", {kLargestTextSize, text_weight::bold}).width, 0.0f);
}

TEST(TextMeasures, WidthAndMetricsGrowWithTheSizeAndBoldIsWider) {
    const text_extent small = MeasureText("Hello", {12.0f, text_weight::regular});
    const text_extent large = MeasureText("Hello", {48.0f, text_weight::regular});
    EXPECT_NEAR(large.width, 4.0f * small.width, 0.05f * large.width);
    EXPECT_NEAR(large.metrics.ascent, 4.0f * small.metrics.ascent, 0.5f);
    EXPECT_GE(small.metrics.line_height, small.metrics.ascent + small.metrics.descent);
    EXPECT_GT(MeasureText("Hello", {12.0f, text_weight::bold}).width, small.width);
}

TEST(TextMeasures, CaretStopsOfAMixedLineAndHitTesting) {
    // "ab " + alef bet gimel + " cd": the Hebrew word is shown reversed inside the line.
    const std::string text = "ab \xD7\x90\xD7\x91\xD7\x92 cd";
    const text_font font{20.0f, text_weight::regular};
    const std::vector<caret_stop> stops = CaretStops(text, font);
    std::vector<std::size_t> bytes;
    for (const caret_stop& stop : stops) bytes.push_back(stop.byte);
    EXPECT_EQ(bytes, (std::vector<std::size_t>{0, 1, 2, 3, 5, 7, 9, 10, 11, 12}));
    // Left to right through "ab ", then right to left through the Hebrew letters, which start
    // at the right edge of the word: where the space after it starts.
    EXPECT_LT(stops[0].x, stops[1].x);
    EXPECT_LT(stops[1].x, stops[2].x);
    EXPECT_GT(stops[3].x, stops[4].x);
    EXPECT_GT(stops[4].x, stops[5].x);
    EXPECT_GT(stops[5].x, stops[2].x);
    EXPECT_FLOAT_EQ(stops[3].x, stops[6].x);
    EXPECT_FLOAT_EQ(stops.back().x, MeasureText(text, font).width);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        // Each stop's own x finds it, unless another stop stands at the same place.
        const std::size_t found = CaretIndexAt(text, font, stops[i].x);
        EXPECT_FLOAT_EQ(stops[found].x, stops[i].x);
    }
    EXPECT_EQ(CaretIndexAt(text, font, -50.0f), 0u);
    EXPECT_EQ(CaretIndexAt(text, font, 5000.0f), stops.size() - 1);
}

TEST(TextMeasures, LayoutWrapsAtSpacesAndLineBreaks) {
    const text_font font{16.0f, text_weight::regular};
    const float word = MeasureText("word", font).width;
    const std::string text = "word word word\nword";
    const text_layout layout = LayoutText(text, font, word * 2.5f);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(text.substr(layout.lines[0].begin, layout.lines[0].end - layout.lines[0].begin), "word word ");
    EXPECT_EQ(text.substr(layout.lines[1].begin, layout.lines[1].end - layout.lines[1].begin), "word");
    EXPECT_EQ(text.substr(layout.lines[2].begin, layout.lines[2].end - layout.lines[2].begin), "word");
    EXPECT_NEAR(layout.lines[1].width, word, 0.01f);
    EXPECT_GT(layout.lines[0].width, 2.0f * word);
    EXPECT_GT(layout.metrics.line_height, 16.0f);
    // An empty paragraph and an empty last line are still lines.
    EXPECT_EQ(LayoutText("", font, 100).lines.size(), 1u);
    EXPECT_EQ(LayoutText("a\n", font, 100).lines.size(), 2u);
}

TEST(TextMeasures, InvalidUtf8AndAMegabyteLineAreMeasuredWithoutReadingPastTheEnd) {
    const text_font font{16.0f, text_weight::regular};
    const float replacement = MeasureText("\xEF\xBF\xBD", font).width;
    EXPECT_GT(replacement, 0.0f);
    // Each invalid byte is one U+FFFD.
    EXPECT_NEAR(MeasureText("\xC3\x28\xFF", font).width, 2 * replacement + MeasureText("(", font).width, 0.01f);
    const std::string megabyte(1 << 20, 'x');
    const std::vector<caret_stop> stops = CaretStops(megabyte, font);
    EXPECT_EQ(stops.size(), megabyte.size() + 1);
    const text_layout layout = LayoutText(megabyte, font, 800.0f);
    EXPECT_GT(layout.lines.size(), 1000u);
    EXPECT_EQ(layout.lines.back().end, megabyte.size());
}

}  // namespace
}  // namespace nevrane
