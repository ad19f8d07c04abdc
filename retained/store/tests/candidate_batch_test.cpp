/*
 * Tests candidate batches, which check several owner updates against one revision and commit them
 * in a single step. The fixture's store starts each of its tests at revision 3 with three bound
 * owners. A test passes parallel lists of fragments and deltas to be prepared, reads the verdict
 * from the returned object, and passes the lists again to commit. Refusals are checked by
 * comparing snapshots of the store from before and after. A store subclass looks into the shared
 * context, and a second store shows that a batch is tied to the store that prepared it.
 */
#include "nevrane/retained/store/prepared_candidate_batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "retained/resources/tests/resource_samples.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "retained/store/tests/store_samples.h"

namespace nevrane {
namespace {

using fragment_list = std::vector<retained_fragment>;
using delta_list = std::vector<resource_delta>;

// Owners "title" (1..3), "menu" (10..11) and "footer" (20) bound at revisions 0..2.
class BatchStore : public ::testing::Test {
protected:
    void SetUp() override { bind_owners(store); }

    // Static and given the store, so that tests can build a second store with the same content. A
    // failed ASSERT leaves this function but not the test that called it.
    static void bind_owners(retained_resource_store& s) {
        // The last argument is the revision the commit expects; each commit raises it by one, so
        // the order of these three lines is fixed. Their order also gives the owner rows: title 0,
        // menu 1, footer 2.
        ASSERT_EQ(s.commit_binding(samples::fragment("title", 1, {1, 2, 3}), samples::delta(), 0).code, "ok");
        ASSERT_EQ(s.commit_binding(samples::fragment("menu", 1, {10, 11}), samples::delta(), 1).code, "ok");
        ASSERT_EQ(s.commit_binding(samples::fragment("footer", 1, {20}), samples::delta(), 2).code, "ok");
    }

    // Three updates that lean on each other: "menu" uses paint p and image logo that only
    // "title" brings, re-offers p unchanged and adds paint r after title's; "footer" uses menu's
    // transform and title's clip.
    void make_three_updates() {
        // Generation 2 follows the bound generation 1, and the sequences are the same as at the
        // binding, because an update may not change them.
        fragments = {samples::fragment("title", 2, {1, 2, 3}), samples::fragment("menu", 2, {10, 11}),
                     samples::fragment("footer", 2, {20})};
        deltas = {samples::delta(), samples::delta(), samples::delta()};
        // With q before p, and no paints in the store, q becomes entry 0 and p entry 1. A test
        // below relies on these numbers.
        deltas[0].paints = {samples::paint("q"), samples::paint("p")};
        deltas[0].images = {samples::ready_image("logo", 1, 2, 1)};
        deltas[0].clips = {samples::clip("c")};
        fragments[0].commands[2].paintId = "q";
        // The repeated p is compared with the staged one and adds no entry, so r becomes entry 2.
        deltas[1].paints = {samples::paint("p"), samples::paint("r")};
        deltas[1].transforms = {samples::transform("t")};
        fragments[1].commands[0].paintId = "p";
        fragments[1].commands[1].paintId = "r";
        // The image command names generation 1, the one title's delta brings for logo.
        fragments[1].commands[1].kind = "image";
        fragments[1].commands[1].resourceId = "logo";
        fragments[1].commands[1].resourceGeneration = 1;
        // The glyph comes in footer's own delta, so this item also covers a command that uses a
        // record from its own request.
        deltas[2].glyphs = {samples::glyph(samples::digest_id("5"), 2, 2)};
        fragments[2].commands[0].kind = "glyphAlpha";
        fragments[2].commands[0].resourceId = samples::digest_id("5");
        // The transform comes from item 1 and the clip from item 0, so footer depends on both
        // earlier items.
        fragments[2].commands[0].transformId = "t";
        fragments[2].commands[0].clipId = "c";
    }

