/*
 * Pins the exact bytes of the lookup keys and of the canonical key of each of the five record
 * kinds. Expected texts are written out in full, so a changed field order, separator or length
 * prefix fails here.
 */
#include "nevrane/retained/resources/resource_keys.h"

#include <gtest/gtest.h>

#include "retained/resources/tests/resource_samples.h"

namespace nevrane {
namespace {

TEST(ResourceKeys, LengthPrefixedAndLookupForms) {
    EXPECT_EQ(length_prefixed("abc"), "3:abc");
    EXPECT_EQ(length_prefixed(""), "0:");
    EXPECT_EQ(length_prefixed("\xc3\xa9"), "2:\xc3\xa9");  // bytes, not characters
    EXPECT_EQ(resource_lookup_key("paint", "abc", 0), "5:paint:3:abc:0");
    EXPECT_EQ(resource_lookup_key("image-generation", "abc", 7), "16:image-generation:3:abc:7");
    EXPECT_EQ(resource_lookup_key("image-latest", "abc", 0), "12:image-latest:3:abc:0");
    // An empty id still writes its length and colon, and the separator follows at once, hence the
    // double colon in 0::0.
    EXPECT_EQ(resource_lookup_key("clip", "", 0), "4:clip:0::0");
    EXPECT_EQ(resource_lookup_key("binding", "title", 0), "7:binding:5:title:0");
    EXPECT_EQ(resource_lookup_key("command-sequence", "", -42), "16:command-sequence:0::-42");
}

TEST(ResourceKeys, CanonicalKeysOfTheFiveKinds) {
    EXPECT_EQ(paint_key({"accent", 255, 128, 0, 255, 6, 1, 90}), "paint-v1|6:accent|255|128|0|255|6|1|90");
    EXPECT_EQ(clip_key({"card", -4, 10, 200, 80, 12}), "clip-v1|4:card|-4|10|200|80|12");
    EXPECT_EQ(transform_key({"t", -1000000, 0, 1, 10000, -360000}), "transform-v1|1:t|-1000000|0|1|10000|-360000");

    image_resource hero = samples::placeholder_image("hero", 3);
    hero.contentIdentity = "c1";
    EXPECT_EQ(image_key(hero),
              "image-v1|4:hero|5:image|3|0|0|0|9:bgra8-hex|4:srgb|8:straight|7:loading|false|2:c1|0:|3:net");
    // One pixel is 4 bytes and so 8 payload digits, which is where the 4 and the 8: prefix come
    // from.
    hero = samples::ready_image("a", 1);
    EXPECT_EQ(image_key(hero),
              "image-v1|1:a|5:image|1|1|1|4|9:bgra8-hex|4:srgb|8:straight|5:ready|true|3:c-a|8:aaaaaaaa|3:net");

    const glyph_alpha_resource g{"g", 2, 1, 2, 2, "a8-unorm-hex", "00ff", "font"};
    EXPECT_EQ(glyph_key(g), "glyph-v1|1:g|2|1|2|2|12:a8-unorm-hex|4:00ff|4:font");
}

// Without lengths both keys would start paint-v1|a|1|0, the first from id a|1 and the second from
// id a with red 1. The prefixes 3: and 1: part them.
TEST(ResourceKeys, LengthPrefixKeepsSeparatorsInIdsUnambiguous) {
    paint_resource first{"a|1", 0, 0, 0, 0, 0, 0, 0};
    paint_resource second{"a", 1, 0, 0, 0, 0, 0, 0};
    // rfind with position 0 can match only at the start, so this is a starts-with test.
    EXPECT_EQ(paint_key(first).rfind("paint-v1|3:a|1|", 0), 0u);
    EXPECT_EQ(paint_key(second).rfind("paint-v1|1:a|1|", 0), 0u);
    EXPECT_NE(paint_key(first), paint_key(second));
}

}  // namespace
}  // namespace nevrane
