/*
 * Tests that a store applies a binding or an update whole or leaves everything as it was. The
 * BoundStore fixture commits two owners, and the tests built on it vary a request and check the
 * returned code, the revision and what the store holds afterwards. Preflight yields the code and
 * the references from commands to resource rows; a commit refuses with the same code or publishes
 * those rows. An accepted commit must name the current revision and raises it by one, so the
 * commits in a test depend on their order.
 */
#include "nevrane/retained/store/retained_resource_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "retained/resources/tests/resource_samples.h"
#include "retained/store/tests/store_samples.h"

namespace nevrane {
namespace {

// A store at revision 2 with owner "title" (sequences 20..30, an image command on logo@5) and
// owner "menu" (40..41).
class BoundStore : public ::testing::Test {
protected:
    // The second commit names revision 1, which the first one produced. Command slots follow
    // commit order: title takes 0 to 2 and menu takes 3 and 4.
    void SetUp() override {
        resource_delta d = samples::delta();
        d.paints = {samples::paint("p")};
        d.images = {samples::ready_image("logo", 5)};
        title = samples::fragment("title", 1, {20, 25, 30});
        title.commands[1].kind = "image";
        title.commands[1].resourceId = "logo";
        title.commands[1].resourceGeneration = 5;
        title.commands[2].paintId = "p";
        ASSERT_EQ(store.commit_binding(title, d, 0).code, "ok");
        ASSERT_EQ(store.commit_binding(samples::fragment("menu", 1, {40, 41}), samples::delta(), 1).code, "ok");
    }

    // Raising the generation from 1 to 2 is enough to make the stored fragment a valid update; its
    // references resolve to rows stored by SetUp.
    retained_fragment newer_title() const {
        retained_fragment f = title;
        f.generation = 2;
        return f;
    }