    retained_resource_store store{"main"};
    fragment_list fragments;
    delta_list deltas;
};

// One row of a table test: make fills or edits the two lists, code is the expected answer, and
// name is printed when a check fails.
struct batch_case {
    const char* name;
    std::function<void(fragment_list&, delta_list&)> make;
    std::string code;
};

TEST_F(BatchStore, PreparationRefusesBeforeAnyItemRuns) {
    const auto title = samples::fragment("title", 2, {1, 2, 3});
    // clang-format off
    const batch_case cases[] = {
        {"no items", [](auto&, auto&) {}, "retained resource candidate batch requires 1..4096 parallel fragment/delta items"},
        {"4097 items", [&](auto& f, auto& d) { f.assign(4097, title); d.assign(4097, samples::delta()); },
         "retained resource candidate batch requires 1..4096 parallel fragment/delta items"},
        {"3 fragments, 2 deltas", [&](auto& f, auto& d) { f.assign(3, title); d.assign(2, samples::delta()); },
         "retained resource candidate batch requires 1..4096 parallel fragment/delta items"},
        {"65537 commands", [&](auto& f, auto& d) {
             // The second fragment is cut from three commands to one, giving 65536 + 1 = 65537.
             // The limit therefore applies to the sum over all items, since neither fragment
             // passes it alone.
             f.assign(2, title);
             f[0].commands.assign(65536, samples::command("title", 1));
             f[1].commands.resize(1);
             d.assign(2, samples::delta());
         }, "retained resource candidate batch exceeds 65536 commands or delta entries"},
        {"65537 delta entries", [&](auto& f, auto& d) {
             f.assign(2, title);
             d.assign(2, samples::delta());
             // The sum is 65535 + 2 = 65537, spread over two items and two kinds of record, so
             // both have to be added up to find it.
             d[0].paints.assign(65535, samples::paint("p"));
             d[1].clips.assign(2, samples::clip("c"));
         }, "retained resource candidate batch exceeds 65536 commands or delta entries"},
        // Each passes the limits and stops at a later step.
        {"4096 items", [&](auto& f, auto& d) { f.assign(4096, title); d.assign(4096, samples::delta()); },
         "retained resource candidate batch duplicates owner title"},
        {"65536 commands", [&](auto& f, auto& d) {
             // One fragment with exactly 65536 commands is within the limit. They all carry
             // sequence 1, so the search for duplicates is what stops it.
             f = {title};
             f[0].commands.assign(65536, samples::command("title", 1));
             d = {samples::delta()};
         }, "retained resource candidate batch duplicates command sequence 1"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Each case starts from empty lists, which the first case leaves as they are.
        fragment_list f;
        delta_list d;
        c.make(f, d);
        const std::string before = samples::snapshot(store);
        const auto batch = store.prepare_candidate_batch(f, d, 3);
        EXPECT_FALSE(batch->accepted()) << c.name;
        EXPECT_EQ(batch->code(), c.code) << c.name;
        // A refused batch still reports the revision that it was asked to use.
        EXPECT_EQ(batch->revision(), 3) << c.name;
        EXPECT_EQ(batch->item_count(), 0) << c.name;
        EXPECT_EQ(samples::snapshot(store), before) << c.name;
    }

    const fragment_list one{title};
    const delta_list none{samples::delta()};
    // The store is at revision 3, so 2 is stale. No context probes are counted, so the refusal
    // comes before any lookup in the context.
    const auto stale = store.prepare_candidate_batch(one, none, 2);
    EXPECT_EQ(stale->code(), "retained resource store stale revision: expected 2, current 3");
    EXPECT_EQ(stale->context_probes(), 0);
    store.close();
    // The empty lists and revision 99 are wrong as well, so this shows that the open test comes
    // before the others.
    EXPECT_EQ(store.prepare_candidate_batch({}, {}, 99)->code(), "retained resource store is not open");
}

TEST_F(BatchStore, DuplicatesAndItemFailuresName) {
    struct failure_case {
        const char* name;
        fragment_list fragments;
        std::int32_t items;  // accepted before the failure; they stay in the batch
        std::string code;
    };
    // This delta goes with the second item in all cases. It matters in the last one, where the
    // first item needs p before the second has brought it.
    resource_delta with_p = samples::delta();
    with_p.paints = {samples::paint("p")};
    retained_fragment menu_using_p = samples::fragment("menu", 2, {10, 11});
    menu_using_p.commands[0].paintId = "p";  // only the later item brings it
    // clang-format off
    const failure_case cases[] = {
        {"owner twice", {samples::fragment("title", 2, {1, 2, 3}), samples::fragment("title", 3, {4})}, 0,
         "retained resource candidate batch duplicates owner title"},
        {"sequence 7 twice", {samples::fragment("a", 2, {5, 7}), samples::fragment("b", 2, {7})}, 0,
         "retained resource candidate batch duplicates command sequence 7"},
        {"first item unbound", {samples::fragment("side", 1, {30}), samples::fragment("title", 2, {1, 2, 3})}, 0,
         "retained resource candidate batch item 0: retained resource owner side requires an initial binding"},
        {"second item unbound", {samples::fragment("title", 2, {1, 2, 3}), samples::fragment("side", 1, {30})}, 1,
         "retained resource candidate batch item 1: retained resource owner side requires an initial binding"},
        {"paint of a later item", {menu_using_p, samples::fragment("title", 2, {1, 2, 3})}, 0,
         "retained resource candidate batch item 0: retained resource owner menu references missing paint p"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The deltas stay the same for all cases, so the outcome depends on the fragments alone.
        const delta_list d{samples::delta(), with_p};
        const auto batch = store.prepare_candidate_batch(c.fragments, d, 3);
        EXPECT_FALSE(batch->accepted()) << c.name;
        // Owners a and b are not bound either, yet their case reports the repeated sequence, so
        // duplicates are looked for before any item is checked.
        EXPECT_EQ(batch->code(), c.code) << c.name;
        EXPECT_EQ(batch->item_count(), c.items) << c.name;
        const std::string before = samples::snapshot(store);
        // Committing a refused batch gives back the code from its preparation, changes nothing and
        // does not consume the batch.
        EXPECT_EQ(store.commit_prepared_candidate_batch(batch, c.fragments, d).code, c.code) << c.name;
        EXPECT_EQ(samples::snapshot(store), before) << c.name;
        EXPECT_FALSE(batch->consumed()) << c.name;
    }
}

// Sees the context every item of a batch is checked in.
class context_watching_store : public retained_resource_store {
public:
    using retained_resource_store::retained_resource_store;
    // One value for each item that reached its preflight, in the order they were checked.
    std::vector<std::int32_t> bucket_counts;

    // Preparing a batch calls the virtual preflight for its items, so this override sees the
    // shared context and then hands over to the real checks.
    operation_result preflight_in_context(const retained_fragment& f, const resource_delta& d, std::int32_t rev,
                                          bool binding, commit_context& c) override {
        bucket_counts.push_back(c.resource_index.bucket_count());
        // The three indexes of a context are expected to have the same size, so recording one of
        // them is enough.
        EXPECT_EQ(c.owner_index.bucket_count(), c.resource_index.bucket_count());
        EXPECT_EQ(c.sequence_index.bucket_count(), c.resource_index.bucket_count());
        return retained_resource_store::preflight_in_context(f, d, rev, binding, c);
    }
};

// The expected sizes follow items + commands + 2 * entries, raised to a power of two and held
// between 64 and 8192. One item with 63 commands gives 64 and keeps 64; with 128 commands it gives
// 129 and needs 256. The last case gives 1 + 4096 + 16000 = 20097 and stops at 8192.
TEST(CandidateBatch, BucketsGrowWithItemsCommandsAndEntries) {
    struct bucket_case {
        std::int32_t items, commands_per_item, entries_per_item, buckets;
    };
    // clang-format off
    const bucket_case cases[] = {
        {10, 10, 5, 256},  // 10 + 100 + 2 * 50 = 210
        {1, 1, 0, 64},     {1, 63, 0, 64},      {1, 127, 0, 128},  // 128 keys fit 128 buckets
        {1, 128, 0, 256},  {1, 4096, 8000, 8192},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Each case needs a new store, so that its list of bucket counts starts empty.
        context_watching_store store("main");
        fragment_list f;
        delta_list d;
        std::int32_t sequence = 0;
        for (std::int32_t i = 0; i < c.items; ++i) {
            f.push_back(samples::fragment("o" + std::to_string(i), 1, {}));
            for (std::int32_t k = 0; k < c.commands_per_item; ++k) {
                // The sequence keeps counting across items. A repeated one would end the
                // preparation before any context was seen.
                f.back().commands.push_back(samples::command(f.back().id, sequence++));
            }
            d.push_back(samples::delta());
            // The same paint can be repeated because just the number of entries matters: the first
            // item is refused as unbound before any record of its delta is admitted.
            d.back().paints.assign(static_cast<std::size_t>(c.entries_per_item), samples::paint("p"));
        }
        const auto batch = store.prepare_candidate_batch(f, d, 0);
        // The batch stops at its first failing item, so exactly one preflight is seen.
        ASSERT_EQ(store.bucket_counts.size(), 1u) << c.items;  // the first item is not bound
        EXPECT_EQ(store.bucket_counts[0], c.buckets) << c.items << " " << c.commands_per_item;
    }
}

// Prepares the three updates as a batch, commits them, and compares the store with one that took
// the same updates one at a time. Equal references in both show that the entry numbers given
// during preparation are the rows the records finally got.
TEST_F(BatchStore, ItemsSeeEarlierItemsAndCommitToTheRowsTheyNamed) {
    make_three_updates();
    const auto batch = store.prepare_candidate_batch(fragments, deltas, 3);
    ASSERT_EQ(batch->code(), "ok");
    ASSERT_TRUE(batch->accepted());
    EXPECT_EQ(batch->item_count(), 3);
    EXPECT_EQ(batch->validations(), 7);           // q, p, logo, c, r, t and the glyph; p again adds nothing
    EXPECT_EQ(batch->explicit_comparisons(), 1);  // menu's p against title's staged p
    EXPECT_GT(batch->context_probes(), 0);
    EXPECT_EQ(batch->first_further_counter(), 0);
    EXPECT_EQ(batch->second_further_counter(), 0);
    // The batch needs the fragment and delta of an item again to rebuild its result.
    const operation_result menu = batch->item_result(1, fragments[1], deltas[1]);
    // The list holds r alone, because p was already staged by title and is not new for menu.
    EXPECT_EQ(menu.paints, (std::vector<paint_resource>{samples::paint("r")}));
    EXPECT_EQ(menu.binding.paint_refs, (std::vector<std::int32_t>{1, 2}));  // p staged by title, r its own
    // The store has no images, so logo is the first and gets entry 0.
    EXPECT_EQ(menu.binding.image_refs[1], 0);

    // The same updates one by one on a store of the same content.
    retained_resource_store single("main");
    bind_owners(single);
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        // The revision is read anew each time, since every single update moves it by one.
        ASSERT_EQ(single.commit_update(fragments[i], deltas[i], single.revision()).code, "ok");
    }

    // Read after the preparation, so the difference checked below is what the commit itself adds.
    const std::int32_t validations = store.validation_count();
    const operation_outcome outcome = store.commit_prepared_candidate_batch(batch, fragments, deltas);
    ASSERT_EQ(outcome.code, "ok");
    // The whole batch counts as one step from 3 to 4, while the other store went from 3 to 6. The
    // admission count likewise goes from three bindings to 4.
    EXPECT_EQ(outcome.revision, 4);
    EXPECT_EQ(outcome.validations, 7);
    EXPECT_EQ(outcome.explicit_comparisons, 1);
    EXPECT_EQ(store.revision(), 4);
    EXPECT_EQ(store.admission_count(), 4);
    EXPECT_EQ(store.validation_count(), validations + 7);
    EXPECT_TRUE(batch->consumed());

    EXPECT_EQ(store.entry_count(), single.entry_count());
    // These are q, p and r; the second offer of p made no row.
    EXPECT_EQ(store.paint_count(), 3);
    EXPECT_EQ(store.payload_bytes(), single.payload_bytes());
    // Walks all six command slots, so commands without a reference are compared as well.
    for (std::int32_t slot = 0; slot < store.command_count(); ++slot) {
        EXPECT_EQ(store.command_paint_ref(slot), single.command_paint_ref(slot)) << slot;
        EXPECT_EQ(store.command_image_ref(slot), single.command_image_ref(slot)) << slot;
        EXPECT_EQ(store.command_glyph_ref(slot), single.command_glyph_ref(slot)) << slot;
        EXPECT_EQ(store.command_clip_ref(slot), single.command_clip_ref(slot)) << slot;
        EXPECT_EQ(store.command_transform_ref(slot), single.command_transform_ref(slot)) << slot;
    }
    // Every reference named at preparation is the row that holds the named record now.
    EXPECT_EQ(store.paint_at_row(store.owner_command_paint_ref(1, 0)).id, "p");
    EXPECT_EQ(store.paint_at_row(store.owner_command_paint_ref(1, 1)).id, "r");
    EXPECT_EQ(store.image_at_row(store.owner_command_image_ref(1, 1)), deltas[0].images[0]);
    EXPECT_EQ(store.clip_at_row(store.owner_command_clip_ref(2, 0)), deltas[0].clips[0]);
    EXPECT_EQ(store.transform_at_row(store.owner_command_transform_ref(2, 0)), deltas[1].transforms[0]);
    EXPECT_EQ(store.glyph_alpha_at_row(store.owner_command_glyph_ref(2, 0)), deltas[2].glyphs[0]);
    // The lookup by command must still work after the batch has replaced the commands of all three
    // owners.
    for (const retained_fragment& f : fragments) {
        for (const retained_command& c : f.commands) EXPECT_GE(store.find_command_slot(c), 0) << c.sequence;
    }

    // The batch was made at revision 3 and the store is now at 4, so it is stale as well. The
    // answer shows that being consumed is tested first.
    EXPECT_EQ(store.commit_prepared_candidate_batch(batch, fragments, deltas).code,
              "retained resource prepared candidate batch was already consumed");
    EXPECT_EQ(store.revision(), 4);
}

// Tries one accepted batch with wrong inputs, with the wrong store and as a null pointer, and then
// commits it, which works only if none of the refusals used it up.
TEST_F(BatchStore, CommitChecksRefuseWithoutChangingStoreOrBatch) {
    make_three_updates();
    const auto batch = store.prepare_candidate_batch(fragments, deltas, 3);
    ASSERT_TRUE(batch->accepted());
    // This store has the same surface and the same three owners, so its content alone would not
    // set it apart.
    retained_resource_store other("main");
    bind_owners(other);
    other.commit_binding(samples::fragment("x", 1, {99}), samples::delta(), 3);  // same revision as store

    // clang-format off
    const batch_case cases[] = {
        {"reordered", [](auto& f, auto& d) { std::swap(f[0], f[1]); std::swap(d[0], d[1]); },
         "retained resource prepared candidate batch inputs were changed or reordered"},
        {"one fragment more", [](auto& f, auto& d) { f.push_back(f[0]); d.push_back(d[0]); },
         "retained resource prepared candidate batch inputs were changed or reordered"},
        {"one fragment less", [](auto& f, auto& d) { f.pop_back(); d.pop_back(); },
         "retained resource prepared candidate batch inputs were changed or reordered"},
        {"a delta changed", [](auto&, auto& d) { d[2].glyphs[0].payload[0] = '0'; },
         "retained resource prepared candidate batch inputs were changed or reordered"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The cases change copies, because the original lists are needed for the commit that has
        // to succeed.
        fragment_list f = fragments;
        delta_list d = deltas;
        c.make(f, d);
        const std::string before = samples::snapshot(store);
        EXPECT_EQ(store.commit_prepared_candidate_batch(batch, f, d).code, c.code) << c.name;
        EXPECT_EQ(samples::snapshot(store), before) << c.name;
    }
    // The other store is at revision 4 and the batch was made at 3, so this also shows that the
    // owning store is tested before staleness.
    EXPECT_EQ(other.commit_prepared_candidate_batch(batch, fragments, deltas).code,
              "retained resource prepared candidate batch belongs to another store");
    // A null batch gets the same answer as one from another store.
    EXPECT_EQ(store.commit_prepared_candidate_batch(nullptr, fragments, deltas).code,
              "retained resource prepared candidate batch belongs to another store");
    EXPECT_FALSE(batch->consumed());

    // Still committable after the refusals; a batch of the second store is refused even once
    // this store has moved on.
    const auto theirs = other.prepare_candidate_batch({samples::fragment("x", 2, {99})}, {samples::delta()}, 4);
    ASSERT_TRUE(theirs->accepted());
    EXPECT_EQ(store.commit_prepared_candidate_batch(batch, fragments, deltas).code, "ok");
    EXPECT_EQ(store.commit_prepared_candidate_batch(theirs, {samples::fragment("x", 2, {99})}, {samples::delta()}).code,
              "retained resource prepared candidate batch belongs to another store");
}

TEST_F(BatchStore, AMovedRevisionMakesTheBatchStale) {
    make_three_updates();
    const auto batch = store.prepare_candidate_batch(fragments, deltas, 3);
    ASSERT_TRUE(batch->accepted());
    // The new owner has nothing to do with the batch, but any commit moves the revision from 3 to
    // 4, and that is enough to make the batch stale.
    ASSERT_EQ(store.commit_binding(samples::fragment("side", 1, {30}), samples::delta(), 3).code, "ok");
    EXPECT_EQ(store.commit_prepared_candidate_batch(batch, fragments, deltas).code,
              "retained resource prepared candidate batch is stale: expected 3, current 4");

    // Observes the second batch without keeping it alive, so its release can be checked after the
    // block.
    std::weak_ptr<prepared_candidate_batch> watched;
    {
        auto store_gone = std::make_unique<retained_resource_store>("main");
        bind_owners(*store_gone);
        auto outlives = store_gone->prepare_candidate_batch(fragments, deltas, 3);
        ASSERT_TRUE(outlives->accepted());
        // The batch outlives the store that made it. The commit below must still be able to tell
        // that it belongs elsewhere, without touching the destroyed store.
        store_gone.reset();
        EXPECT_EQ(store.commit_prepared_candidate_batch(outlives, fragments, deltas).code,
                  "retained resource prepared candidate batch belongs to another store");
        watched = outlives;
    }
    // The last shared pointer went away with the block, so this would fail if the store that
    // refused the batch had kept a reference to it.
    EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace nevrane
