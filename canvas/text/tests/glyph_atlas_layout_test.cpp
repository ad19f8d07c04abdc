/*
 * Checks the layout that places a whole glyph set in one atlas under a width limit. One helper
 * tests the rules that hold for a layout that fits, whatever the packing order: power-of-two
 * sides, a height no greater than the width, and gaps between glyphs. The tests add the sizes
 * expected for particular sets, and the inputs that must be refused.
 */
#include "canvas/text/glyph_atlas_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace nevrane {
namespace {

// Clearing the lowest set bit leaves 0 just for powers of two: 64 & 63 is 0, but 96 & 95 is 64.
bool is_power_of_two(int value) { return value > 0 && (value & (value - 1)) == 0; }

// Every stored glyph lies inside the atlas and keeps a one-texel gap to every other.
void expect_sound_layout(const std::vector<glyph_extent>& glyphs, const glyph_atlas_layout& layout) {
    ASSERT_TRUE(layout.fits);
    // The loops below index slots by glyph, so a mismatch has to leave the helper here.
    ASSERT_EQ(layout.slots.size(), glyphs.size());
    EXPECT_TRUE(is_power_of_two(layout.width));
    EXPECT_TRUE(is_power_of_two(layout.height));
    EXPECT_LE(layout.height, layout.width);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // An empty glyph draws nothing, so its slot is not checked.
        if (glyphs[i].width == 0 || glyphs[i].height == 0) continue;
        const atlas_slot a = layout.slots[i];
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        EXPECT_LE(a.x + glyphs[i].width, layout.width) << i;
        EXPECT_LE(a.y + glyphs[i].height, layout.height) << i;
        for (std::size_t j = i + 1; j < glyphs.size(); ++j) {
            if (glyphs[j].width == 0 || glyphs[j].height == 0) continue;
            const atlas_slot b = layout.slots[j];
            // A gap along one axis is enough. A glyph at x 0 that is 10 wide leaves texel 10 free,
            // so its neighbour may start at 11.
            const bool separated = a.x + glyphs[i].width + 1 <= b.x || b.x + glyphs[j].width + 1 <= a.x ||
                                   a.y + glyphs[i].height + 1 <= b.y || b.y + glyphs[j].height + 1 <= a.y;
            EXPECT_TRUE(separated) << i << " and " << j;
        }
    }
}

TEST(GlyphAtlasLayout, PacksVariedGlyphsWithoutOverlapInAPowerOfTwoSquare) {
    std::vector<glyph_extent> glyphs;
    // The first glyph is empty, like a space; the others are 3 to 19 wide and 5 to 27 high.
    for (int c = 0; c < 95; ++c) glyphs.push_back({c == 0 ? 0 : 3 + c % 17, c == 0 ? 0 : 5 + c % 23});
    const glyph_atlas_layout layout = layout_glyph_atlas(glyphs, 4096);
    expect_sound_layout(glyphs, layout);
    // The narrowest square that holds them: half the width would not do.
    EXPECT_FALSE(layout_glyph_atlas(glyphs, layout.width / 2).fits);
}

TEST(GlyphAtlasLayout, SmallSetsUseTheSmallestAtlas) {
    const std::vector<glyph_extent> glyphs = {{10, 10}, {0, 0}, {10, 9}, {10, 10}};
    const glyph_atlas_layout layout = layout_glyph_atlas(glyphs, 4096);
    expect_sound_layout(glyphs, layout);
    // The three visible glyphs take 10 + 1 + 10 + 1 + 10 = 32 texels of one row, and their height
    // of 10 rounds up to 16.
    EXPECT_EQ(layout.width, 64);
    EXPECT_EQ(layout.height, 16);
}

TEST(GlyphAtlasLayout, AGlyphWiderThanARowWidensTheAtlas) {
    const std::vector<glyph_extent> glyphs = {{100, 20}, {5, 5}};
    const glyph_atlas_layout layout = layout_glyph_atlas(glyphs, 4096);
    expect_sound_layout(glyphs, layout);
    // 100 does not fit in 64, so the width goes to the next power of two.
    EXPECT_EQ(layout.width, 128);
}

TEST(GlyphAtlasLayout, RefusesWhatCannotFitOrMakesNoSense) {
    EXPECT_FALSE(layout_glyph_atlas({{300, 10}}, 256).fits);
    // With gaps, 256 texels hold four glyphs of 60 a side, so 16 of the 40 would fit.
    EXPECT_FALSE(layout_glyph_atlas(std::vector<glyph_extent>(40, {60, 60}), 256).fits);
    EXPECT_FALSE(layout_glyph_atlas({{-1, 10}}, 4096).fits);
    // The glyph itself would fit in 32, but the limit is below the smallest atlas width of 64.
    EXPECT_FALSE(layout_glyph_atlas({{10, 10}}, 32).fits);
}

}  // namespace
}  // namespace nevrane
