/*
 * Exercises two-step admission into a retained_resource_store: a prepare call judges a fragment
 * and its resource delta against an expected revision and returns an admission object, and a later
 * commit call takes that object together with the same inputs. The commit goes through only if the
 * object came from this store, was accepted, fits the kind of commit, has not been used, still
 * matches the inputs, and the store's revision has not moved. Success advances the revision and
 * uses the object up, while a refusal leaves both as they were. The tests tell the refusals apart
 * by their exact message and compare store snapshots to show that nothing changed.
 */
#include "nevrane/retained/store/prepared_admission.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "retained/resources/tests/resource_samples.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "retained/store/tests/store_samples.h"

namespace nevrane {
namespace {

// Compares the verdict, the work counters, the resources to be added and the binding's reference
// lists one by one. These are non-fatal expectations, so a single run reports every field that
// differs.
void expect_same_result(const operation_result& rebuilt, const operation_result& preflighted) {
    EXPECT_EQ(rebuilt.accepted, preflighted.accepted);
    EXPECT_EQ(rebuilt.code, preflighted.code);
    EXPECT_EQ(rebuilt.validations, preflighted.validations);
    EXPECT_EQ(rebuilt.explicit_comparisons, preflighted.explicit_comparisons);
    EXPECT_EQ(rebuilt.payload_comparisons, preflighted.payload_comparisons);
    EXPECT_EQ(rebuilt.index_probes, preflighted.index_probes);
    EXPECT_EQ(rebuilt.paints, preflighted.paints);
    EXPECT_EQ(rebuilt.images, preflighted.images);
    EXPECT_EQ(rebuilt.glyphs, preflighted.glyphs);
    EXPECT_EQ(rebuilt.clips, preflighted.clips);
    EXPECT_EQ(rebuilt.transforms, preflighted.transforms);
    const owner_binding& a = rebuilt.binding;
    const owner_binding& b = preflighted.binding;
    EXPECT_EQ(a.owner, b.owner);
    EXPECT_EQ(a.generation, b.generation);
    EXPECT_EQ(a.first_sequence, b.first_sequence);
    EXPECT_EQ(a.last_sequence, b.last_sequence);
    EXPECT_EQ(a.commands, b.commands);
    EXPECT_EQ(a.paint_refs, b.paint_refs);
    EXPECT_EQ(a.image_refs, b.image_refs);
    EXPECT_EQ(a.glyph_refs, b.glyph_refs);
    EXPECT_EQ(a.clip_refs, b.clip_refs);
    EXPECT_EQ(a.transform_refs, b.transform_refs);
}

// A store at revision 1 holding owner "title" (sequences 1..3) and paint "p2"; `menu` is an
// acceptable binding that references resources of every kind, some of them already stored.
class PreparedStore : public ::testing::Test {
protected:
    // Runs before each test on a new store, taking it from revision 0 to 1. The tests below
    // therefore pass 1 as the expected revision for their first operation.
    void SetUp() override {
        resource_delta d = samples::delta();
        d.paints = {samples::paint("p2")};
        ASSERT_EQ(store.commit_binding(samples::fragment("title", 1, {1, 2, 3}), d, 0).code, "ok");

        // Sequences 10..13 stay clear of title's 1..3, and the owner is new, so the store can
        // accept it as a second binding.
        menu = samples::fragment("menu", 1, {10, 11, 12, 13});
        menu.commands[0].paintId = "p3";
        menu.commands[1].kind = "image";
        menu.commands[1].resourceId = "logo";
        menu.commands[1].resourceGeneration = 1;
        menu.commands[1].clipId = "c";
        menu.commands[2].kind = "glyphAlpha";
        menu.commands[2].resourceId = samples::digest_id("9");
        // Refers to a paint the store already holds, so the commit must resolve this command to
        // the stored paint and not to a newly added one.
        menu.commands[2].paintId = "p2";
        menu.commands[3].transformId = "t";
        menu_delta = samples::delta();
        // Of these three, p2 repeats the stored paint exactly; p1 and p3 are new.
        menu_delta.paints = {samples::paint("p1"), samples::paint("p2"), samples::paint("p3")};
        menu_delta.images = {samples::ready_image("logo", 1, 2, 2)};
        menu_delta.glyphs = {samples::glyph(samples::digest_id("9"), 3, 1)};
        menu_delta.clips = {samples::clip("c")};
        menu_delta.transforms = {samples::transform("t")};
    }

