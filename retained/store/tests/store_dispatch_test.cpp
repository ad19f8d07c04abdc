/*
 * Checks that the store's own operations call one another through the virtual interface, so that a
 * derived store can replace a single step. recording_store counts a call and then hands it to the
 * base method. One test binds and updates a fragment and compares the counts with the work in the
 * request; the other makes a replaced admission refuse and checks that nothing is applied. Counts
 * add up over the life of a store, so the expected numbers depend on the calls made before them.
 */
#include "nevrane/retained/store/retained_resource_store.h"

#include <gtest/gtest.h>

#include <map>

#include "retained/resources/tests/resource_samples.h"
#include "retained/store/tests/store_samples.h"

namespace nevrane {
namespace {

// Records every call of the operations it replaces, then does what the store would do, so a
// count shows that the base operations reach them through the virtual interface.
class recording_store : public retained_resource_store {
public:
    using retained_resource_store::retained_resource_store;
    // Mutable because const overrides count too. Reading a name that was never counted inserts it
    // with 0, which lets a test compare it directly.
    mutable std::map<std::string, int> calls;
    bool refuse_paints = false;

    // The call is counted before the refusal is decided. A refusal has to set the code itself,
    // because the commit passes that code on to its caller.
    bool admit_paint(operation_result& r, commit_context& c, const paint_resource& p) override {
        ++calls["admit_paint"];
        if (refuse_paints) {
            r.code = "refused by a derived store";
            return false;
        }
        // The qualified name turns virtual dispatch off for this call; a plain admit_paint would
        // come back to this override and recurse without end.
        return retained_resource_store::admit_paint(r, c, p);
    }
    std::int32_t find_paint(operation_result& r, commit_context& c, const std::string& id) const override {
        ++calls["find_paint"];
        return retained_resource_store::find_paint(r, c, id);
    }
    std::int32_t find_clip(operation_result& r, commit_context& c, const std::string& id) const override {
        ++calls["find_clip"];
        return retained_resource_store::find_clip(r, c, id);
    }
    // Counts at a lower level than the finds: the owner lookup and the paint and clip finds pass
    // through here.
    std::int32_t index_find_counted(operation_result& r, const std::string& key) const override {
        ++calls["index_find_counted"];
        return retained_resource_store::index_find_counted(r, key);
    }
    std::int32_t resolve_clip(operation_result& r, commit_context& c, const std::string& id) override {
        ++calls["resolve_clip"];
        return retained_resource_store::resolve_clip(r, c, id);
    }
    clip_resource clip_at_row(std::int32_t row) const override {
        ++calls["clip_at_row"];
        return retained_resource_store::clip_at_row(row);
    }
    void index_insert(const std::string& key, std::int32_t value) override {
        ++calls["index_insert"];
        retained_resource_store::index_insert(key, value);
    }
    void publish_clip(clip_resource clip) override {
        ++calls["publish_clip"];
        retained_resource_store::publish_clip(std::move(clip));
    }
    void append_command(std::int32_t o, const retained_command& c, std::int32_t p, std::int32_t i, std::int32_t g,
                        std::int32_t cl, std::int32_t t) override {
        ++calls["append_command"];
        retained_resource_store::append_command(o, c, p, i, g, cl, t);
    }
    operation_result preflight_in_context(const retained_fragment& f, const resource_delta& d, std::int32_t rev,
                                          bool binding, commit_context& c) override {
        ++calls["preflight_in_context"];
        return retained_resource_store::preflight_in_context(f, d, rev, binding, c);
    }
    // Reached after preflight accepts; a refused commit leaves this count at 0.
    void apply_result(operation_result result, bool binding) override {
        ++calls["apply_result"];
        retained_resource_store::apply_result(std::move(result), binding);
    }
    std::int32_t entry_count() const override {
        ++calls["entry_count"];
        return retained_resource_store::entry_count();
    }
    std::string state() const override {
        ++calls["state"];
        return retained_resource_store::state();
    }
};

TEST(StoreDispatch, CommitReachesEveryReplacedOperation) {
    recording_store store("main");
    retained_fragment f = samples::fragment("title", 1, {1, 2});
    f.commands[0].paintId = "p";
    f.commands[1].clipId = "c";
    resource_delta d = samples::delta();
    // q is admitted and published although no command names it, so paints add two admissions but
    // one reference.
    d.paints = {samples::paint("p"), samples::paint("q")};
    d.clips = {samples::clip("c")};
    ASSERT_EQ(store.commit_binding(f, d, 0).code, "ok");

    EXPECT_EQ(store.calls["state"], 1);
    EXPECT_EQ(store.calls["preflight_in_context"], 1);
    EXPECT_EQ(store.calls["admit_paint"], 2);
    EXPECT_EQ(store.calls["find_paint"], 3);  // two admissions, one reference
    EXPECT_EQ(store.calls["find_clip"], 2);   // one admission, one reference
    EXPECT_EQ(store.calls["resolve_clip"], 1);
    EXPECT_EQ(store.calls["index_find_counted"], 1 + 3 + 2);  // the owner, then every find above
    EXPECT_EQ(store.calls["entry_count"], 1);
    EXPECT_EQ(store.calls["apply_result"], 1);
    EXPECT_EQ(store.calls["publish_clip"], 1);
    EXPECT_EQ(store.calls["append_command"], 2);
    EXPECT_EQ(store.calls["index_insert"], 2 + 1 + 1 + 2);  // paints, clip, owner, commands

    // Re-admitting the stored clip reads it back through clip_at_row.
    retained_fragment update = f;
    update.generation = 2;
    // The paint is left out of this delta, so command 0's reference has to resolve from the store.
    resource_delta again = samples::delta();
    again.clips = {samples::clip("c")};
    ASSERT_EQ(store.commit_update(update, again, 1).code, "ok");
    EXPECT_EQ(store.calls["clip_at_row"], 1);
    store.diagnostics();
    // The counts were not reset: one comes from the binding, one from the update and one from
    // diagnostics.
    EXPECT_EQ(store.calls["entry_count"], 3);
}

TEST(StoreDispatch, AReplacedAdmissionDecidesTheOperation) {
    recording_store store("main");
    store.refuse_paints = true;
    resource_delta d = samples::delta();
    d.paints = {samples::paint("p")};
    const operation_outcome outcome = store.commit_binding(samples::fragment("title", 1, {1}), d, 0);
    EXPECT_FALSE(outcome.accepted);
    // The code set by the override reaches the caller unchanged, and the revision stays 0 since
    // nothing was applied.
    EXPECT_EQ(outcome.code, "refused by a derived store");
    EXPECT_EQ(store.calls["apply_result"], 0);
    EXPECT_EQ(store.revision(), 0);
}

}  // namespace
}  // namespace nevrane
