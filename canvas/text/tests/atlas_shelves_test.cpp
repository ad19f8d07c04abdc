/*
 * Checks the shelf packer through the slots it hands out: no overlap, a one-texel gap between
 * neighbours, refusal when the page is full, and reuse of room on tall shelves. Each test fills
 * its own small page, so the expected positions can be worked out by hand.
 */
#include "canvas/text/atlas_shelves.h"

#include <gtest/gtest.h>

#include <vector>

namespace nevrane {
namespace {

struct placed {
    int x, y, width, height;
};

// Edges that merely touch do not count as overlap, so the gap has to be tested by growing one box
// by a texel.
bool Overlap(const placed& a, const placed& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(AtlasShelves, GlyphsOfMixedSizesNeverOverlapAndStayOnThePage) {
    atlas_shelves shelves(256, 256);
    std::vector<placed> all;
    for (int i = 0; i < 400; ++i) {
        // Widths run from 3 to 25 and heights from 4 to 32, in a mixed but repeatable order.
        const int width = 3 + (i * 7) % 23;
        const int height = 4 + (i * 11) % 29;
        const auto slot = shelves.place(width, height);
        if (!slot) break;
        const placed p{slot->x, slot->y, width, height};
        ASSERT_LE(p.x + p.width, 256);
        ASSERT_LE(p.y + p.height, 256);
        // Neighbours keep a texel apart.
        for (const placed& other : all) ASSERT_FALSE(Overlap({p.x, p.y, p.width + 1, p.height + 1}, other)) << i;
        all.push_back(p);
    }
    // The loop may stop early when the page is full; this keeps a packer that gives up at once
    // from passing.
    EXPECT_GT(all.size(), 100u);
}

TEST(AtlasShelves, AFullPageRefusesUntilCleared) {
    atlas_shelves shelves(64, 64);
    int placed_count = 0;
    while (shelves.place(15, 15)) ++placed_count;
    EXPECT_EQ(placed_count, 16);  // 4 x 4 with their gaps
    EXPECT_FALSE(shelves.place(1, 1).has_value());
    shelves.clear();
    const auto first = shelves.place(15, 15);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->x, 0);
    EXPECT_EQ(first->y, 0);
}

TEST(AtlasShelves, RefusesEmptyAndOversizedGlyphs) {
    atlas_shelves shelves(64, 64);
    EXPECT_FALSE(shelves.place(0, 5).has_value());
    EXPECT_FALSE(shelves.place(5, 0).has_value());
    // A glyph needs its gap as well: 64 + 1 exceeds the page, while 63 + 1 just fills it. The last
    // call also shows that refusals took up no room.
    EXPECT_FALSE(shelves.place(64, 5).has_value());
    EXPECT_FALSE(shelves.place(5, 64).has_value());
    EXPECT_TRUE(shelves.place(63, 63).has_value());
}

TEST(AtlasShelves, ShortGlyphsUseRoomLeftOnTallShelvesWhenNoNewShelfFits) {
    atlas_shelves shelves(64, 64);
    ASSERT_TRUE(shelves.place(20, 62).has_value());  // one shelf as tall as the page
    const auto small = shelves.place(4, 4);
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->y, 0);
    // The first glyph covers x 0 to 19 and its gap is 20. Its 62 rows leave too little height for
    // a second shelf, so the small glyph goes beside it.
    EXPECT_EQ(small->x, 21);
}

}  // namespace
}  // namespace nevrane