    retained_resource_store store{"main"};
    retained_fragment menu;
    resource_delta menu_delta;
};

TEST_F(PreparedStore, RebuiltResultIsThePreflightsAndAddsOnlyWhatItAdmitted) {
    const operation_result preflighted = store.preflight(menu, menu_delta, 1, true);
    ASSERT_EQ(preflighted.code, "ok");
    // The result lists only what would be added, so p2 is absent although the delta carries it.
    ASSERT_EQ(preflighted.paints, (std::vector<paint_resource>{samples::paint("p1"), samples::paint("p3")}));

    // The preflight changed nothing, so the store is still at revision 1 and the same expected
    // revision is good here.
    const auto prepared = store.prepare_binding(menu, menu_delta, 1);
    EXPECT_TRUE(prepared->accepted());
    EXPECT_EQ(prepared->code(), "ok");
    EXPECT_EQ(prepared->revision(), 1);
    EXPECT_TRUE(prepared->binding());
    EXPECT_FALSE(prepared->consumed());
    EXPECT_EQ(prepared->validations(), preflighted.validations);
    EXPECT_EQ(prepared->explicit_comparisons(), 1);  // p2 repeats the stored paint
    EXPECT_EQ(prepared->index_probes(), preflighted.index_probes);
    // rebuild_result is handed the inputs again, so the test first makes sure that they are the
    // prepared ones; a mismatch ends the test here.
    ASSERT_TRUE(prepared->inputs_match(menu, menu_delta));
    expect_same_result(prepared->rebuild_result(menu, menu_delta), preflighted);

    // Read before the commit, so that the later check measures growth: p1 and p3 make two, and p2
    // adds none.
    const std::int32_t paints = store.paint_count();
    const operation_outcome outcome = store.commit_prepared_binding(prepared, menu, menu_delta);
    EXPECT_EQ(outcome.code, "ok");
    EXPECT_EQ(outcome.revision, 2);
    EXPECT_EQ(outcome.validations, preflighted.validations);
    EXPECT_EQ(outcome.explicit_comparisons, 1);
    EXPECT_EQ(store.paint_count(), paints + 2);
    // One admission for title and one for menu; neither the preflight nor the prepare call counts.
    EXPECT_EQ(store.admission_count(), 2);
    EXPECT_TRUE(prepared->consumed());
    for (std::size_t l = 0; l < menu.commands.size(); ++l) {
        // Slots follow the order of commits, not the sequence numbers: title's three commands hold
        // 0..2, so menu's 10..13 land in 3..6.
        EXPECT_EQ(store.find_command_slot(menu.commands[l]), static_cast<std::int32_t>(3 + l));
    }
    // Owner 1 is menu, bound after title, and the second argument is the command's position within
    // that owner.
    EXPECT_EQ(store.paint_at_row(store.owner_command_paint_ref(1, 0)), samples::paint("p3"));
    EXPECT_EQ(store.paint_at_row(store.owner_command_paint_ref(1, 2)), samples::paint("p2"));
    EXPECT_EQ(store.image_at_row(store.owner_command_image_ref(1, 1)), menu_delta.images[0]);

    // The store is now at revision 2 and the object was prepared at 1, yet the answer is
    // "consumed", so that check comes before the one for staleness.
    EXPECT_EQ(store.commit_prepared_binding(prepared, menu, menu_delta).code,
              "retained resource prepared admission was already consumed");
}

TEST_F(PreparedStore, CommitChecksComeInOrderAndRefusalsChangeNothing) {
    const auto binding = store.prepare_binding(menu, menu_delta, 1);
    // Taken after the prepare call, so the comparison below covers the refused commits and the
    // second prepare.
    const std::string before = samples::snapshot(store);

    // The inputs and the revision are right here; only the kind differs, since a binding is
    // offered to the update commit.
    EXPECT_EQ(store.commit_prepared_update(binding, menu, menu_delta).code,
              "retained resource prepared admission kind does not match commit");
    // A refused preparation still returns an object. It carries the reason, and committing it
    // gives back that same reason without marking it consumed.
    const auto rejected = store.prepare_binding(samples::fragment("title", 1, {30}), samples::delta(), 1);
    EXPECT_FALSE(rejected->accepted());
    EXPECT_EQ(store.commit_prepared_binding(rejected, samples::fragment("title", 1, {30}), samples::delta()).code,
              "retained resource owner title is already bound");
    retained_fragment changed = menu;
    changed.tag = 9;
    EXPECT_EQ(store.commit_prepared_binding(binding, changed, menu_delta).code,
              "retained resource prepared admission inputs were changed");
    // A null admission is answered with the other-store message instead of being dereferenced.
    EXPECT_EQ(store.commit_prepared_binding(nullptr, menu, menu_delta).code,
              "retained resource prepared admission belongs to another store");

    EXPECT_EQ(samples::snapshot(store), before);
    EXPECT_FALSE(binding->consumed());
    EXPECT_FALSE(rejected->consumed());
    // The refusals left it usable: the right kind with the prepared inputs commits.
    EXPECT_EQ(store.commit_prepared_binding(binding, menu, menu_delta).code, "ok");
}

// Staleness depends on the store's revision alone, not on whether the operation in between touched
// the same owner or resources.
TEST_F(PreparedStore, AnyOperationOnTheStoreMakesItStale) {
    const auto update = store.prepare_update(samples::fragment("title", 2, {1, 2, 3}), samples::delta(), 1);
    ASSERT_TRUE(update->accepted());
    EXPECT_FALSE(update->binding());
    // Binds a different owner, which moves the revision from 1 to 2 and is enough to invalidate
    // the update prepared for title.
    ASSERT_EQ(store.commit_binding(menu, menu_delta, 1).code, "ok");
    EXPECT_EQ(store.commit_prepared_update(update, samples::fragment("title", 2, {1, 2, 3}), samples::delta()).code,
              "retained resource prepared admission is stale: expected 1, current 2");

    const auto before_close = store.prepare_update(samples::fragment("title", 2, {1, 2, 3}), samples::delta(), 2);
    // Closing counts as an operation too: it moves the revision from 2 to 3, and the commit
    // afterwards reports staleness.
    store.close();
    EXPECT_EQ(
        store.commit_prepared_update(before_close, samples::fragment("title", 2, {1, 2, 3}), samples::delta()).code,
        "retained resource prepared admission is stale: expected 2, current 3");
}

TEST_F(PreparedStore, AnotherStoreIsRefusedBeforeAnyOtherCheck) {
    // The twin has the same name and reaches the same revision as the fixture's store, so neither
    // can serve to tell the two apart.
    auto twin = std::make_unique<retained_resource_store>("main");
    ASSERT_EQ(twin->commit_binding(samples::fragment("title", 1, {1, 2, 3}), samples::delta(), 0).code, "ok");
    const auto theirs = twin->prepare_binding(menu, menu_delta, 1);
    ASSERT_TRUE(theirs->accepted());
    twin->close();  // stale on its own store now, and it outlives that store below
    twin.reset();

    const std::string before = samples::snapshot(store);
    // The admission is unused and its inputs match, and the store that made it no longer exists.
    // The refusal must therefore work without reaching into that store.
    EXPECT_EQ(store.commit_prepared_binding(theirs, menu, menu_delta).code,
              "retained resource prepared admission belongs to another store");
    EXPECT_EQ(samples::snapshot(store), before);

    const auto consumed = store.prepare_binding(menu, menu_delta, 1);
    retained_resource_store other("main");
    ASSERT_EQ(store.commit_prepared_binding(consumed, menu, menu_delta).code, "ok");
    // This call would fail on other grounds as well: the object is consumed, it was made for a
    // binding, and the inputs are empty. The expected message shows that ownership is checked
    // first.
    EXPECT_EQ(other.commit_prepared_update(consumed, retained_fragment{}, resource_delta{}).code,
              "retained resource prepared admission belongs to another store");
}

// One edit to the fragment or the delta, with a name to identify the row when an expectation
// fails.
struct input_change {
    const char* name;
    std::function<void(retained_fragment&, resource_delta&)> change;
};

// Matching goes by value and by order: swapping two paints or two commands counts as a change,
// while separately built equal objects do not.
TEST_F(PreparedStore, ChangedInputsAreNoticedAndRebuiltOnesAccepted) {
    const input_change changes[] = {
        {"paints reordered", [](auto&, auto& d) { std::swap(d.paints[0], d.paints[2]); }},
        {"image payload", [](auto&, auto& d) { d.images[0].payload[3] = 'b'; }},
        {"paint added", [](auto&, auto& d) { d.paints.push_back(samples::paint("p4")); }},
        {"clip removed", [](auto&, auto& d) { d.clips.clear(); }},
        {"glyph source", [](auto&, auto& d) { d.glyphs[0].source = "other"; }},
        {"transform rotation", [](auto&, auto& d) { d.transforms[0].rotation = 1; }},
        {"command value18", [](auto& f, auto&) { f.commands[3].value18 = 1; }},
        {"commands reordered", [](auto& f, auto&) { std::swap(f.commands[0], f.commands[3]); }},
        {"command added", [](auto& f, auto&) { f.commands.push_back(samples::command("menu", 14)); }},
        {"fragment source", [](auto& f, auto&) { f.source = "other"; }},
        {"dependency key", [](auto& f, auto&) { f.dependencySignature.keys[4] = "k6"; }},
    };
    // One admission serves all the rows and the final commit, which works only because a refused
    // commit does not consume it.
    const auto prepared = store.prepare_binding(menu, menu_delta, 1);
    for (const auto& c : changes) {
        // Fresh copies for each row keep the edits from adding up, so a row cannot pass thanks to
        // an earlier one.
        retained_fragment f = menu;
        resource_delta d = menu_delta;
        c.change(f, d);
        EXPECT_FALSE(prepared->inputs_match(f, d)) << c.name;
        // The commit must reach the same verdict as inputs_match, so that a caller who skips the
        // query is still refused.
        EXPECT_EQ(store.commit_prepared_binding(prepared, f, d).code,
                  "retained resource prepared admission inputs were changed")
            << c.name;
    }

    // Equal values built anew, not copies of the prepared objects, are the same inputs.
    retained_fragment rebuilt = samples::fragment("menu", 1, {});
    for (const retained_command& c : menu.commands) rebuilt.commands.push_back(retained_command(c));
    resource_delta again = samples::delta();
    again.paints = {samples::paint("p1"), samples::paint("p2"), samples::paint("p3")};
    again.images = {samples::ready_image("logo", 1, 2, 2)};
    again.glyphs = {samples::glyph(samples::digest_id("9"), 3, 1)};
    again.clips = {samples::clip("c")};
    again.transforms = {samples::transform("t")};
    EXPECT_EQ(store.commit_prepared_binding(prepared, rebuilt, again).code, "ok");
}

// Long payloads are compared without building their keys: every field around the payload and
// every byte of it must still count.
TEST(PreparedAdmission, LongPayloadsMatchExactly) {
    // An empty store at revision 0, which is why 0 is the expected revision in the prepare call
    // below.
    retained_resource_store store("main");
    retained_fragment f = samples::fragment("photo", 1, {1, 2});
    f.commands[0].kind = "image";
    f.commands[0].resourceId = "photo";
    f.commands[0].resourceGeneration = 1;
    f.commands[1].kind = "glyphAlpha";
    f.commands[1].resourceId = samples::digest_id("1");
    resource_delta d = samples::delta();
    d.images = {samples::ready_image("photo", 1, 64, 64)};
    d.glyphs = {samples::glyph(samples::digest_id("1"), 64, 64)};
    const auto prepared = store.prepare_binding(f, d, 0);
    ASSERT_TRUE(prepared->accepted());
    // The unchanged inputs must match first; otherwise the negative rows below would prove
    // nothing.
    ASSERT_TRUE(prepared->inputs_match(f, d));

    const input_change changes[] = {
        {"image payload first byte", [](auto&, auto& changed) { changed.images[0].payload.front() = 'b'; }},
        {"image payload last byte", [](auto&, auto& changed) { changed.images[0].payload.back() = 'b'; }},
        {"image payload longer", [](auto&, auto& changed) { changed.images[0].payload += "aa"; }},
        {"image content identity", [](auto&, auto& changed) { changed.images[0].contentIdentity = "c-other"; }},
        {"image source", [](auto&, auto& changed) { changed.images[0].source = "ne"; }},
        {"image payload spells the source",
         [](auto&, auto& changed) {
             // The added text looks like a separator followed by a length-prefixed source, while
             // the real source is emptied. A comparison that ran the fields together without
             // minding where the payload ends could take the moved text for the old source.
             changed.images[0].payload += "|3:net";
             changed.images[0].source.clear();
         }},
        {"glyph payload middle byte", [](auto&, auto& changed) { changed.glyphs[0].payload[4096] = '0'; }},
        {"glyph source", [](auto&, auto& changed) { changed.glyphs[0].source = "fonts"; }},
    };
    for (const auto& c : changes) {
        retained_fragment changed_fragment = f;
        resource_delta changed = d;
        c.change(changed_fragment, changed);
        EXPECT_FALSE(prepared->inputs_match(changed_fragment, changed)) << c.name;
    }
    // The original inputs still commit after all the failed matches, so asking does not alter the
    // admission.
    EXPECT_EQ(store.commit_prepared_binding(prepared, f, d).code, "ok");
    // The store began empty, so the image sits in row 0, and the full comparison shows that its
    // long payload was stored intact.
    EXPECT_EQ(store.image_at_row(0), d.images[0]);
}

}  // namespace
}  // namespace nevrane
