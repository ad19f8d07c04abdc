// Every commit runs with each of its allocations failing in turn: the failure must reach the
// caller as std::bad_alloc and leave the store exactly as before, consistent, and able to take
// the same commit again with the same outcome as a store that never ran out of memory.
#include "nevrane/retained/store/retained_resource_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "retained/resources/tests/resource_samples.h"
#include "retained/store/tests/store_samples.h"
#include "runtime/testing/allocation_failure.h"

namespace nevrane {
namespace {

// Everything a caller can read back from a store, for exact before/after comparisons.
struct store_contents {
    std::string snapshot;
    std::vector<paint_resource> paints;
    std::vector<image_resource> images;
    std::vector<glyph_alpha_resource> glyphs;
    std::vector<clip_resource> clips;
    std::vector<transform_resource> transforms;
    std::vector<std::int32_t> slots;   // per command slot: owner and the five references
    std::vector<std::int32_t> owners;  // per known owner: row, generation, slot of each command

    bool operator==(const store_contents&) const = default;
};

// The fragments last committed for each owner: what the store must hold.
using owner_fragments = std::vector<retained_fragment>;

store_contents contents_of(const retained_resource_store& store, const owner_fragments& fragments) {
    store_contents c;
    c.snapshot = samples::snapshot(store);
    for (std::int32_t r = 0; r < store.paint_count(); ++r) c.paints.push_back(store.paint_at_row(r));
    for (std::int32_t r = 0; r < store.image_count(); ++r) c.images.push_back(store.image_at_row(r));
    for (std::int32_t r = 0; r < store.glyph_alpha_count(); ++r) c.glyphs.push_back(store.glyph_alpha_at_row(r));
    for (std::int32_t r = 0; r < store.clip_count(); ++r) c.clips.push_back(store.clip_at_row(r));
    for (std::int32_t r = 0; r < store.transform_count(); ++r) c.transforms.push_back(store.transform_at_row(r));
    for (std::int32_t s = 0; s < store.command_count(); ++s) {
        c.slots.insert(c.slots.end(),
                       {store.command_owner(s), store.command_paint_ref(s), store.command_image_ref(s),
                        store.command_glyph_ref(s), store.command_clip_ref(s), store.command_transform_ref(s)});
    }
    for (const retained_fragment& f : fragments) {
        const std::int32_t row = store.find_owner(f.id);
        c.owners.push_back(row);
        if (row < 0) continue;
        c.owners.push_back(store.owner_generation(row));
        for (const retained_command& command : f.commands) c.owners.push_back(store.find_command_slot(command));
    }
    return c;
}

// What the store promises whatever happened: one row per owner, command slots exactly as many
// as the command count, every stored command found where its owner's row says it is.
void expect_consistent(const retained_resource_store& store, const owner_fragments& fragments,
                       const std::string& context) {
    std::int32_t bound = 0;
    std::int32_t commands = 0;
    for (const retained_fragment& f : fragments) {
        const std::int32_t row = store.find_owner(f.id);
        if (row < 0) continue;
        ++bound;
        EXPECT_LT(row, store.owner_count()) << context;
        for (const retained_command& command : f.commands) {
            ++commands;
            const std::int32_t slot = store.find_command_slot(command);
            EXPECT_GE(slot, 0) << context << ": sequence " << command.sequence;
            EXPECT_EQ(store.command_owner(slot), row) << context << ": sequence " << command.sequence;
        }
    }
    EXPECT_EQ(store.owner_count(), bound) << context;
    EXPECT_EQ(store.command_count(), commands) << context;
    EXPECT_EQ(store.command_owner(store.command_count()), -1) << context;
    if (store.command_count() > 0) {
        EXPECT_GE(store.command_owner(store.command_count() - 1), 0) << context;
    }
    EXPECT_EQ(store.entry_count(), store.paint_count() + store.image_count() + store.glyph_alpha_count() +
                                       store.clip_count() + store.transform_count())
        << context;
}

// A store at revision 2: "title" (1..3, image logo@1 and paint p) and "menu" (10..11).
struct bound_store {
    std::unique_ptr<retained_resource_store> store = std::make_unique<retained_resource_store>("main");
    owner_fragments fragments;

