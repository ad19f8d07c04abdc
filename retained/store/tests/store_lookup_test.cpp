/*
 * Checks how a retained_resource_store finds records and counts them. Entry numbers run through
 * the store's rows, then the records staged in a commit_context and, for the resolve calls, the
 * operation_result's own, separately for each resource kind. Staged records must therefore keep
 * the order in which they arrive.
 */
#include "nevrane/retained/store/retained_resource_store.h"

#include <gtest/gtest.h>

#include "nevrane/retained/resources/resource_keys.h"
#include "retained/resources/tests/resource_samples.h"
#include "retained/store/tests/store_samples.h"

namespace nevrane {
namespace {

TEST(StoreLookups, PublishedGenerationsShareOneLatestKey) {
    retained_resource_store store("main");
    store.publish_image(samples::ready_image("logo", 1));
    store.publish_image(samples::ready_image("logo", 2));
    // Two generation keys and one latest key make three nodes. Publishing generation 2 moves the
    // latest key from row 0 to row 1.
    EXPECT_EQ(store.index_node_count(), 3);
    EXPECT_EQ(store.index_find(resource_lookup_key("image-latest", "logo", 0)), 1);
    EXPECT_EQ(store.index_find(resource_lookup_key("image-generation", "logo", 1)), 0);

    operation_result r;
    commit_context c;
    EXPECT_EQ(store.find_image_latest_generation(r, c, "logo"), 2);
    // The answer here is a generation, so an unknown id gives 0; the entry lookups give -1, since
    // entry 0 is valid.
    EXPECT_EQ(store.find_image_latest_generation(r, c, "other"), 0);
    EXPECT_EQ(store.find_image_generation(r, c, "logo", 2), 1);
    EXPECT_EQ(store.find_image_generation(r, c, "logo", 3), -1);
    EXPECT_GT(r.index_probes, 0);
}

TEST(StoreLookups, StagingCountsNodesAndPayloadOfWhatItCarries) {
    retained_resource_store store("main");
    store.publish_image(samples::ready_image("known", 1));

    commit_context c;
    operation_result first;
    first.images = {samples::ready_image("logo", 1, 2, 2), samples::ready_image("known", 2)};
    first.glyphs = {samples::glyph(samples::digest_id("1"), 3, 1)};
    first.paints = {samples::paint("p")};
    store.stage_admitted_resources(c, first);
    // logo: a new id, two keys; known: its latest key is in the store, one key; glyph and paint one each.
    EXPECT_EQ(c.staged_index_nodes, 2 + 1 + 1 + 1);
    // logo is 2 x 2 pixels at four bytes each, and the 3 x 1 glyph takes one byte a pixel. The
    // paint adds no payload.
    EXPECT_EQ(c.staged_payload_bytes, 16 + 4 + 3);
    EXPECT_EQ(c.images.size(), 2u);

    operation_result second;
    second.images = {samples::ready_image("logo", 2)};
    store.stage_admitted_resources(c, second);
    // Only the generation key is new, 5 + 1 = 6: the first staging already counted logo's latest
    // key.
    EXPECT_EQ(c.staged_index_nodes, 6);

    // Staged records are found at their entry indices, after the store's one row.
    operation_result r;
    EXPECT_EQ(store.find_image_latest_generation(r, c, "logo"), 2);
    EXPECT_EQ(store.find_image_latest_generation(r, c, "known"), 2);
    // known@1 is image row 0, so staged logo@1 is entry 1, known@2 entry 2 and logo@2 entry 3.
    EXPECT_EQ(store.find_image_generation(r, c, "logo", 1), 1);
    EXPECT_EQ(store.find_paint(r, c, "p"), 0);
    EXPECT_EQ(r.index_probes, 0);  // found in the context: the store's index was not read
    EXPECT_EQ(store.image_at_entry(c, 3), samples::ready_image("logo", 2));
}

TEST(StoreLookups, ResolveCountsStoreRowsThenStagingThenTheResultsOwn) {
    retained_resource_store store("main");
    for (int i = 0; i < 10; ++i) store.publish_clip(samples::clip("c" + std::to_string(i)));
    commit_context c;
    c.clips = {samples::clip("s0"), samples::clip("s1")};
    operation_result r;
    r.clips = {samples::clip("r0"), samples::clip("r1"), samples::clip("r2")};
    // Ten rows and two staged clips come first, so r2, third in the result, is 10 + 2 + 2 = 14.
    EXPECT_EQ(store.resolve_clip(r, c, "r2"), 14);
    EXPECT_EQ(store.resolve_clip(r, c, "c3"), 3);
    EXPECT_EQ(store.resolve_clip(r, c, "missing"), -1);

    r.images = {samples::placeholder_image("i", 1), samples::placeholder_image("i", 2)};
    EXPECT_EQ(store.resolve_image(r, c, "i", 2), 1);
    EXPECT_EQ(store.resolve_image(r, c, "i", 3), -1);
}

TEST(StoreLookups, OwnerLookupsCountOnlyWhenAsked) {
    retained_resource_store store("main");
    ASSERT_TRUE(store.commit_binding(samples::fragment("title", 1, {1}), samples::delta(), 0).accepted);
    EXPECT_EQ(store.find_owner("title"), 0);
    // Each text part of the key has its length in front: 7 for binding, 5 for title.
    EXPECT_EQ(store.index_find("7:binding:5:title:0"), 0);
    operation_result r;
    EXPECT_EQ(store.find_owner_counted(r, "title"), 0);
    EXPECT_EQ(store.find_owner_counted(r, "menu"), -1);
    EXPECT_GE(r.index_probes, 1);
    EXPECT_EQ(store.owner_generation(0), 1);
}

}  // namespace
}  // namespace nevrane