    retained_resource_store store{"main"};
    retained_fragment title;
};

struct request_case {
    const char* name;
    // Edits the request in place: fragment, delta, expected revision, and whether it is sent as a
    // binding or as an update.
    std::function<void(retained_fragment&, resource_delta&, std::int32_t&, bool&)> change;
    std::string code;
};

// Each request starts as an acceptable update of "title" at the current revision.
TEST_F(BoundStore, RejectionsReportTheirCheckAndChangeNothing) {
    const request_case cases[] = {
        {"stale", [](auto&, auto&, auto& rev, auto&) { rev = 1; },
         "retained resource store stale revision: expected 1, current 2"},
        {"surface case", [](auto&, auto& d, auto&, auto&) { d.surface = "Main"; },
         "retained resource delta surface does not match store"},
        {"fragment", [](auto& f, auto&, auto&, auto&) { f.commands.clear(); },
         "fragment title requires 1..4096 commands"},
        {"bound twice", [](auto&, auto&, auto&, auto& binding) { binding = true; },
         "retained resource owner title is already bound"},
        {"unbound", [](auto& f, auto&, auto&, auto&) { f = samples::fragment("other", 2, {1}); },
         "retained resource owner other requires an initial binding"},
        {"same generation", [](auto& f, auto&, auto&, auto&) { f.generation = 1; },
         "retained resource owner title requires a newer fragment generation"},
        {"one command more", [](auto& f, auto&, auto&, auto&) { f.commands.push_back(samples::command("title", 31)); },
         "retained resource owner title must preserve its exact command range"},
        {"sequence changed", [](auto& f, auto&, auto&, auto&) { f.commands[2].sequence = 29; },
         "retained resource owner title must preserve its exact command range"},
        {"image regressed", [](auto& f, auto&, auto&, auto&) { f.commands[1].resourceGeneration = 4; },
         "retained resource owner title image logo generation regressed from 5 to 4"},
        {"delta too large", [](auto&, auto& d, auto&, auto&) { d.paints.assign(65537, samples::paint("p")); },
         "retained resource delta exceeds 65536 entries"},
        {"collision",
         [](auto&, auto& d, auto&, auto&) {
             // q is new and is listed first, so the refusal comes with a record already staged. p
             // then matches a stored identity with other values.
             d.paints = {samples::paint("q"), {"p", 1, 1, 1, 1, 1, 1, 1}};
         },
         "retained paint identity collision for p"},
        {"missing paint", [](auto& f, auto&, auto&, auto&) { f.commands[0].paintId = "nope"; },
         "retained resource owner title references missing paint nope"},
        {"missing image", [](auto& f, auto&, auto&, auto&) { f.commands[1].resourceGeneration = 6; },
         "retained resource owner title references missing image logo@6"},
        {"missing glyph",
         [](auto& f, auto&, auto&, auto&) {
             f.commands[0].kind = "glyphAlpha";
             f.commands[0].resourceId = "g";
         },
         "retained resource owner title references missing glyph g"},
        {"missing clip", [](auto& f, auto&, auto&, auto&) { f.commands[2].clipId = "c"; },
         "retained resource owner title references missing clip c"},
        {"missing transform", [](auto& f, auto&, auto&, auto&) { f.commands[2].transformId = "t"; },
         "retained resource owner title references missing transform t"},
    };
    for (const auto& c : cases) {
        retained_fragment f = newer_title();
        resource_delta d = samples::delta();
        d.paints = {samples::paint("fresh")};  // admissions run and count before most failures
        std::int32_t revision = store.revision();
        bool binding = false;
        c.change(f, d, revision, binding);
        const std::string before = samples::snapshot(store);

        const operation_result result = store.preflight(f, d, revision, binding);
        EXPECT_FALSE(result.accepted) << c.name;
        EXPECT_EQ(result.code, c.code) << c.name;
        const operation_outcome outcome =
            binding ? store.commit_binding(f, d, revision) : store.commit_update(f, d, revision);
        EXPECT_FALSE(outcome.accepted) << c.name;
        EXPECT_EQ(outcome.code, c.code) << c.name;
        EXPECT_EQ(outcome.revision, 2) << c.name;
        // "fresh" may have been validated before the refusal, yet the outcome of a refused commit
        // reports zero work.
        EXPECT_EQ(outcome.validations + outcome.explicit_comparisons + outcome.payload_comparisons, 0) << c.name;
        EXPECT_EQ(samples::snapshot(store), before) << c.name;
    }
}

// Both revisions are wrong as well: a new store is at 0, not 7, and the fixture's store is at 2,
// not 0. Getting the not-open code instead of the stale one proves the order of the checks.
TEST_F(BoundStore, StateIsCheckedBeforeRevision) {
    retained_resource_store invalid("");
    EXPECT_EQ(invalid.preflight(title, samples::delta(""), 7, true).code, "retained resource store is not open");
    store.close();
    EXPECT_EQ(store.preflight(title, samples::delta(), 0, false).code, "retained resource store is not open");
}

TEST_F(BoundStore, BindingRangesMustNotMeetAnyOwner) {
    struct range_case {
        std::vector<std::int32_t> sequences;
        std::string code;
    };
    // A range runs from the first command to the last and includes both ends: {10, 20} meets title
    // at 20, and {31, 35} fits the gap before menu. {10, 25, 15} spans 10..15, so 25 has to be
    // caught by looking at single sequences. {31, 33, 31} spans 31..31 and fails because a
    // sequence occurs twice.
    const range_case cases[] = {
        {{10, 20}, "retained resource owner extra command range overlaps title"},
        {{21, 25}, "retained resource owner extra command range overlaps title"},
        {{30, 40}, "retained resource owner extra command range overlaps title"},  // the first row that meets
        {{41, 50}, "retained resource owner extra command range overlaps menu"},
        {{31, 35}, "ok"},
        // First and last stay clear of every range while a sequence between them is stored.
        {{10, 25, 15}, "retained resource owner extra command sequence 25 overlaps title"},
        {{31, 41, 35}, "retained resource owner extra command sequence 41 overlaps menu"},
        {{31, 33, 31}, "retained resource owner extra repeats command sequence 31"},
    };
    for (const auto& c : cases) {
        retained_fragment f = samples::fragment("extra", 1, {});
        for (const std::int32_t s : c.sequences) f.commands.push_back(samples::command("extra", s));
        // A binding preflight does not store "extra", so the rows stay independent and the
        // revision stays 2 even after the accepted one.
        const operation_outcome outcome = store.preflight_binding(f, samples::delta(), 2);
        EXPECT_EQ(outcome.code, c.code) << c.sequences.size() << " commands from " << c.sequences[0];
        EXPECT_EQ(outcome.revision, 2);
    }
    EXPECT_EQ(store.owner_count(), 2);
    for (std::int32_t slot = 0; slot < store.command_count(); ++slot) {
        // One branch is an lvalue and the other a temporary, so the conditional makes a temporary
        // copy; binding it to a const reference keeps it alive through the lookup. Slot 3 maps to
        // sequence 40 and slot 4 to 41.
        const retained_command& stored =
            slot < 3 ? title.commands[static_cast<std::size_t>(slot)] : samples::command("menu", 40 + slot - 3);
        EXPECT_EQ(store.find_command_slot(stored), slot);
    }
}

// Enough owners that the range test runs over several blocks of rows, with meeting ranges at the
// start of a block, inside one, in the short last block and none at all.
TEST(StoreRanges, FirstMeetingRowAmongManyOwners) {
    retained_resource_store store("main");
    // Owner k covers 10k..10k+5 and leaves 10k+6..10k+9 free. A commit raises the revision, so it
    // is read anew for the next one.
    for (std::int32_t k = 0; k < 200; ++k) {
        const std::string owner = "o" + std::to_string(k);
        retained_fragment f = samples::fragment(owner, 1, {});
        f.commands = {samples::command(owner, 10 * k), samples::command(owner, 10 * k + 5)};
        ASSERT_TRUE(store.commit_binding(f, samples::delta(), store.revision()).accepted) << k;
    }
    struct range_case {
        std::vector<std::int32_t> sequences;
        std::string code;
    };
    // {645, 1300} touches o64 at its last sequence and then meets many later owners, so the lowest
    // row must be reported. {1003, 1007} meets o100, which covers 1000..1005, though neither
    // sequence is stored. {639} lies between o63's 635 and o64's 640.
    const range_case cases[] = {
        {{0, 1}, "retained resource owner extra command range overlaps o0"},
        {{645, 1300}, "retained resource owner extra command range overlaps o64"},
        {{1001, 701}, "ok"},  // last below first meets no range
        {{1003, 1007}, "retained resource owner extra command range overlaps o100"},
        {{1994, 5000}, "retained resource owner extra command range overlaps o199"},
        {{639}, "ok"},
        {{2000, 2001}, "ok"},
    };
    for (const auto& c : cases) {
        retained_fragment f = samples::fragment("extra", 1, {});
        for (const std::int32_t sequence : c.sequences) f.commands.push_back(samples::command("extra", sequence));
        EXPECT_EQ(store.preflight_binding(f, samples::delta(), store.revision()).code, c.code) << c.sequences[0];
    }
}

TEST_F(BoundStore, UpdateRewritesTheOwnerInPlace) {
    retained_fragment f = newer_title();
    f.commands[1].resourceGeneration = 6;  // raising the generation passes the regression check
    f.commands[0].resourceId = "other";    // a command that is not an image is not compared
    f.commands[2].paintId.clear();
    f.commands[2].clipId = "c";
    // "identity" needs no stored transform: the reference becomes -1 instead of failing as
    // missing.
    f.commands[0].transformId = "identity";
    resource_delta d = samples::delta();
    d.images = {samples::ready_image("logo", 6)};
    d.clips = {samples::clip("c")};
    const std::int32_t commands = store.command_count();

    const operation_outcome outcome = store.commit_update(f, d, 2);
    EXPECT_EQ(outcome.code, "ok");
    EXPECT_EQ(outcome.revision, 3);
    EXPECT_EQ(outcome.validations, 2);
    EXPECT_EQ(store.revision(), 3);
    EXPECT_EQ(store.owner_count(), 2);
    EXPECT_EQ(store.command_count(), commands);
    EXPECT_EQ(store.owner_generation(0), 2);
    EXPECT_EQ(store.owner_command_image_ref(0, 1), 1);  // logo@6 became image row 1
    EXPECT_EQ(store.owner_command_paint_ref(0, 2), -1);
    EXPECT_EQ(store.owner_command_clip_ref(0, 2), 0);
    EXPECT_EQ(store.owner_command_transform_ref(0, 0), -1);
    // Both commands have sequence 30. The lookup compares content too, so the rewritten command is
    // found at its old slot 2 and the replaced one is no longer found.
    EXPECT_EQ(store.find_command_slot(f.commands[2]), 2);
    EXPECT_EQ(store.find_command_slot(title.commands[2]), -1);
    // logo@5 stays stored after the update, so its 4 bytes count along with the 4 of logo@6.
    EXPECT_EQ(store.payload_bytes(), 8);

    // A changed image id is not a regression.
    retained_fragment again = f;
    again.generation = 3;
    again.commands[1].resourceId = "logo2";
    again.commands[1].resourceGeneration = 1;
    // This delta holds no clip, so command 2's reference to c must resolve to the row the previous
    // update stored.
    resource_delta d2 = samples::delta();
    d2.images = {samples::placeholder_image("logo2", 1)};
    EXPECT_EQ(store.commit_update(again, d2, 3).code, "ok");
}

TEST(StoreCommit, ReferencesResolveToTheRowsThePublishGives) {
    retained_resource_store store("main");
    retained_fragment f = samples::fragment("title", 1, {1, 2, 3, 4});
    f.commands[0].paintId = "p";
    f.commands[0].transformId = "identity";
    f.commands[1].kind = "glyphAlpha";
    f.commands[1].flag = true;  // names no glyph resource
    f.commands[2].kind = "glyphAlpha";
    f.commands[2].resourceId = samples::digest_id("7");
    f.commands[3].kind = "image";
    f.commands[3].resourceId = "logo";
    f.commands[3].resourceGeneration = 2;
    f.commands[3].clipId = "c";
    f.commands[3].transformId = "t";
    resource_delta d = samples::delta();
    d.paints = {samples::paint("unused"), samples::paint("p")};
    // Generations of one id have to be listed in rising order. Both records share the id logo, and
    // with it one of their two keys, so together they add 3 index nodes, not 4.
    d.images = {samples::placeholder_image("logo", 1), samples::ready_image("logo", 2)};
    d.glyphs = {samples::glyph(samples::digest_id("7"), 2, 2)};
    d.clips = {samples::clip("c")};
    d.transforms = {samples::transform("t")};

    const operation_result result = store.preflight(f, d, 0, true);
    ASSERT_EQ(result.code, "ok");
    EXPECT_EQ(result.binding.first_sequence, 1);
    EXPECT_EQ(result.binding.last_sequence, 4);
    // The reference lists run parallel to the commands, with -1 where a command names nothing.
    // Command 0 also gets -1 for its transform, since identity takes no row.
    EXPECT_EQ(result.binding.paint_refs, (std::vector<std::int32_t>{1, -1, -1, -1}));
    EXPECT_EQ(result.binding.image_refs, (std::vector<std::int32_t>{-1, -1, -1, 1}));
    EXPECT_EQ(result.binding.glyph_refs, (std::vector<std::int32_t>{-1, -1, 0, -1}));
    EXPECT_EQ(result.binding.clip_refs, (std::vector<std::int32_t>{-1, -1, -1, 0}));
    EXPECT_EQ(result.binding.transform_refs, (std::vector<std::int32_t>{-1, -1, -1, 0}));

    // Neither preflight changes the store, so the commit below can still bind title at revision 0.
    EXPECT_EQ(store.preflight_binding(f, d, 0).revision, 0);
    EXPECT_EQ(store.owner_count(), 0);
    const operation_outcome outcome = store.commit_binding(f, d, 0);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.revision, 1);
    EXPECT_EQ(outcome.validations, 7);
    // One commit counts as one admission, however many resources it brings. The 7 validations are
    // two paints, two images, a glyph, a clip and a transform.
    EXPECT_EQ(store.admission_count(), 1);
    EXPECT_EQ(store.validation_count(), 7);
    EXPECT_EQ(store.payload_bytes(), 4 + 4);
    EXPECT_EQ(store.command_count(), 4);
    // Two paints, two images (two keys each), a glyph, a clip, a transform, the owner, four commands.
    EXPECT_EQ(store.index_node_count(), 2 + 3 + 1 + 1 + 1 + 1 + 4);
    // References read back by command slot must lead to the records themselves, which ties the
    // numbers given by preflight to the published rows.
    EXPECT_EQ(store.paint_at_row(store.command_paint_ref(0)), samples::paint("p"));
    EXPECT_EQ(store.image_at_row(store.command_image_ref(3)), samples::ready_image("logo", 2));
    EXPECT_EQ(store.command_owner_slot(f.commands[3]), 0);
}

}  // namespace
}  // namespace nevrane
