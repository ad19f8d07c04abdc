/*
 * Checks how a store takes in single resources and what it counts while doing so. kinds() builds a
 * table with one row per resource kind, and two tests run the same steps over it: once against
 * records staged earlier in the same operation, once against records already committed. The admit
 * calls fill an operation_result with staged records, counters and the last code, so a test that
 * keeps passing the same result sees its counters add up. The later tests cover separate kinds,
 * failed validation, image generations and long lists.
 */
#include "nevrane/retained/store/retained_resource_store.h"

#include <gtest/gtest.h>

#include <functional>

#include "retained/resources/tests/resource_samples.h"
#include "retained/store/tests/store_samples.h"

namespace nevrane {
namespace {

// One kind's admission, seen through the store: a base record, the same identity with other
// content, and what a collision must report.
struct kind_case {
    const char* name;
    std::function<void(resource_delta&)> add_base;
    std::function<bool(retained_resource_store&, operation_result&, commit_context&)> admit_base;
    std::function<bool(retained_resource_store&, operation_result&, commit_context&)> admit_changed;
    // Size of this kind's staged list in the result; a match with a stored record leaves it at 0.
    std::function<std::size_t(const operation_result&)> admitted;
    std::string collision;
    // True for images and glyphs, whose comparison with a record of the same identity also counts
    // a payload comparison.
    bool compares_payload;
};

// The rows outlive this function, so their lambdas take the digest and the changed builders by
// value; captured references would dangle once kinds() returns.
std::vector<kind_case> kinds() {
    const std::string digest = samples::digest_id("9");
    auto changed_paint = [] {
        auto p = samples::paint("a");
        p.green = 1;
        return p;
    };
    // Changes one payload byte and keeps id, generation and length, so the collision shows up only
    // if the bytes themselves are compared.
    auto changed_image = [] {
        auto i = samples::ready_image("a", 3);
        i.payload[0] = 'b';
        return i;
    };
    auto changed_glyph = [digest] {
        auto g = samples::glyph(digest);
        g.source = "other";
        return g;
    };
    auto changed_clip = [] {
        auto c = samples::clip("a");
        c.radius = 0;
        return c;
    };
    auto changed_transform = [] {
        auto t = samples::transform("a");
        t.scaleY = 1;
        return t;
    };
    return {
        {"paint", [](auto& d) { d.paints.push_back(samples::paint("a")); },
         [](auto& s, auto& r, auto& c) { return s.admit_paint(r, c, samples::paint("a")); },
         [=](auto& s, auto& r, auto& c) { return s.admit_paint(r, c, changed_paint()); },
         [](const auto& r) { return r.paints.size(); }, "retained paint identity collision for a", false},
        {"image", [](auto& d) { d.images.push_back(samples::ready_image("a", 3)); },
         [](auto& s, auto& r, auto& c) { return s.admit_image(r, c, samples::ready_image("a", 3)); },
         [=](auto& s, auto& r, auto& c) { return s.admit_image(r, c, changed_image()); },
         [](const auto& r) { return r.images.size(); }, "retained image identity collision for a@3", true},
        {"glyph", [digest](auto& d) { d.glyphs.push_back(samples::glyph(digest)); },
         [digest](auto& s, auto& r, auto& c) { return s.admit_glyph_alpha(r, c, samples::glyph(digest)); },
         [=](auto& s, auto& r, auto& c) { return s.admit_glyph_alpha(r, c, changed_glyph()); },
         [](const auto& r) { return r.glyphs.size(); }, "retained glyph identity collision for " + digest, true},
        {"clip", [](auto& d) { d.clips.push_back(samples::clip("a")); },
         [](auto& s, auto& r, auto& c) { return s.admit_clip(r, c, samples::clip("a")); },
         [=](auto& s, auto& r, auto& c) { return s.admit_clip(r, c, changed_clip()); },
         [](const auto& r) { return r.clips.size(); }, "retained clip identity collision for a", false},
        {"transform", [](auto& d) { d.transforms.push_back(samples::transform("a")); },
         [](auto& s, auto& r, auto& c) { return s.admit_transform(r, c, samples::transform("a")); },
         [=](auto& s, auto& r, auto& c) { return s.admit_transform(r, c, changed_transform()); },
         [](const auto& r) { return r.transforms.size(); }, "retained transform identity collision for a", false},
    };
}

TEST(StoreAdmission, RepeatsAndCollisionsWithinOneOperation) {
    for (const kind_case& k : kinds()) {
        retained_resource_store store("main");
        operation_result r;
        commit_context c;
        ASSERT_TRUE(k.admit_base(store, r, c)) << k.name << ": " << r.code;
        // The repeat is compared with the staged record instead of being validated and staged
        // again, so the totals are one validation and one comparison.
        EXPECT_TRUE(k.admit_base(store, r, c)) << k.name;
        EXPECT_EQ(k.admitted(r), 1u) << k.name;
        EXPECT_EQ(r.validations, 1) << k.name;
        EXPECT_EQ(r.explicit_comparisons, 1) << k.name;
        EXPECT_EQ(r.payload_comparisons, k.compares_payload ? 1 : 0) << k.name;
        // Admission alone does not complete an operation: after two successes the code still says
        // that preflight is not finished.
        EXPECT_EQ(r.code, "preflight-not-complete") << k.name;

        // The collision is found by comparison, before validation: comparisons go from 1 to 2
        // while validations stay at 1 and the base record stays staged.
        EXPECT_FALSE(k.admit_changed(store, r, c)) << k.name;
        EXPECT_EQ(r.code, k.collision);
        EXPECT_EQ(k.admitted(r), 1u) << k.name;
        EXPECT_EQ(r.validations, 1) << k.name;
        EXPECT_EQ(r.explicit_comparisons, 2) << k.name;
    }
}

TEST(StoreAdmission, RepeatsAndCollisionsWithTheStore) {
    for (const kind_case& k : kinds()) {
        retained_resource_store store("main");
        resource_delta d = samples::delta();
        k.add_base(d);
        ASSERT_TRUE(store.commit_binding(samples::fragment("f", 1, {1}), d, 0).accepted) << k.name;

        // A fresh result has nothing staged, so the match below has to come from the store. That
        // is why index probes are expected while nothing is staged or validated.
        operation_result r;
        commit_context c;
        EXPECT_TRUE(k.admit_base(store, r, c)) << k.name;
        EXPECT_EQ(k.admitted(r), 0u) << k.name;
        EXPECT_EQ(r.validations, 0) << k.name;
        EXPECT_EQ(r.explicit_comparisons, 1) << k.name;
        EXPECT_EQ(r.payload_comparisons, k.compares_payload ? 1 : 0) << k.name;
        EXPECT_GE(r.index_probes, 1) << k.name;

        EXPECT_FALSE(k.admit_changed(store, r, c)) << k.name;
        EXPECT_EQ(r.code, k.collision);
        EXPECT_EQ(r.validations, 0) << k.name;
    }
}

// The id "a" is used for three kinds. Zero comparisons show that no kind finds another's record,
// so the three are validated as new.
TEST(StoreAdmission, KindsHaveTheirOwnNamespaces) {
    retained_resource_store store("main");
    operation_result r;
    commit_context c;
    EXPECT_TRUE(store.admit_paint(r, c, samples::paint("a")));
    EXPECT_TRUE(store.admit_clip(r, c, samples::clip("a")));
    EXPECT_TRUE(store.admit_transform(r, c, samples::transform("a")));
    EXPECT_EQ(r.validations, 3);
    EXPECT_EQ(r.explicit_comparisons, 0);
}

TEST(StoreAdmission, FailedValidationIsCountedAndStagesNothing) {
    retained_resource_store store("main");
    operation_result r;
    commit_context c;
    // 257 bytes is one past the limit. The attempt counts as a validation although it fails; the
    // image below is also one byte too long and raises the same counter to 2.
    EXPECT_FALSE(store.admit_paint(r, c, samples::paint(std::string(257, 'p'))));
    EXPECT_EQ(r.code, "retained paint id exceeds 256 bytes");
    EXPECT_EQ(r.validations, 1);
    EXPECT_TRUE(r.paints.empty());
    EXPECT_FALSE(store.admit_image(r, c, samples::placeholder_image(std::string(65, 'i'), 1)));
    EXPECT_EQ(r.code, "render image requires id/content identity of at most 64 bytes and a source");
    EXPECT_EQ(r.validations, 2);
    EXPECT_TRUE(r.images.empty());
}

TEST(StoreAdmission, ImageGenerationsOnlyMoveForward) {
    retained_resource_store store("main");
    resource_delta d = samples::delta();
    d.images = {samples::ready_image("logo", 3)};
    ASSERT_TRUE(store.commit_binding(samples::fragment("f", 1, {1}), d, 0).accepted);

    struct generation_case {
        std::int32_t generation;
        bool admitted;
        std::string code;
        // Tells how far an image got: a regressed one is refused before validation (0), a newer
        // one is validated (1), and the stored one repeated is compared without validation (0).
        std::int32_t validations;
    };
    const generation_case cases[] = {
        {2, false, "retained image logo generation regressed from 3 to 2", 0},
        {0, false, "retained image logo generation regressed from 3 to 0", 0},
        {4, true, "preflight-not-complete", 1},
        {3, true, "preflight-not-complete", 0},  // the stored generation, repeated exactly
    };
    // Each row gets a new result and context, so generation 4 staged by one row cannot affect the
    // test of generation 3 in the next.
    for (const auto& c : cases) {
        operation_result r;
        commit_context context;
        EXPECT_EQ(store.admit_image(r, context, samples::ready_image("logo", c.generation)), c.admitted)
            << c.generation;
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.validations, c.validations) << c.generation;
    }

