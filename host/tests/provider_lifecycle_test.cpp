/*
 * Walks the provider through its states: new becomes ready, unavailable or failed on initialize,
 * ready can become lost, and teardown ends in torn-down. The clipboard tests here show the shared
 * guard in front of a service, which checks state, then thread, then capability. Refusals go
 * through the virtual reject, and a recording subclass uses that to list them in call order.
 * Initialize works once, from new and on the owner thread, so a provider that failed to start can
 * be torn down but not restarted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "nevrane/host/native_ui_host_provider.h"
#include "host/tests/provider_fixture.h"

namespace nevrane {
namespace {

using namespace host_test;

TEST(ProviderLifecycle, FreshProviderIsNewAndClean) {
    const native_ui_host_provider provider(full_configuration(), owner);
    EXPECT_EQ(provider.lifecycle_state(), "new");
    EXPECT_EQ(provider.last_diagnostic(), "ok");
    EXPECT_EQ(provider.failure_count(), 0);
    EXPECT_EQ(provider.schema_name(), "ovra.native-ui-host-provider.v1");
    EXPECT_EQ(provider.input_purpose(), "text");
    EXPECT_EQ(provider.input_hints(), "none");
    EXPECT_EQ(provider.session_state(), "active");
    EXPECT_EQ(provider.event_count(), 0u);
}

// The thread is checked before anything is changed, so a call from the wrong thread does not use
// up the single start: the state stays new and the owner can still initialize.
TEST(ProviderLifecycle, InitializeFromAnotherThreadIsRefusedAndOwnerCanStillStart) {
    native_ui_host_provider provider(full_configuration(), owner);
    EXPECT_FALSE(provider.initialize(true, false, stranger, 1, 1));
    EXPECT_EQ(provider.lifecycle_state(), "new");
    EXPECT_EQ(provider.last_diagnostic(), rejection("initialize", "invalid-state-or-thread"));
    EXPECT_EQ(provider.event_count(), 0u);

    EXPECT_TRUE(provider.initialize(true, false, owner, 1, 1));
    EXPECT_EQ(provider.lifecycle_state(), "ready");
    EXPECT_EQ(provider.last_diagnostic(), "ok");
    ASSERT_EQ(provider.event_count(), 1u);
    EXPECT_EQ(provider.event_at(0),
              "host-event 1: time=1; correlation=1; category=provider; subject=main; state=ready; "
              "detail=owner-thread-bound");

    // Once ready, a second initialize is refused even for the owner and must not log a second
    // ready event.
    EXPECT_FALSE(provider.initialize(true, false, owner, 2, 2));
    EXPECT_EQ(provider.lifecycle_state(), "ready");
    EXPECT_EQ(provider.event_count(), 1u);
    // Counts the stranger's attempt and the repeated one; the success in between did not reset the
    // counter.
    EXPECT_EQ(provider.failure_count(), 2);
}

TEST(ProviderLifecycle, IncompatibleContractEndsUnavailable) {
    // Each entry spoils one field of an otherwise valid configuration. The versions 0 and 2 lie on
    // both sides of 1, so a check for a minimum or a maximum alone would let one of them through.
    const std::vector<std::pair<const char*, std::function<void(provider_configuration&)>>> cases = {
        {"contract name", [](provider_configuration& c) { c.contractName = "ovra.native-ui-host-capabilities.v2"; }},
        {"contract version 2", [](provider_configuration& c) { c.contractVersion = 2; }},
        {"contract version 0", [](provider_configuration& c) { c.contractVersion = 0; }},
        {"empty provider name", [](provider_configuration& c) { c.providerName.clear(); }},
    };
    for (const auto& [label, spoil] : cases) {
        provider_configuration configuration = full_configuration();
        spoil(configuration);
        native_ui_host_provider provider(configuration, owner);
        EXPECT_FALSE(provider.initialize(true, false, owner, 1, 1)) << label;
        EXPECT_EQ(provider.lifecycle_state(), "unavailable") << label;
        EXPECT_EQ(provider.last_diagnostic(), rejection("initialize", "incompatible-capability-contract")) << label;
        EXPECT_EQ(provider.event_count(), 0u) << label;

        // The first attempt left the state at unavailable, so the retry fails on the state and
        // gives a different reason, although the contract is still incompatible.
        EXPECT_FALSE(provider.initialize(true, false, owner, 2, 2)) << label;
        EXPECT_EQ(provider.last_diagnostic(), rejection("initialize", "invalid-state-or-thread")) << label;
        // Teardown is accepted from unavailable even though the provider was never ready.
        EXPECT_TRUE(provider.teardown(owner, 3, 3)) << label;
    }
}

TEST(ProviderLifecycle, UnavailableHostAndFailedPublication) {
    native_ui_host_provider absent(full_configuration(), owner);
    // The first flag says whether the host is there at all. When false, the start ends in
    // unavailable and nothing is logged.
    EXPECT_FALSE(absent.initialize(false, false, owner, 1, 1));
    EXPECT_EQ(absent.lifecycle_state(), "unavailable");
    EXPECT_EQ(absent.last_diagnostic(), rejection("initialize", "provider-unavailable"));
    EXPECT_EQ(absent.event_count(), 0u);

    native_ui_host_provider partial(full_configuration(), owner);
    // The second flag makes the start fail midway. Unlike the other refusals here, this one both
    // counts a failure and logs an event, with the given time 4 and correlation 9.
    EXPECT_FALSE(partial.initialize(true, true, owner, 4, 9));
    EXPECT_EQ(partial.lifecycle_state(), "failed");
    EXPECT_EQ(partial.last_diagnostic(), rejection("initialize", "partial-initialization"));
    EXPECT_EQ(partial.failure_count(), 1);
    ASSERT_EQ(partial.event_count(), 1u);
    EXPECT_EQ(partial.event_at(0),
              "host-event 1: time=4; correlation=9; category=provider; subject=main; "
              "state=partial-initialization-cleaned; detail=capabilities-created-services-not-published");
    // The guard puts the current state into its reason, so failed, new and torn-down can be told
    // apart in the text.
    EXPECT_FALSE(partial.clipboard_set("app", "image/rgba8", "x", false, true, owner, 5, 5));
    EXPECT_EQ(partial.last_diagnostic(), rejection("clipboard", "provider-state=failed"));
}

TEST(ProviderLifecycle, GuardRefusesInOrderWithoutTouchingState) {
    provider_configuration withoutClipboard = full_configuration();
    withoutClipboard.clipboard = false;
    struct guard_case {
        const char* label;
        native_ui_host_provider provider;
        std::int32_t thread;
        const char* expected;
    };
    // Rows that break two conditions at once fix the order of the checks. A stranger on a new
    // provider gets the state reason, and a stranger on a ready one without the clipboard gets the
    // thread reason. Swapping two checks would change the reported text, not the outcome, so only
    // these rows would notice. Thread ids are signed, and -3 is printed as given.
    std::vector<guard_case> cases = {
        {"not ready", native_ui_host_provider(full_configuration(), owner), owner, "provider-state=new"},
        // The state is tested before the thread.
        {"not ready, stranger", native_ui_host_provider(full_configuration(), owner), stranger, "provider-state=new"},
        {"wrong thread", ready_provider(), stranger, "wrong-thread expected=7 actual=8"},
        {"negative thread", ready_provider(), -3, "wrong-thread expected=7 actual=-3"},
        // The thread is tested before the capability.
        {"stranger, capability off", ready_provider(withoutClipboard), stranger, "wrong-thread expected=7 actual=8"},
        {"capability off", ready_provider(withoutClipboard), owner, "capability-unavailable-before-effect"},
    };
    for (guard_case& c : cases) {
        // Copied per row, because the rows start from different states and the call below changes
        // the provider.
        const native_ui_host_provider before = c.provider;
        // The other arguments form a valid set, so a refusal can come from the guard alone.
        EXPECT_FALSE(c.provider.clipboard_set("app", "image/rgba8", "x", false, true, c.thread, 10, 10)) << c.label;
        EXPECT_EQ(c.provider.last_diagnostic(), rejection("clipboard", c.expected)) << c.label;
        // Checked separately, because the comparison below ignores the failure count.
        EXPECT_EQ(c.provider.failure_count(), before.failure_count() + 1) << c.label;
        EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, c.provider)) << c.label;
    }
}

TEST(ProviderLifecycle, EachCapabilityNameAnswersItsOwnFlag) {
    const char* names[] = {"accessibility",     "text-input",       "clipboard",        "display-topology",
                           "session-lifecycle", "virtual-keyboard", "delayed-clipboard"};
    // Pointers to members, in the same order as names above. The loops pair the two arrays by
    // index, so an entry added to one needs its counterpart at the same place in the other.
    bool provider_configuration::*flags[] = {
        &provider_configuration::accessibility,    &provider_configuration::textInput,
        &provider_configuration::clipboard,        &provider_configuration::displayTopology,
        &provider_configuration::sessionLifecycle, &provider_configuration::virtualKeyboard,
        &provider_configuration::delayedClipboard};
    // Turns on one flag at a time and asks for all seven names, 49 answers in total. With just
    // clipboard on, for example, delayed-clipboard must still answer false, so a name mapped to
    // the wrong flag or matched in part fails.
    for (int only = 0; only < 7; ++only) {
        provider_configuration configuration = full_configuration();
        for (auto flag : flags) configuration.*flag = false;
        configuration.*flags[only] = true;
        const native_ui_host_provider provider(configuration, owner);
        for (int name = 0; name < 7; ++name) {
            EXPECT_EQ(provider.has_capability(names[name]), name == only)
                << names[name] << " with only " << names[only];
        }
    }
    const native_ui_host_provider provider(full_configuration(), owner);
    // Unknown names answer false even with every flag on. Case, underscores and trailing spaces
    // count, as they do for clipboard formats.
    for (const char* unknown : {"", "Clipboard", "text_input", "clipboard ", "keyboard"}) {
        EXPECT_FALSE(provider.has_capability(unknown)) << unknown;
    }
}

TEST(ProviderLifecycle, ProviderLossDropsOnlyTransientState) {
    native_ui_host_provider provider = ready_provider();
    ASSERT_TRUE(
        provider.text_input_begin("w", "ka", 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, "text", "none", false, true, owner, 2, 2));
    ASSERT_TRUE(provider.virtual_keyboard(true, true, "shown", owner, 3, 3));
    // A delayed entry, so the loss has an owner, data and a delayed flag to drop.
    ASSERT_TRUE(provider.clipboard_set("app", "image/rgba8", "px", true, true, owner, 4, 4));
    ASSERT_TRUE(provider.session_transition(true, "minimized", owner, 5, 5));

    // The loss ends what depended on the live host: the composition, the visible keyboard and the
    // clipboard's owner, data and promise. The keyboard request, the clipboard format and the
    // session state are kept, so a maintainer must not replace this by a full reset.
    EXPECT_TRUE(provider.provider_loss("device-removed", owner, 6, 6));
    EXPECT_EQ(provider.lifecycle_state(), "lost");
    EXPECT_FALSE(provider.is_composing());
    EXPECT_FALSE(provider.keyboard_visible());
    EXPECT_TRUE(provider.keyboard_requested());
    EXPECT_EQ(provider.clipboard_owner(), "");
    EXPECT_EQ(provider.clipboard_data(), "");
    EXPECT_FALSE(provider.clipboard_delayed());
    EXPECT_EQ(provider.clipboard_format(), "image/rgba8");
    EXPECT_EQ(provider.session_state(), "suspended");
    // Five earlier calls logged one event each, counting initialize, which makes the loss event 6.
    EXPECT_EQ(provider.event_at(static_cast<std::int32_t>(provider.event_count()) - 1),
              "host-event 6: time=6; correlation=6; category=provider; subject=main; state=lost; "
              "detail=device-removed");
    EXPECT_EQ(provider.max_latency_us(), 3);

    // Lost is final for the services and for a second loss.
    const native_ui_host_provider before = provider;
    EXPECT_FALSE(provider.provider_loss("again", owner, 7, 7));
    EXPECT_EQ(provider.last_diagnostic(), rejection("provider-loss", "invalid-state-or-thread"));
    EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, provider));
}

TEST(ProviderLifecycle, ProviderLossIsRefusedBeforeReadyAndFromStrangers) {
    native_ui_host_provider fresh(full_configuration(), owner);
    // Loss is accepted from ready alone; a provider that has not started has nothing to lose, and
    // no event is written.
    EXPECT_FALSE(fresh.provider_loss("gone", owner, 1, 1));
    EXPECT_EQ(fresh.event_count(), 0u);
    native_ui_host_provider ready = ready_provider();
    EXPECT_FALSE(ready.provider_loss("gone", stranger, 2, 2));
    EXPECT_EQ(ready.lifecycle_state(), "ready");
    EXPECT_EQ(ready.last_diagnostic(), rejection("provider-loss", "invalid-state-or-thread"));
}

TEST(ProviderLifecycle, TeardownIsIdempotentAndKeepsTheHistory) {
    native_ui_host_provider provider = ready_provider();
    // Leaves a batch and a composition open on purpose, so teardown has to close both.
    ASSERT_TRUE(provider.accessibility_batch_begin(owner, 2, 2));
    ASSERT_TRUE(provider.accessibility_update("n", 1, "button", "OK", owner));
    ASSERT_TRUE(
        provider.text_input_begin("w", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "text", "none", false, false, owner, 3, 3));

    // A stranger is turned away before anything is closed, and the refused call adds nothing to
    // the log.
    EXPECT_FALSE(provider.teardown(stranger, 4, 4));
    EXPECT_EQ(provider.last_diagnostic(), rejection("teardown", "wrong-thread"));

    EXPECT_TRUE(provider.teardown(owner, 5, 5));
    EXPECT_EQ(provider.lifecycle_state(), "torn-down");
    EXPECT_EQ(provider.batch_state(), 0);
    EXPECT_FALSE(provider.is_composing());
    // The node was added in a batch that was never committed, yet it still counts after teardown:
    // the batch is closed, not rolled back.
    EXPECT_EQ(provider.node_count(), 1u);
    // Ready, batch begin, text input and teardown. The accessibility update logs no event.
    EXPECT_EQ(provider.event_count(), 4u);
    EXPECT_EQ(provider.event_at(3),
              "host-event 4: time=5; correlation=5; category=provider; subject=main; state=torn-down; "
              "detail=queues-quiesced-identities-invalidated");

    const native_ui_host_provider once = provider;
    EXPECT_TRUE(provider.teardown(owner, 6, 6));
    // Full equality, not the refusal comparison: a repeated teardown succeeds without an event, a
    // new time or a changed diagnostic.
    EXPECT_TRUE(provider == once);

    EXPECT_FALSE(provider.accessibility_batch_begin(owner, 7, 7));
    EXPECT_EQ(provider.last_diagnostic(), rejection("accessibility", "provider-state=torn-down"));
    // The thread is checked before the shortcut for a provider already torn down, so a stranger is
    // refused even when there is nothing left to do.
    EXPECT_FALSE(provider.teardown(stranger, 8, 8));
}

TEST(ProviderLifecycle, TeardownReachesEveryEndStateButNew) {
    native_ui_host_provider fresh(full_configuration(), owner);
    // The one state teardown refuses outright is new, and the provider stays new, so it can still
    // be initialized.
    EXPECT_FALSE(fresh.teardown(owner, 1, 1));
    EXPECT_EQ(fresh.last_diagnostic(), rejection("teardown", "invalid-state=new"));
    EXPECT_EQ(fresh.lifecycle_state(), "new");

    native_ui_host_provider lost = ready_provider();
    ASSERT_TRUE(lost.provider_loss("gone", owner, 2, 2));
    native_ui_host_provider failed(full_configuration(), owner);
    // The result is ignored, because this call is meant to fail; only the state it leaves behind
    // matters. The same goes for the one on unavailable.
    failed.initialize(true, true, owner, 1, 1);
    native_ui_host_provider unavailable(full_configuration(), owner);
    unavailable.initialize(false, false, owner, 1, 1);
    // Pointers, so that teardown acts on the three providers themselves; a braced list of values
    // would hold const copies.
    for (native_ui_host_provider* provider : {&lost, &failed, &unavailable}) {
        // Kept as a string of its own, since the state it names is replaced by the teardown.
        const std::string from = provider->lifecycle_state();
        EXPECT_TRUE(provider->teardown(owner, 10, 10)) << from;
        EXPECT_EQ(provider->lifecycle_state(), "torn-down") << from;
    }
}

// Records every refusal it is asked to make, then lets the base count it.
class refusal_recorder : public native_ui_host_provider {
public:
    using native_ui_host_provider::native_ui_host_provider;
    // The override is reached from inside the base operations through virtual dispatch. A refusal
    // made without calling reject would be missing from the list.
    bool reject(const std::string& operation, const std::string& reason) override {
        refusals.push_back(operation + " / " + reason);
        // The qualified name runs the base version, which sets the diagnostic and the count. An
        // unqualified call would come back here and recurse without end.
        return native_ui_host_provider::reject(operation, reason);
    }
    std::vector<std::string> refusals;
};

TEST(ProviderLifecycle, DerivedRejectSeesEveryRefusalOfTheBaseOperations) {
    provider_configuration configuration = full_configuration();
    configuration.virtualKeyboard = false;
    refusal_recorder provider(configuration, owner);
    // Built directly and not through ready_provider, so that this refusal and the next one happen
    // while the state is still new.
    provider.teardown(owner, 1, 1);
    provider.clipboard_read("image/rgba8", true, owner, 1, 1);
    // The one accepted call of the twelve. It moves the provider to ready, so the refusals after
    // it come from checks that lie behind the state test.
    provider.initialize(true, false, owner, 1, 1);
    provider.initialize(true, false, owner, 2, 2);
    provider.window_event("", "resize", 3, 3, owner);
    // The keyboard capability was switched off above, so the guard stops this call.
    provider.virtual_keyboard(true, true, "shown", owner, 4, 4);
    // No composition was begun, so there is nothing to commit to.
    provider.text_input_commit("w", "x", 0, 0, owner, 5, 5);
    provider.accessibility_update("n", 0, "button", "OK", owner);
    // The same operation is refused twice for different reasons: first by the guard for the
    // thread, then by the commit's own check because no display was published.
    provider.display_topology(stranger, 6, 6);
    provider.display_topology(owner, 6, 6);
    provider.session_transition(false, "again", owner, 7, 7);
    provider.provider_loss("x", stranger, 8, 8);

    // Eleven entries in call order. Comparing the whole list also catches a refusal that is
    // reported twice or in the wrong place.
    const std::vector<std::string> expected = {
        "teardown / invalid-state=new",
        "clipboard / provider-state=new",
        "initialize / invalid-state-or-thread",
        "window-event / invalid-state-thread-or-window",
        "virtual-keyboard / capability-unavailable-before-effect",
        "text-input-commit / inactive-stale-window-or-invalid-range",
        "accessibility-update / invalid-batch-node-role-or-name",
        "display-topology / wrong-thread expected=7 actual=8",
        "display-topology / no-displays",
        "session-transition / duplicate-state=active",
        "provider-loss / invalid-state-or-thread",
    };
    EXPECT_EQ(provider.refusals, expected);
    // The base counted as many failures as were recorded, so the override took nothing away from
    // its bookkeeping.
    EXPECT_EQ(provider.failure_count(), static_cast<std::int64_t>(expected.size()));
    // Only the ready event is in the log; none of the eleven refusals wrote one.
    EXPECT_EQ(provider.event_count(), 1u);
}

}  // namespace
}  // namespace nevrane
