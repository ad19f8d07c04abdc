/*
 * Runs each validator over tables of small changes to an admissible record and compares the whole
 * returned message, where an empty text means the record passed. Every table goes through
 * expect_cases, which applies one change to a fresh copy of the base record. Some changes break
 * two rules at once; their expected message fixes which rule is tested first, so reordering the
 * checks in a validator can fail a case even though the same records are still refused.
 */
#include "nevrane/retained/resources/resource_validation.h"

#include <gtest/gtest.h>

#include <functional>

#include "retained/resources/tests/resource_samples.h"

namespace nevrane {
namespace {

// One row of a table: a label for failure output, the edit to apply and the exact message the
// validator must then return.
template <typename Record>
struct validation_case {
    const char* name;
    // Edits the copy in place. The generic lambdas in the tables get their parameter type from
    // this signature.
    std::function<void(Record&)> change;
    std::string expected;  // empty: admissible
};

// The base should pass validation by itself, or a case's message could come from the base and not
// from its change.
template <typename Record>
void expect_cases(const Record& base, std::string (*validate)(const Record&),
                  const std::vector<validation_case<Record>>& cases) {
    for (const auto& c : cases) {
        // A new copy per case keeps one edit from leaking into the next.
        Record record = base;
        c.change(record);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the label
        // tells which one failed.
        EXPECT_EQ(validate(record), c.expected) << c.name;
    }
}

// The empty id case also sets red to 999 and still expects the id message, so the id is tested
// first. Radius -1 beside a border of 5 shows that one negative edge is enough. Ids of 256 and 257
// bytes sit on either side of the length limit.
TEST(PaintValidation, FirstFailingTestWins) {
    const std::string channels = "render paint p requires RGBA channels from 0 through 255";
    const std::string edges = "render paint p requires nonnegative radius and border width";
    const std::string opacity = "render paint p requires opacity from 0 through 100";
    // clang-format off
    expect_cases<paint_resource>(samples::paint("p"), validate_paint, {
        {"all zero", [](auto& p) { p = {"p", 0, 0, 0, 0, 0, 0, 0}; }, ""},
        {"empty id", [](auto& p) { p.id.clear(); p.red = 999; }, "render paint requires a nonempty id"},
        {"channel 256", [](auto& p) { p.blue = 256; }, channels},
        {"channel -1", [](auto& p) { p.alpha = -1; }, channels},
        {"radius -1", [](auto& p) { p.radius = -1; p.borderWidth = 5; }, edges},
        {"border -1", [](auto& p) { p.borderWidth = -1; }, edges},
        {"opacity 101", [](auto& p) { p.opacity = 101; }, opacity},
        {"opacity -1", [](auto& p) { p.opacity = -1; }, opacity},
        {"id 256 bytes", [](auto& p) { p.id.assign(256, 'i'); }, ""},
        {"id 257 bytes", [](auto& p) { p.id.assign(257, 'i'); }, "retained paint id exceeds 256 bytes"},
    });
    // clang-format on
    paint_resource long_and_red{std::string(300, 'i'), 300, 0, 0, 0, 0, 0, 0};
    // The id is too long and red is 300, yet the channel message wins, so it spells out all 300
    // bytes of the id.
    EXPECT_EQ(validate_paint(long_and_red),
              "render paint " + long_and_red.id + " requires RGBA channels from 0 through 255");
}

// The base is 1 x 1, so sizeBytes is 4 and the payload 8 digits. 512 x 512 gives 512*512*4 =
// 1048576 bytes, exactly the limit. Width 513 also breaks the byte size, and sizeBytes 8 also
// breaks the payload length, so these cases fix the order dimensions, byte size, payload length.
// The payload aaaaaaag has the right length, which leaves only its last digit to fail.
TEST(ImageValidation, ReadyImages) {
    // clang-format off
    expect_cases<image_resource>(samples::ready_image("logo", 1), validate_image, {
        {"mixed case payload", [](auto& i) { i.payload = "00aAbBfF"; }, ""},
        {"512 x 512", [](auto& i) { i = samples::ready_image("logo", 1, 512, 512); }, ""},
        {"65-byte id", [](auto& i) { i.id.assign(65, 'i'); },
         "render image requires id/content identity of at most 64 bytes and a source"},
        {"empty content identity", [](auto& i) { i.contentIdentity.clear(); },
         "render image requires id/content identity of at most 64 bytes and a source"},
        {"empty source", [](auto& i) { i.source.clear(); },
         "render image requires id/content identity of at most 64 bytes and a source"},
        {"kind", [](auto& i) { i.kind = "Image"; }, "render image logo requires kind=image, received Image"},
        {"generation", [](auto& i) { i.generation = 0; }, "render image logo requires a positive generation"},
        {"format", [](auto& i) { i.format = "rgba8"; },
         "render image logo format rgba8 is unsupported; admitted format is bgra8-hex"},
        {"color space", [](auto& i) { i.colorSpace = "SRGB"; },
         "render image logo colorSpace SRGB is unsupported; admitted named SDR spaces are srgb, linear-srgb, "
         "display-p3, and rec2020"},
        {"rec2020", [](auto& i) { i.colorSpace = "rec2020"; }, ""},
        {"alpha mode", [](auto& i) { i.alphaMode = "premultiplied"; }, "render image logo requires alphaMode=straight"},
        {"state", [](auto& i) { i.state = "gone"; }, "render image logo has unsupported state gone"},
        {"not resident", [](auto& i) { i.resident = false; }, "render image logo ready state requires resident pixels"},
        {"width 513", [](auto& i) { i.width = 513; }, "render image logo dimensions must be within 1..512"},
        {"height 0", [](auto& i) { i.height = 0; }, "render image logo dimensions must be within 1..512"},
        {"byte size", [](auto& i) { i.sizeBytes = 8; },
         "render image logo byte size must equal width*height*4 within 1048576 bytes"},
        {"7 digits", [](auto& i) { i.payload = "aaaaaaa"; },
         "render image logo BGRA8 hex payload length must equal sizeBytes*2"},
        {"non-hex digit", [](auto& i) { i.payload = "aaaaaaag"; },
         "render image logo BGRA8 payload contains a non-hexadecimal byte"},
    });
    // clang-format on
}

// loading, empty and error are the placeholder states, and they share one message for every broken
// rule. Such an image may state dimensions beyond the 512 limit of ready images, as 640 x 480
// does, but not negative ones, and it must carry no bytes, no payload and no residency.
TEST(ImageValidation, Placeholders) {
    const std::string placeholder = "render image hero placeholder state requires nonresident empty payload metadata";
    // clang-format off
    expect_cases<image_resource>(samples::placeholder_image("hero", 1), validate_image, {
        {"loading", [](auto&) {}, ""},
        {"empty 640 x 480", [](auto& i) { i.state = "empty"; i.width = 640; i.height = 480; }, ""},
        {"error", [](auto& i) { i.state = "error"; }, ""},
        {"resident", [](auto& i) { i.resident = true; }, placeholder},
        {"size", [](auto& i) { i.sizeBytes = 4; }, placeholder},
        {"payload", [](auto& i) { i.payload = "00"; }, placeholder},
        {"negative width", [](auto& i) { i.width = -1; }, placeholder},
    });
    // clang-format on
}

// 4096 x 128 is 524288 bytes, exactly 512 KiB, and 4096 x 129 is one row too many. Width 4097 also
// leaves stride and size wrong but expects the dimensions message, and size 2 also leaves the
// payload too short but expects the packing message, so the checks run in that order. Digest
// digits may be in either case, while the prefix and the format must match exactly.
TEST(GlyphAlphaValidation, FirstFailingTestWins) {
    // The id is the prefix, 62 zeros and ab. Messages after the digest check quote it, so the
    // expected texts are built from it.
    const std::string id = samples::digest_id("ab");
    const std::string sha = "render glyph alpha resource requires a sha256 content identity";
    const std::string packed = "render glyph alpha resource " + id + " requires tightly packed rows within 512 KiB";
    const std::string dims = "render glyph alpha resource " + id + " dimensions must be within 1..4096";
    // clang-format off
    expect_cases<glyph_alpha_resource>(samples::glyph(id), validate_glyph_alpha, {
        {"1 x 1", [](auto&) {}, ""},
        {"upper-case digest", [](auto& g) { g.id = "sha256:" + std::string(64, 'F'); }, ""},
        {"4096 x 128", [&](auto& g) { g = samples::glyph(id, 4096, 128); }, ""},
        {"63 digits", [](auto& g) { g.id.pop_back(); }, sha},
        {"65 digits", [](auto& g) { g.id.push_back('0'); }, sha},
        {"a g in the digest", [](auto& g) { g.id[20] = 'g'; }, sha},
        {"capital prefix", [](auto& g) { g.id.replace(0, 7, "SHA256:"); }, sha},
        {"no source, bad format", [](auto& g) { g.source.clear(); g.format = "a8"; },
         "render glyph alpha resource " + id + " requires a source"},
        {"format", [](auto& g) { g.format = "A8-UNORM-HEX"; },
         "render glyph alpha resource " + id + " format must be a8-unorm-hex"},
        {"width 4097", [](auto& g) { g.width = 4097; }, dims},
        {"width 0", [](auto& g) { g.width = 0; }, dims},
        {"4096 x 129", [&](auto& g) { g = samples::glyph(id, 4096, 129); }, packed},
        {"stride", [](auto& g) { g.stride = 2; }, packed},
        {"size", [](auto& g) { g.sizeBytes = 2; }, packed},
        {"payload length", [](auto& g) { g.payload = "fff"; },
         "render glyph alpha resource " + id + " payload must be exact A8 hexadecimal data"},
        {"payload digit", [](auto& g) { g.payload = "fx"; },
         "render glyph alpha resource " + id + " payload must be exact A8 hexadecimal data"},
    });
    // clang-format on
}

// x and y may be negative, since only width, height and radius are bounded. A 65-byte id passes
// here, unlike for images and transforms, because the limit is 256. The 257-byte id with width 0
// shows the id is tested before the bounds.
TEST(ClipValidation, IdThenBounds) {
    const std::string bounds = "retained resource clip c requires positive bounds and a nonnegative radius";
    // clang-format off
    expect_cases<clip_resource>(samples::clip("c"), validate_clip, {
        {"anywhere", [](auto& c) { c = {"c", -5000, -5000, 1, 1, 0}; }, ""},
        {"65-byte id", [](auto& c) { c.id.assign(65, 'c'); }, ""},
        {"width 0", [](auto& c) { c.width = 0; }, bounds},
        {"height 0", [](auto& c) { c.height = 0; }, bounds},
        {"radius -1", [](auto& c) { c.radius = -1; }, bounds},
        {"257-byte id and no width", [](auto& c) { c.id.assign(257, 'c'); c.width = 0; },
         "retained resource clip requires an id of 1..256 bytes"},
        {"empty id", [](auto& c) { c.id.clear(); }, "retained resource clip requires an id of 1..256 bytes"},
    });
    // clang-format on
}

// The edges case puts the fields on their inclusive limits, and the failing cases go one step past
// a limit or to the ends of the 32-bit range. INT32_MIN matters because its absolute value does
// not fit in 32 bits, so a check written with a negation or abs could let it through. The reserved
// id is matched whole and by case: Identity and identity! are ordinary ids. With translateX
// 2000000 and scaleX 0 the translation message comes first.
TEST(TransformValidation, RangesAreExactAtTheirEdges) {
    const std::string id_message = "render transform requires a nonempty id of at most 64 bytes";
    const std::string translation = "render transform t translation must be within -1000000..1000000";
    const std::string scale = "render transform t scale must be within 1..10000 percent";
    const std::string rotation = "render transform t rotation must be within -360000..360000 millidegrees";
    // clang-format off
    expect_cases<transform_resource>(samples::transform("t"), validate_transform, {
        {"edges", [](auto& t) { t = {"t", 1000000, -1000000, 1, 10000, -360000}; }, ""},
        {"65-byte id", [](auto& t) { t.id.assign(65, 't'); }, id_message},
        {"empty id", [](auto& t) { t.id.clear(); }, id_message},
        {"identity", [](auto& t) { t.id = "identity"; },
         "render transform id identity is reserved for the built-in identity transform"},
        {"Identity", [](auto& t) { t.id = "Identity"; }, ""},
        {"identity!", [](auto& t) { t.id = "identity!"; }, ""},
        {"translate 1000001", [](auto& t) { t.translateX = 1000001; }, translation},
        {"translate int min", [](auto& t) { t.translateY = INT32_MIN; }, translation},
        {"translation before scale", [](auto& t) { t.translateX = 2000000; t.scaleX = 0; }, translation},
        {"scale 0", [](auto& t) { t.scaleX = 0; }, scale},
        {"scale 10001", [](auto& t) { t.scaleY = 10001; }, scale},
        {"rotation 360001", [](auto& t) { t.rotation = 360001; }, rotation},
        {"rotation int max", [](auto& t) { t.rotation = INT32_MAX; }, rotation},
    });
    // clang-format on
}

}  // namespace
}  // namespace nevrane
