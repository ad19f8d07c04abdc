/*
 * Exercises the accessibility tree through its whole path: open a batch, update nodes, commit,
 * then invoke actions on a node at its current generation. Each test starts from its own ready
 * provider, whose log already holds the initialization event, so the first batch event is number
 * 2. Several refusals are checked by comparing the provider with a copy taken just before the
 * call. Two derived providers replace the event hook to re-enter the provider, or to throw, in the
 * middle of an action.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include "nevrane/host/native_ui_host_provider.h"
#include "host/tests/provider_fixture.h"

namespace nevrane {
namespace {

using namespace host_test;

TEST(Accessibility, BatchesDoNotNest) {
    native_ui_host_provider provider = ready_provider();
    // The refused commit takes no sequence number, which is why the begin below is still event 2.
    EXPECT_FALSE(provider.accessibility_batch_commit(owner, 2, 2));
    EXPECT_EQ(provider.last_diagnostic(), rejection("accessibility-batch", "no-active-batch"));
    EXPECT_TRUE(provider.accessibility_batch_begin(owner, 3, 3));
    EXPECT_EQ(last_event(provider),
              "host-event 2: time=3; correlation=3; category=accessibility; subject=tree; state=batch-begin; "
              "detail=updates-hidden-until-commit");
    EXPECT_FALSE(provider.accessibility_batch_begin(owner, 4, 4));
    EXPECT_EQ(provider.last_diagnostic(), rejection("accessibility-batch", "nested-batch"));
    // The refused begin leaves the first batch open, and the log holds just the initialization and
    // that first begin.
    EXPECT_EQ(provider.batch_state(), 1);
    EXPECT_EQ(provider.event_count(), 2u);
}

TEST(Accessibility, UpdatesNeedABatchAndCompleteNodes) {
    native_ui_host_provider outside = ready_provider();
    // The node is complete, so the missing batch is the sole cause of this refusal.
    EXPECT_FALSE(outside.accessibility_update("n", 1, "button", "OK", owner));
    EXPECT_EQ(outside.last_diagnostic(), rejection("accessibility-update", "invalid-batch-node-role-or-name"));

    native_ui_host_provider provider = ready_provider();
    ASSERT_TRUE(provider.accessibility_batch_begin(owner, 2, 2));
    struct update_case {
        const char* id;
        std::int32_t generation;
        const char* role;
        const char* name;
    };
    // Each case spoils one field of an otherwise valid node. Generations 0 and -1 fix the lower
    // bound, since 1 is accepted elsewhere.
    for (const update_case& c :
         {update_case{"", 1, "button", "OK"}, update_case{"n", 0, "button", "OK"}, update_case{"n", -1, "button", "OK"},
          update_case{"n", 1, "", "OK"}, update_case{"n", 1, "button", ""}}) {
        // The copy is taken afresh for each case because the previous refusal has already changed
        // the failure count and the diagnostic.
        const native_ui_host_provider before = provider;
        EXPECT_FALSE(provider.accessibility_update(c.id, c.generation, c.role, c.name, owner));
        EXPECT_EQ(provider.last_diagnostic(), rejection("accessibility-update", "invalid-batch-node-role-or-name"));
        EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, provider));
    }
}

TEST(Accessibility, GenerationsOnlyMoveForward) {
    native_ui_host_provider provider = ready_provider();
    ASSERT_TRUE(provider.accessibility_batch_begin(owner, 2, 2));
    ASSERT_TRUE(provider.accessibility_update("n", 3, "button", "OK", owner));
    const native_ui_host_provider before = provider;
    // Role and name differ as well, so a stale update that wrote part of the row before refusing
    // would be caught by the comparison.
    EXPECT_FALSE(provider.accessibility_update("n", 2, "link", "Later", owner));
    EXPECT_EQ(provider.last_diagnostic(), rejection("accessibility-update", "stale-generation"));
    EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, provider));

    // An equal generation is accepted and overwrites role and name in place, keeping one row. The
    // later jump from 3 to 9 shows that generations may skip numbers.
    EXPECT_TRUE(provider.accessibility_update("n", 3, "link", "Go", owner));
    ASSERT_EQ(provider.node_count(), 1u);
    EXPECT_EQ(provider.node_generation(0), 3);
    EXPECT_EQ(provider.node_role(0), "link");
    EXPECT_EQ(provider.node_name(0), "Go");
    EXPECT_TRUE(provider.accessibility_update("n", 9, "link", "Go", owner));
    EXPECT_EQ(provider.node_generation(0), 9);
    // Updates record nothing; only the batch boundaries do.
    EXPECT_EQ(provider.event_count(), 2u);
}

TEST(Accessibility, CommitReportsTheNodeCount) {
    native_ui_host_provider provider = ready_provider();
    const std::int64_t allocationsBefore = provider.allocation_count();
    ASSERT_TRUE(provider.accessibility_batch_begin(owner, 2, 2));
    ASSERT_TRUE(provider.accessibility_update("root", 1, "window", "Main", owner));
    ASSERT_TRUE(provider.accessibility_update("ok", 1, "button", "OK", owner));
    // A second update of "ok" reuses its row, so three updates commit as two nodes.
    ASSERT_TRUE(provider.accessibility_update("ok", 2, "button", "Fine", owner));
    // Rows keep the order of first appearance: "root" is 0 and "ok" is 1.
    EXPECT_EQ(provider.find_node_index("ok"), 1);
    EXPECT_EQ(provider.find_node_index("missing"), -1);
    ASSERT_TRUE(provider.accessibility_batch_commit(owner, 3, 3));
    EXPECT_EQ(provider.batch_state(), 0);
    EXPECT_EQ(last_event(provider),
              "host-event 3: time=3; correlation=3; category=accessibility; subject=tree; state=batch-commit; "
              "detail=nodes=2");
    // The 2 are the begin and commit events, counted once each by record_host_event. The 8 matches
    // two new rows across four node columns, leaving nothing for the repeated update of "ok".
    EXPECT_EQ(provider.allocation_count(), allocationsBefore + 8 + 2);
    // The closing separator keeps a count such as 20 from matching.
    EXPECT_NE(provider.diagnostics().find("; nodes=2; "), std::string::npos);
}

TEST(Accessibility, ActionsNameTheCurrentGeneration) {
    native_ui_host_provider provider = ready_provider();
    ASSERT_TRUE(provider.accessibility_batch_begin(owner, 2, 2));
    ASSERT_TRUE(provider.accessibility_update("ok", 3, "button", "OK", owner));
    ASSERT_TRUE(provider.accessibility_batch_commit(owner, 3, 3));

    // An action needs the exact generation: with 3 stored, both 2 and 4 are refused, although an
    // update to 4 would be accepted.
    for (const auto& [node, generation] : {std::pair{"never", 1}, std::pair{"ok", 2}, std::pair{"ok", 4}}) {
        const native_ui_host_provider before = provider;
        EXPECT_FALSE(provider.accessibility_action(node, generation, "invoke", false, owner, 4, 4));
        EXPECT_EQ(provider.last_diagnostic(), rejection("accessibility-action", "stale-or-missing-node-identity"));
        EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, provider));
    }

    // The target is valid, so the caller's reentrant argument alone causes this refusal, and it
    // must not leave the in-progress flag set.
    EXPECT_FALSE(provider.accessibility_action("ok", 3, "invoke", true, owner, 5, 5));
    EXPECT_EQ(provider.last_diagnostic(), rejection("accessibility-action", "callback-reentrancy-blocked"));
    EXPECT_FALSE(provider.action_in_progress());

    // Actions need no open batch.
    EXPECT_TRUE(provider.accessibility_action("ok", 3, "invoke", false, owner, 6, 6));
    // Number 4 follows initialization, begin and commit; the four refusals above used no numbers.
    EXPECT_EQ(last_event(provider),
              "host-event 4: time=6; correlation=6; category=accessibility; subject=ok; state=action; "
              "detail=invoke");
    EXPECT_FALSE(provider.action_in_progress());
}

// Dispatches each action to the application from the event hook; the application answers by
// invoking another action on the same provider.
class dispatching_provider : public native_ui_host_provider {
public:
    using native_ui_host_provider::native_ui_host_provider;
    void record_host_event(const std::string& category, const std::string& subject, const std::string& eventState,
                           const std::string& detail, std::int32_t timestamp, std::int32_t correlation,
                           std::int32_t latency) override {
        // The base logs first, so the outer action's line is in the log before the nested call is
        // tried.
        native_ui_host_provider::record_host_event(category, subject, eventState, detail, timestamp, correlation,
                                                   latency);
        // Initialization and batch events pass through this hook too and must not trigger a nested
        // action.
        if (eventState != "action") return;
        flagDuringDispatch = action_in_progress();
        // Node and generation are valid for the test's tree, so only the action already in
        // progress can cause a refusal. The diagnostic is saved at once, before later calls can
        // replace it.
        nestedAccepted = accessibility_action(subject, 1, "nested", false, owner_thread(), timestamp, correlation);
        nestedDiagnostic = last_diagnostic();
    }
    // These start at the opposite of the expected results, so the test fails if the hook never
    // dispatches.
    bool flagDuringDispatch = false;
    bool nestedAccepted = true;
    std::string nestedDiagnostic;
};

TEST(Accessibility, NestedActionFromTheEventHookIsRefusedAndTheOuterCompletes) {
    dispatching_provider provider = ready_provider<dispatching_provider>();
    ASSERT_TRUE(provider.accessibility_batch_begin(owner, 2, 2));
    ASSERT_TRUE(provider.accessibility_update("ok", 1, "button", "OK", owner));
    ASSERT_TRUE(provider.accessibility_batch_commit(owner, 3, 3));

    EXPECT_TRUE(provider.accessibility_action("ok", 1, "invoke", false, owner, 4, 4));
    EXPECT_TRUE(provider.flagDuringDispatch);
    EXPECT_FALSE(provider.nestedAccepted);
    EXPECT_EQ(provider.nestedDiagnostic, rejection("accessibility-action", "reentrant-or-unavailable"));
    // Initialization, begin, commit and the outer action make four; the nested action adds no
    // event, just the single failure checked below.
    EXPECT_EQ(provider.event_count(), 4u);
    EXPECT_NE(last_event(provider).find("state=action; detail=invoke"), std::string::npos);
    EXPECT_FALSE(provider.action_in_progress());
    EXPECT_EQ(provider.failure_count(), 1);
}

// An event hook that runs out of memory while an action is being dispatched.
class exhausted_provider : public native_ui_host_provider {
public:
    using native_ui_host_provider::native_ui_host_provider;
    void record_host_event(const std::string& category, const std::string& subject, const std::string& eventState,
                           const std::string& detail, std::int32_t timestamp, std::int32_t correlation,
                           std::int32_t latency) override {
        // Throws once and before the base is called, so the failed action reaches neither the log
        // nor the counters.
        if (eventState == "action" && failNext) {
            failNext = false;
            throw std::bad_alloc();
        }
        native_ui_host_provider::record_host_event(category, subject, eventState, detail, timestamp, correlation,
                                                   latency);
    }
    bool failNext = true;
};

TEST(Accessibility, AnActionThatThrowsDoesNotBlockTheNext) {
    exhausted_provider provider = ready_provider<exhausted_provider>();
    ASSERT_TRUE(provider.accessibility_batch_begin(owner, 2, 2));
    ASSERT_TRUE(provider.accessibility_update("ok", 1, "button", "OK", owner));
    // The in-progress flag has to be cleared while the exception unwinds; if it stayed set, the
    // next action would be refused as reentrant. The batch is still open here, and that does not
    // prevent actions.
    EXPECT_THROW(provider.accessibility_action("ok", 1, "invoke", false, owner, 3, 3), std::bad_alloc);
    EXPECT_FALSE(provider.action_in_progress());
    EXPECT_TRUE(provider.accessibility_action("ok", 1, "invoke", false, owner, 4, 4));
}

}  // namespace
}  // namespace nevrane
