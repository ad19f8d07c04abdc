/*
 * Checks the store's states, its diagnostics line, and access to command slots and entries by
 * number. The FilledStore tests start from one committed fragment at revision 1, with two commands
 * and five resources. Diagnostics lines and snapshots are compared whole, so a change in one
 * counter is enough to fail a test.
 */
#include "nevrane/retained/store/retained_resource_store.h"

#include <gtest/gtest.h>

#include "retained/resources/tests/resource_samples.h"
#include "nevrane/retained/store/fragment_rules.h"
#include "retained/store/tests/store_samples.h"

namespace nevrane {
namespace {

// Surface names of 1 to 128 characters open the store; lengths 0 and 129 make it invalid. An
// invalid store can still be constructed, and its commits are refused through the outcome.
TEST(StoreObject, SurfaceLengthDecidesOpenOrInvalid) {
    struct surface_case {
        std::string surface;
        const char* state;
    };
    const surface_case cases[] = {
        {"main", "open"}, {std::string(128, 's'), "open"}, {std::string(129, 's'), "invalid"}, {"", "invalid"}};
    for (const auto& c : cases) {
        retained_resource_store store(c.surface);
        EXPECT_EQ(store.state(), c.state) << c.surface.size();
        EXPECT_EQ(store.index_bucket_count(), 8192);
        // The delta names the same surface as the store, so a mismatch between them cannot be the
        // cause of a refusal.
        const operation_outcome outcome =
            store.commit_binding(samples::fragment("f", 1, {1}), samples::delta(c.surface), 0);
        EXPECT_EQ(outcome.accepted, std::string(c.state) == "open") << c.surface.size();
        if (!outcome.accepted) {
            EXPECT_EQ(outcome.code, "retained resource store is not open");
        }
    }
}

TEST(StoreObject, DiagnosticsOfANewStore) {
    retained_resource_store store("main");
    EXPECT_EQ(store.diagnostics(),
              "retained-resource-store-v1: surface=main; state=open; revision=0; entries=0; owners=0; commands=0; "
              "payload=0; validations=0; explicit-comparisons=0; payload-comparisons=0; admissions=0; "
              "rejections=operation-results-only");
}

class FilledStore : public ::testing::Test {
protected:
    void SetUp() override {
        resource_delta d = samples::delta();
        d.paints = {samples::paint("p")};
        d.images = {samples::ready_image("logo", 1, 2, 1)};
        d.clips = {samples::clip("c0"), samples::clip("c1"), samples::clip("c2")};
        // The commands land in slots 0 and 1. The second refers to clip c2 at row 2; no command
        // uses c0, c1 or the image, yet they are stored too.
        title = samples::fragment("title", 1, {20, 21});
        title.commands[0].paintId = "p";
        title.commands[1].clipId = "c2";
        ASSERT_TRUE(store.commit_binding(title, d, 0).accepted);
    }

    retained_resource_store store{"main"};
    retained_fragment title;
};

TEST_F(FilledStore, CloseEmptiesTablesButKeepsTheCounters) {
    // One paint, one image and three clips make five entries, and the 2 x 1 image at four bytes a
    // pixel makes the payload of 8.
    EXPECT_EQ(store.diagnostics(),
              "retained-resource-store-v1: surface=main; state=open; revision=1; entries=5; owners=1; commands=2; "
              "payload=8; validations=5; explicit-comparisons=0; payload-comparisons=0; admissions=1; "
              "rejections=operation-results-only");
    const std::int32_t probes = store.index_probe_count();
    // Closing counts as a change and takes the revision from 1 to 2; closing again succeeds and
    // leaves it at 2.
    EXPECT_TRUE(store.close());
    EXPECT_EQ(store.diagnostics(),
              "retained-resource-store-v1: surface=main; state=closed; revision=2; entries=0; owners=0; commands=0; "
              "payload=0; validations=5; explicit-comparisons=0; payload-comparisons=0; admissions=1; "
              "rejections=operation-results-only");
    EXPECT_EQ(store.index_node_count(), 0);
    EXPECT_EQ(store.index_bucket_count(), 8192);
    EXPECT_EQ(store.index_probe_count(), probes);

    const std::string closed = samples::snapshot(store);
    EXPECT_TRUE(store.close());
    EXPECT_EQ(samples::snapshot(store), closed);

    // Lookups on a closed store find nothing, and every request stops at the state check.
    EXPECT_EQ(store.find_owner("title"), -1);
    EXPECT_EQ(store.find_command_slot(title.commands[0]), -1);
    EXPECT_EQ(store.command_owner(0), -1);
    // 2 is the closed store's revision, so it is the state, not an outdated revision, that stops
    // the update.
    EXPECT_EQ(store.commit_update(title, samples::delta(), 2).code, "retained resource store is not open");
    EXPECT_EQ(samples::snapshot(store), closed);
}

TEST_F(FilledStore, CommandSlotsAreFoundByExactCommand) {
    EXPECT_EQ(store.command_owner(-1), -1);
    EXPECT_EQ(store.command_owner(store.command_count()), -1);
    EXPECT_EQ(store.command_owner(1), 0);
    EXPECT_EQ(store.find_command_slot(title.commands[1]), 1);
    EXPECT_EQ(store.command_owner_slot(title.commands[1]), 0);

    // Owner and sequence still match slot 1, but the added paint makes the lookup miss: those two
    // alone do not identify a command.
    retained_command changed = title.commands[1];
    changed.paintId = "p";
    EXPECT_EQ(store.find_command_slot(changed), -1);
    EXPECT_EQ(store.command_owner_slot(changed), -1);
    EXPECT_EQ(store.find_command_slot(samples::command("title", 99)), -1);

    // Replacing a slot rewrites its command and references but keeps its owner.
    store.replace_command(1, changed, 0, -1, -1, 1, -1);
    EXPECT_EQ(store.command_owner(1), 0);
    EXPECT_EQ(store.find_command_slot(changed), 1);
    EXPECT_EQ(store.command_paint_ref(1), 0);
    EXPECT_EQ(store.command_clip_ref(1), 1);
    EXPECT_EQ(store.owner_command_clip_ref(0, 1), 1);
}

TEST_F(FilledStore, EntriesPastTheRowsAreTheContextsStagedRecords) {
    commit_context context;
    context.clips = {samples::clip("s0"), samples::clip("s1")};
    EXPECT_EQ(store.clip_at_entry(context, 2), samples::clip("c2"));
    // Three clip rows come first, so entry 3 is staged record 3 - 3 = 0.
    EXPECT_EQ(store.clip_at_entry(context, 3), samples::clip("s0"));
    EXPECT_EQ(store.clip_at_entry(context, 4), samples::clip("s1"));
    EXPECT_EQ(store.image_at_entry(context, 0), samples::ready_image("logo", 1, 2, 1));
    EXPECT_EQ(store.paint_at_row(0), samples::paint("p"));
}

}  // namespace
}  // namespace nevrane
