/*
 * Tests the store's upper bounds at the exact limit and just past it. Some tests use
 * reporting_store, which overrides the totals so that preflight decides as if the store were that
 * full. The owner, fragment and payload tests fill a real store by commits, each naming the
 * revision left by the one before. Preflight leaves a store as it is, so several requests can be
 * tried on the same one.
 */
#include "nevrane/retained/store/retained_resource_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "retained/resources/tests/resource_samples.h"
#include "retained/store/tests/store_samples.h"

namespace nevrane {
namespace {

// Entries, commands and payload share this text, so the code does not tell which one was exceeded;
// the tests raise one of these totals at a time to keep the cause clear.
const std::string over_totals = "retained resource store exceeds 65536 entries/commands or 64 MiB";
const std::string over_nodes = "retained resource store exceeds 200704 index nodes";

// A store that reports chosen totals: the limit checks read them through the virtual interface,
// so bounds can be tested exactly without filling a store to them.
class reporting_store : public retained_resource_store {
public:
    using retained_resource_store::retained_resource_store;
    // An unset total falls back to the store's real value, so a test can distort one total and
    // leave the rest true.
    std::optional<std::int32_t> entries, commands, payload, nodes;

    std::int32_t entry_count() const override { return entries.value_or(retained_resource_store::entry_count()); }
    std::int32_t command_count() const override { return commands.value_or(retained_resource_store::command_count()); }
    std::int32_t payload_bytes() const override { return payload.value_or(retained_resource_store::payload_bytes()); }
    std::int32_t index_node_count() const override {
        return nodes.value_or(retained_resource_store::index_node_count());
    }
};

// One new owner with one command naming one new paint: 1 entry, 1 command and 3 index nodes.
std::string bind_one_paint(retained_resource_store& store, std::int32_t payload_glyph_bytes = 0) {
    retained_fragment f = samples::fragment("f", 1, {1});
    f.commands[0].paintId = "p";
    resource_delta d = samples::delta();
    d.paints = {samples::paint("p")};
    // The glyph is payload_glyph_bytes wide and one pixel high at one byte per pixel, so it adds
    // exactly that many payload bytes.
    if (payload_glyph_bytes > 0) d.glyphs = {samples::glyph(samples::digest_id("1"), payload_glyph_bytes, 1)};
    return store.preflight(f, d, 0, true).code;
}

TEST(StoreLimits, EachTotalAtItsBoundAndOnePast) {
    struct limit_case {
        const char* name;
        std::optional<std::int32_t> reporting_store::*total;
        std::int32_t at_bound;  // reported total at which the request lands exactly on the bound
        std::string past;
        std::int32_t glyph_bytes;
    };
    // The bound is the reported total plus what the request adds: 65535 + 1 = 65536 passes and
    // 65536 + 1 is refused. The payload row leaves room for 2 bytes and the node row for 3 nodes.
    const limit_case cases[] = {
        {"entries", &reporting_store::entries, 65535, over_totals, 0},
        {"commands", &reporting_store::commands, 65535, over_totals, 0},
        {"payload", &reporting_store::payload, 67108864 - 2, over_totals, 2},
        {"index nodes", &reporting_store::nodes, 200704 - 3, over_nodes, 0},
    };
    for (const auto& c : cases) {
        reporting_store store("main");
        // Member access binds tighter than the pointer-to-member operator, so c.total is read
        // first and then applied to store.
        store.*c.total = c.at_bound;
        EXPECT_EQ(bind_one_paint(store, c.glyph_bytes), "ok") << c.name;
        store.*c.total = c.at_bound + 1;
        EXPECT_EQ(bind_one_paint(store, c.glyph_bytes), c.past) << c.name;
    }
}

// The parts of each total are 32-bit values whose true sum passes 2^31; a 32-bit sum would wrap
// negative and let the request through.
TEST(StoreLimits, TotalsPastTwoToTheThirtyFirstDoNotWrap) {
    {
        reporting_store store("main");
        store.payload = 67108864;
        commit_context context;
        // With the reported 67108864 this makes exactly 2^31 before the glyph's 4096 x 128 =
        // 524288 bytes are added. Wrapped to 32 bits the sum would be -2146959360, which is below
        // the bound.
        context.staged_payload_bytes = INT32_MAX - 67108864 + 1;
        retained_fragment f = samples::fragment("f", 1, {1});
        resource_delta d = samples::delta();
        d.glyphs = {samples::glyph(samples::digest_id("1"), 4096, 128)};
        EXPECT_EQ(store.preflight_in_context(f, d, 0, true, context).code, over_totals);
    }
    {
        reporting_store store("main");
        store.entries = INT32_MAX;
        EXPECT_EQ(bind_one_paint(store), over_totals);
        store.entries.reset();
        store.commands = INT32_MAX;
        EXPECT_EQ(bind_one_paint(store), over_totals);
        store.commands.reset();
        // The request's three nodes bring 2147483646 to 2147483649, just past 2^31.
        store.nodes = INT32_MAX - 1;
        EXPECT_EQ(bind_one_paint(store), over_nodes);
    }
    {
        reporting_store store("main");
        commit_context context;
        // Even without resources the request needs one node for the owner and one for its command,
        // which takes the sum past the 32-bit maximum.
        context.staged_index_nodes = INT32_MAX;
        EXPECT_EQ(store.preflight_in_context(samples::fragment("f", 1, {1}), samples::delta(), 0, true, context).code,
                  over_nodes);
    }
}

TEST(StoreLimits, DeltaOfExactly65536EntriesPassesItsCheck) {
    retained_resource_store store("main");
    resource_delta d = samples::delta();
    // The limit applies to the number of listed items, not to distinct records: 65536 items give
    // one staged paint and 65535 comparisons.
    d.paints.assign(65536, samples::paint("p"));  // repeats: admitted once, compared after that
    const operation_result result = store.preflight(samples::fragment("f", 1, {1}), d, 0, true);
    EXPECT_EQ(result.code, "ok");
    EXPECT_EQ(result.paints.size(), 1u);
    EXPECT_EQ(result.explicit_comparisons, 65535);
}

TEST(StoreLimits, OwnersAreBoundedButUpdatesGoOn) {
    retained_resource_store store("main");
    for (std::int32_t i = 0; i < 4096; ++i) {
        const operation_outcome outcome =
            store.commit_binding(samples::fragment("o" + std::to_string(i), 1, {i}), samples::delta(), i);
        ASSERT_TRUE(outcome.accepted) << i << ": " << outcome.code;
    }
    EXPECT_EQ(store.owner_count(), 4096);
    const std::string before = samples::snapshot(store);
    // Sequence 5000 lies clear of the bound 0..4095 and the revision is current, so the owner
    // limit is what refuses.
    EXPECT_EQ(store.commit_binding(samples::fragment("extra", 1, {5000}), samples::delta(), 4096).code,
              "retained resource store exceeds 4096 owners");
    EXPECT_EQ(samples::snapshot(store), before);
    EXPECT_EQ(store.commit_update(samples::fragment("o7", 2, {7}), samples::delta(), 4096).code, "ok");
}

TEST(StoreLimits, AFragmentOf4096CommandsIsBound) {
    retained_resource_store store("main");
    retained_fragment f = samples::fragment("f", 1, {});
    for (std::int32_t s = 0; s < 4096; ++s) f.commands.push_back(samples::command("f", s));
    EXPECT_EQ(store.commit_binding(f, samples::delta(), 0).code, "ok");
    EXPECT_EQ(store.command_count(), 4096);
    EXPECT_EQ(store.find_command_slot(f.commands[4095]), 4095);
    f = samples::fragment("g", 1, {});
    // Sequences start at 10000, clear of f's 0..4095, and there are 4097 of them, one too many.
    for (std::int32_t s = 0; s < 4097; ++s) f.commands.push_back(samples::command("g", 10000 + s));
    EXPECT_EQ(store.commit_binding(f, samples::delta(), 1).code, "fragment g requires 1..4096 commands");
}

// Sixty-four 512 x 512 images hold exactly 64 MiB; one more pixel byte is refused, a placeholder
// (no payload) still fits.
TEST(StoreLimits, PayloadFillsToExactly64MiB) {
    retained_resource_store store("main");
    for (std::int32_t i = 0; i < 64; ++i) {
        resource_delta d = samples::delta();
        // 512 x 512 pixels at 4 bytes each are 1048576 bytes, and 64 such images make 67108864.
        d.images = {samples::ready_image("img" + std::to_string(i), 1, 512, 512)};
        ASSERT_EQ(store.commit_binding(samples::fragment("o" + std::to_string(i), 1, {i}), d, i).code, "ok") << i;
    }
    EXPECT_EQ(store.payload_bytes(), 67108864);
    resource_delta d = samples::delta();
    d.glyphs = {samples::glyph(samples::digest_id("1"))};
    EXPECT_EQ(store.preflight_binding(samples::fragment("x", 1, {100}), d, 64).code, over_totals);
    // Owner, sequence and revision are the same as in the refused request, so the different answer
    // comes from the payload alone.
    d = samples::delta();
    d.images = {samples::placeholder_image("later", 1)};
    EXPECT_EQ(store.preflight_binding(samples::fragment("x", 1, {100}), d, 64).code, "ok");
}

}  // namespace
}  // namespace nevrane
