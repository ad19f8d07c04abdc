/*
 * Checks that records appended to the column tables read back equal, and that record equality
 * notices a change in one field. The first test relies on the second's subject: a field that
 * equality ignored could be lost in a table without failing the read-back.
 */
#include "nevrane/retained/resources/resource_tables.h"

#include <gtest/gtest.h>

#include "retained/resources/tests/resource_samples.h"

namespace nevrane {
namespace {

TEST(ResourceTables, RowsReadBackAsEqualRecords) {
    paint_table paints;
    image_table images;
    glyph_alpha_table glyphs;
    clip_table clips;
    transform_table transforms;

    const image_resource ready = samples::ready_image("logo", 2, 2, 2);
    const image_resource loading = samples::placeholder_image("hero", 3);
    // 3 x 2 gives width 3, height 2 and size 6, so a mix-up of those columns would show.
    const glyph_alpha_resource mask = samples::glyph(samples::digest_id("1"), 3, 2);
    images.append(ready);
    // A second, different row shows that at_row picks by row number.
    images.append(loading);
    paints.append(samples::paint("a"));
    glyphs.append(mask);
    clips.append(samples::clip("a"));
    transforms.append(samples::transform("t"));

    EXPECT_EQ(images.row_count(), 2);
    EXPECT_EQ(images.at_row(0), ready);
    EXPECT_EQ(images.at_row(1), loading);
    EXPECT_EQ(paints.at_row(0), samples::paint("a"));
    EXPECT_EQ(glyphs.at_row(0), mask);
    EXPECT_EQ(glyphs.at_row(0).format, "a8-unorm-hex");
    EXPECT_EQ(clips.at_row(0), samples::clip("a"));
    EXPECT_EQ(transforms.at_row(0), samples::transform("t"));

    images.clear();
    EXPECT_EQ(images.row_count(), 0);
    EXPECT_TRUE(images.payload.empty());
    EXPECT_TRUE(images.resident.empty());
}

TEST(ResourceRecords, EveryFieldTakesPartInEquality) {
    const image_resource base = samples::ready_image("logo", 2);
    image_resource other = base;
    other.resident = false;
    EXPECT_NE(base, other);
    // Starting again from base keeps each comparison down to a single changed field.
    other = base;
    // A 1 x 1 image has 8 payload digits, so index 7 is the last one and the length stays equal.
    other.payload[7] = 'b';
    EXPECT_NE(base, other);
    other = base;
    other.source = "disk";
    EXPECT_NE(base, other);

    paint_resource p = samples::paint("a");
    p.opacity = 91;
    EXPECT_NE(p, samples::paint("a"));
    transform_resource t = samples::transform("t");
    t.rotation += 1;
    EXPECT_NE(t, samples::transform("t"));
}

}  // namespace
}  // namespace nevrane