    bound_store() {
        retained_fragment title = samples::fragment("title", 1, {1, 2, 3});
        title.commands[0].paintId = "p";
        title.commands[1].kind = "image";
        title.commands[1].resourceId = "logo";
        title.commands[1].resourceGeneration = 1;
        resource_delta d = samples::delta();
        d.paints = {samples::paint("p")};
        d.images = {samples::ready_image("logo", 1, 2, 1)};
        EXPECT_EQ(store->commit_binding(title, d, 0).code, "ok");
        EXPECT_EQ(store->commit_binding(samples::fragment("menu", 1, {10, 11}), samples::delta(), 1).code, "ok");
        fragments = {title, samples::fragment("menu", 1, {10, 11})};
    }
};

// A new owner "side" using resources of every kind, among them a second generation of logo
// (the id's newest generation moves in the index).
void side_binding(retained_fragment& f, resource_delta& d) {
    f = samples::fragment("side", 1, {30, 31, 32, 33});
    f.commands[0].paintId = "q";
    f.commands[1].kind = "image";
    f.commands[1].resourceId = "logo";
    f.commands[1].resourceGeneration = 2;
    f.commands[1].clipId = "c";
    f.commands[2].kind = "glyphAlpha";
    f.commands[2].resourceId = samples::digest_id("7");
    f.commands[3].transformId = "t";
    d = samples::delta();
    d.paints = {samples::paint("q")};
    d.images = {samples::ready_image("logo", 2, 2, 2), samples::ready_image("icon", 1)};
    d.glyphs = {samples::glyph(samples::digest_id("7"), 2, 1)};
    d.clips = {samples::clip("c")};
    d.transforms = {samples::transform("t")};
}

// A newer "title" whose commands change kind and references, with new resources.
void title_update(retained_fragment& f, resource_delta& d) {
    f = samples::fragment("title", 2, {1, 2, 3});
    f.commands[0].kind = "image";
    f.commands[0].resourceId = "logo";
    f.commands[0].resourceGeneration = 2;
    f.commands[1].paintId = "q";
    f.commands[2].clipId = "c";
    f.commands[2].transformId = "t";
    d = samples::delta();
    d.paints = {samples::paint("q")};
    d.images = {samples::ready_image("logo", 2, 1, 2)};
    d.clips = {samples::clip("c")};
    d.transforms = {samples::transform("t")};
}

struct commit_case {
    const char* name;
    // Gets the store ready and answers the commit to run on it; the fragments it commits
    // replace or join the store's list once it succeeds.
    std::function<std::function<std::string()>(bound_store&, owner_fragments&)> prepare;
};

void replace_or_add(owner_fragments& list, const retained_fragment& f) {
    for (retained_fragment& known : list) {
        if (known.id == f.id) {
            known = f;
            return;
        }
    }
    list.push_back(f);
}

class StoreOutOfMemory : public ::testing::TestWithParam<commit_case> {};

TEST_P(StoreOutOfMemory, EveryFailedAllocationLeavesTheStoreAsItWas) {
    // The outcome and contents of the commit when memory never runs out.
    bound_store reference;
    owner_fragments committed;
    const std::string code = GetParam().prepare(reference, committed)();
    ASSERT_EQ(code, "ok");
    owner_fragments expected_fragments = reference.fragments;
    for (const retained_fragment& f : committed) replace_or_add(expected_fragments, f);
    const store_contents expected = contents_of(*reference.store, expected_fragments);

    std::unique_ptr<bound_store> subject;
    std::function<std::string()> commit;
    store_contents before;
    const std::size_t runs = testing::fail_each_allocation_in_turn(
        [&](std::size_t) {
            subject = std::make_unique<bound_store>();
            committed.clear();
            commit = GetParam().prepare(*subject, committed);
            before = contents_of(*subject->store, subject->fragments);
        },
        [&] { commit(); },
        [&](std::size_t n, bool swallowed) {
            const std::string context = "allocation " + std::to_string(n);
            ASSERT_FALSE(swallowed) << context << " failed without std::bad_alloc reaching the caller";
            EXPECT_TRUE(contents_of(*subject->store, subject->fragments) == before) << context;
            expect_consistent(*subject->store, subject->fragments, context);
            // Memory is back: the very same commit goes through as if nothing had happened.
            EXPECT_EQ(commit(), "ok") << context;
            EXPECT_TRUE(contents_of(*subject->store, expected_fragments) == expected) << context;
        });
    EXPECT_GT(runs, 10u);  // the commit allocates: the loop above did fail it
    EXPECT_TRUE(contents_of(*subject->store, expected_fragments) == expected);
    expect_consistent(*subject->store, expected_fragments, "no failure");
}

INSTANTIATE_TEST_SUITE_P(
    Commits, StoreOutOfMemory,
    ::testing::Values(
        commit_case{"Binding",
                    [](bound_store& s, owner_fragments& committed) -> std::function<std::string()> {
                        retained_fragment f;
                        resource_delta d;
                        side_binding(f, d);
                        committed = {f};
                        return [&s, f, d] { return s.store->commit_binding(f, d, 2).code; };
                    }},
        commit_case{"Update",
                    [](bound_store& s, owner_fragments& committed) -> std::function<std::string()> {
                        retained_fragment f;
                        resource_delta d;
                        title_update(f, d);
                        committed = {f};
                        return [&s, f, d] { return s.store->commit_update(f, d, 2).code; };
                    }},
        commit_case{"PreparedBinding",
                    // A commit that failed did not use up its prepared admission.
                    [](bound_store& s, owner_fragments& committed) -> std::function<std::string()> {
                        retained_fragment f;
                        resource_delta d;
                        side_binding(f, d);
                        committed = {f};
                        auto prepared = s.store->prepare_binding(f, d, 2);
                        return [&s, f, d, prepared] { return s.store->commit_prepared_binding(prepared, f, d).code; };
                    }},
        commit_case{"PreparedUpdate",
                    [](bound_store& s, owner_fragments& committed) -> std::function<std::string()> {
                        retained_fragment f;
                        resource_delta d;
                        title_update(f, d);
                        committed = {f};
                        auto prepared = s.store->prepare_update(f, d, 2);
                        return [&s, f, d, prepared] { return s.store->commit_prepared_update(prepared, f, d).code; };
                    }},
        commit_case{"CandidateBatch",
                    // "menu" uses the paint and the image generation the "title" item brings.
                    [](bound_store& s, owner_fragments& committed) -> std::function<std::string()> {
                        std::vector<retained_fragment> fragments(2);
                        std::vector<resource_delta> deltas(2);
                        title_update(fragments[0], deltas[0]);
                        fragments[1] = samples::fragment("menu", 2, {10, 11});
                        fragments[1].commands[0].paintId = "q";
                        fragments[1].commands[1].kind = "image";
                        fragments[1].commands[1].resourceId = "logo";
                        fragments[1].commands[1].resourceGeneration = 2;
                        deltas[1] = samples::delta();
                        deltas[1].glyphs = {samples::glyph(samples::digest_id("8"), 1, 1)};
                        committed = fragments;
                        auto batch = s.store->prepare_candidate_batch(fragments, deltas, 2);
                        EXPECT_EQ(batch->code(), "ok");
                        return [&s, fragments, deltas, batch] {
                            return s.store->commit_prepared_candidate_batch(batch, fragments, deltas).code;
                        };
                    }}),
    [](const ::testing::TestParamInfo<commit_case>& commit) { return std::string(commit.param.name); });

}  // namespace
}  // namespace nevrane