    // Within one operation the newest generation admitted so far counts too.
    operation_result r;
    commit_context context;
    EXPECT_TRUE(store.admit_image(r, context, samples::placeholder_image("new", 5)));
    EXPECT_FALSE(store.admit_image(r, context, samples::placeholder_image("new", 4)));
    EXPECT_EQ(r.code, "retained image new generation regressed from 5 to 4");
    // logo@3 is stored and logo@7 is staged here. Generation 6 is above the stored one but below
    // the staged one, so the refusal names 7.
    EXPECT_TRUE(store.admit_image(r, context, samples::ready_image("logo", 7)));
    EXPECT_FALSE(store.admit_image(r, context, samples::ready_image("logo", 6)));
    EXPECT_EQ(r.code, "retained image logo generation regressed from 7 to 6");
}

// Past a few dozen records an operation's own admissions are found through an index: repeats,
// collisions, regressions and references must come out as they do for short lists.
TEST(StoreAdmission, LongListsOfOneOperationAreFoundByIdentity) {
    retained_resource_store store("main");
    retained_fragment f = samples::fragment("title", 1, {1, 2});
    f.commands[0].paintId = "p39";
    f.commands[1].kind = "image";
    f.commands[1].resourceId = "i20";
    f.commands[1].resourceGeneration = 2;
    resource_delta d = samples::delta();
    // The store is empty and records are staged in list order, so a record's list position is also
    // the row a reference gets: 39 for p39 and 20 for i20@2.
    for (int i = 0; i < 40; ++i) {
        d.paints.push_back(samples::paint("p" + std::to_string(i)));
        d.images.push_back(samples::placeholder_image("i" + std::to_string(i), 2));
    }
    d.paints.push_back(samples::paint("p5"));  // an exact repeat adds nothing
    // A second generation of i7 is a new record, so 41 images are staged and i7@3 gets row 40.
    d.images.push_back(samples::placeholder_image("i7", 3));

    const operation_result result = store.preflight(f, d, 0, true);
    ASSERT_EQ(result.code, "ok");
    EXPECT_EQ(result.paints.size(), 40u);
    EXPECT_EQ(result.images.size(), 41u);
    EXPECT_EQ(result.explicit_comparisons, 1);
    EXPECT_EQ(result.binding.paint_refs[0], 39);
    EXPECT_EQ(result.binding.image_refs[1], 20);

    // The last paint is the repeat of p5; changing its green turns the repeat into a collision.
    // Preflight stores nothing, so the requests here can keep using revision 0.
    resource_delta collides = d;
    collides.paints.back().green = 1;
    EXPECT_EQ(store.preflight(f, collides, 0, true).code, "retained paint identity collision for p5");
    resource_delta regresses = d;
    regresses.images.push_back(samples::placeholder_image("i7", 1));  // below the i7@3 admitted just before
    EXPECT_EQ(store.preflight(f, regresses, 0, true).code, "retained image i7 generation regressed from 3 to 1");

    // A copied result finds the same records.
    operation_result copy = result;
    // This context is new, so the lookup must work from the copied result without what the first
    // preflight's context held. An image needs both id and generation to match: i7@3 is row 40,
    // i7@4 gives -1.
    commit_context context;
    EXPECT_EQ(store.resolve_paint(copy, context, "p12"), 12);
    EXPECT_EQ(store.resolve_image(copy, context, "i7", 3), 40);
    EXPECT_EQ(store.resolve_image(copy, context, "i7", 4), -1);
}

}  // namespace
}  // namespace nevrane
