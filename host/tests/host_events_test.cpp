/*
 * Pins the exact text of the diagnostics line and of the event log, along with the numbering
 * behind them. Accepted operations end in a logged event that advances the sequence, the clock and
 * the correlation; refusals change the last diagnostic and the failure count instead. Some tests
 * call record_host_event directly, even before initialize, to feed in times and correlations that
 * the operations would hardly produce. Expected strings are compared literally, so a change in
 * wording, order or separators breaks them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "nevrane/host/native_ui_host_provider.h"
#include "host/tests/provider_fixture.h"

namespace nevrane {
namespace {

using namespace host_test;

constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

TEST(HostEvents, FreshProviderDiagnosticsLine) {
    const native_ui_host_provider provider(full_configuration("main"), 7);
    EXPECT_EQ(provider.diagnostics(),
              "native-ui-host-provider: schema=ovra.native-ui-host-provider.v1; version=1; provider=main; state=new; "
              "owner-thread=7; sequence=0; timestamp=0; correlation=0; events=0; nodes=0; displays=0; topology=0; "
              "session=active; composition=false; keyboard-requested=false; keyboard-visible=false; "
              "clipboard-format=; failures=0; allocations=0; max-latency-us=0; diagnostic=ok");
}

// Seven events are logged: ready, batch begin, batch commit, topology, text input, clipboard and
// session. The accessibility update and the display publish log none, but they do add allocations:
// 7 for the events, 11 for the display and 4 for the node give 22.
TEST(HostEvents, DiagnosticsLineReportsEveryGroup) {
    native_ui_host_provider provider = ready_provider(full_configuration("desk"));
    ASSERT_TRUE(provider.accessibility_batch_begin(owner, 10, 0));
    ASSERT_TRUE(provider.accessibility_update("root", 1, "window", "Main", owner));
    ASSERT_TRUE(provider.accessibility_batch_commit(owner, 11, 0));
    display_info display{"d1", 0, 0, 800, 600, 0, 0, 800, 560, 1, true};
    ASSERT_TRUE(provider.display_publish(display, owner));
    // Jumps the correlation to 30. The three logged calls after it pass 0 and so get 31, 32 and
    // 33, the value in the line below.
    ASSERT_TRUE(provider.display_topology(owner, 12, 30));
    ASSERT_TRUE(
        provider.text_input_begin("w", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "text", "none", false, true, owner, 13, 0));
    ASSERT_TRUE(provider.clipboard_set("app", "text/plain;charset=utf-8", "hi", false, true, owner, 14, 0));
    ASSERT_TRUE(provider.session_transition(true, "hidden", owner, 15, 0));
    // The entry holds another format, so this is refused. Its time 16 is not taken over, and
    // timestamp stays at 15.
    EXPECT_EQ(provider.clipboard_read("image/rgba8", true, owner, 16, 0), "");

    // Text input alone turned keyboard-requested to true without a virtual_keyboard call;
    // keyboard-visible stays false, so the two must be kept apart.
    EXPECT_EQ(provider.diagnostics(),
              "native-ui-host-provider: schema=ovra.native-ui-host-provider.v1; version=1; provider=desk; "
              "state=ready; owner-thread=7; sequence=7; timestamp=15; correlation=33; events=7; nodes=1; "
              "displays=1; topology=1; session=suspended; composition=true; keyboard-requested=true; "
              "keyboard-visible=false; clipboard-format=text/plain;charset=utf-8; failures=1; allocations=22; "
              "max-latency-us=3; diagnostic=host.ui_services clipboard-read rejected: "
              "permission-format-or-delayed-data");
}

TEST(HostEvents, TimestampsStrictlyIncreaseAndCorrelationsFillGaps) {
    native_ui_host_provider provider(full_configuration(), owner);
    struct step {
        std::int32_t timestamp;
        std::int32_t correlation;
        const char* expected;
    };
    // Time is the larger of the input and the last time plus one: after 5, an input of 3 gives 6,
    // and after 100, -100 gives 101. A positive correlation is taken as it is, even when lower or
    // repeated; zero or less gives the last one plus one, so 0 after 41 gives 42 and -5 after 9
    // gives 10.
    const step steps[] = {
        {5, 41, "host-event 1: time=5; correlation=41;"},    {3, 0, "host-event 2: time=6; correlation=42;"},
        {6, 9, "host-event 3: time=7; correlation=9;"},      {100, -5, "host-event 4: time=100; correlation=10;"},
        {-100, 9, "host-event 5: time=101; correlation=9;"},
    };
    for (const step& s : steps) {
        provider.record_host_event("c", "s", "st", "d", s.timestamp, s.correlation, 0);
        // Calling rfind with position 0 tests for a prefix: it returns 0 on a match and does not
        // search further into the line.
        EXPECT_EQ(last_event(provider).rfind(s.expected, 0), 0u) << last_event(provider);
    }
}

TEST(HostEvents, LimitsOfTheThirtyTwoBitInputsDoNotStopTheClock) {
    native_ui_host_provider provider(full_configuration(), owner);
    provider.record_host_event("c", "s", "st", "d", int32_max, int32_max, 0);
    // The clock already stands at the 32-bit maximum, so the next time and correlation are
    // 2147483648. Both counters need a wider type than the inputs, or they would wrap here.
    provider.record_host_event("c", "s", "st", "d", int32_max, 0, 0);
    provider.record_host_event("c", "s", "st", "d", std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::min(), 0);
    EXPECT_EQ(provider.event_at(1).rfind("host-event 2: time=2147483648; correlation=2147483648;", 0), 0u);
    EXPECT_EQ(provider.event_at(2).rfind("host-event 3: time=2147483649; correlation=2147483649;", 0), 0u);
    EXPECT_NE(provider.diagnostics().find("timestamp=2147483649; correlation=2147483649;"), std::string::npos);
}

TEST(HostEvents, SequenceLatencyAndIndexedAccess) {
    native_ui_host_provider provider(full_configuration(), owner);
    provider.record_host_event("provider", "main", "ready", "owner-thread-bound", 1, 1, 3);
    provider.record_host_event("a", "b", "c", "", 2, 2, 1);
    // The negative latency must not lower the maximum, which stays at the 3 of the first event.
    provider.record_host_event("a", "b", "c", "d", 3, 3, -4);
    EXPECT_EQ(provider.event_at(0),
              "host-event 1: time=1; correlation=1; category=provider; subject=main; state=ready; "
              "detail=owner-thread-bound");
    EXPECT_EQ(provider.event_at(1), "host-event 2: time=2; correlation=2; category=a; subject=b; state=c; detail=");
    const std::string line = provider.diagnostics();
    EXPECT_NE(line.find("; sequence=3;"), std::string::npos);
    EXPECT_NE(line.find("; events=3;"), std::string::npos);
    EXPECT_NE(line.find("; allocations=3; max-latency-us=3;"), std::string::npos);
    // Index 3 equals the event count and is the first one past the end. Bad indexes give an empty
    // string and do not throw.
    for (std::int32_t bad : {-1, 3, int32_max, std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(provider.event_at(bad), "") << bad;
    }
}

TEST(HostEvents, PlaceholderTextInArgumentsIsLoggedVerbatim) {
    native_ui_host_provider provider = ready_provider();
    // Arguments that look like placeholders must not be expanded again once they are inserted, or
    // the state text would pick up another argument's value.
    ASSERT_TRUE(provider.window_event("{0}", "resize {1}", 2, 2, owner));
    EXPECT_EQ(last_event(provider),
              "host-event 2: time=2; correlation=2; category=window; subject={0}; state=resize {1}; "
              "detail=correlated-window-runtime-event");
}

TEST(HostEvents, WindowEventNeedsReadyOwnerAndWindow) {
    provider_configuration nothing = full_configuration();
    // With every capability off the window event still goes through, since it depends on state,
    // thread and window name, not on a capability.
    nothing.accessibility = nothing.textInput = nothing.clipboard = nothing.displayTopology = false;
    nothing.sessionLifecycle = nothing.virtualKeyboard = nothing.delayedClipboard = false;
    native_ui_host_provider provider = ready_provider(nothing);
    EXPECT_TRUE(provider.window_event("main-window", "focus", 9, 4, owner));
    EXPECT_EQ(last_event(provider),
              "host-event 2: time=9; correlation=4; category=window; subject=main-window; state=focus; "
              "detail=correlated-window-runtime-event");

    native_ui_host_provider fresh(full_configuration(), owner);
    struct refused {
        // A pointer, so that the call changes the real provider and the copy taken below stays as
        // the reference.
        native_ui_host_provider* provider;
        const char* window;
        std::int32_t thread;
    };
    // Each row breaks one condition: an empty window, a foreign thread, then a provider that was
    // not initialized. All three share one reason text.
    for (const refused& r :
         {refused{&provider, "", owner}, refused{&provider, "w", stranger}, refused{&fresh, "w", owner}}) {
        const native_ui_host_provider before = *r.provider;
        EXPECT_FALSE(r.provider->window_event(r.window, "focus", 10, 10, r.thread));
        EXPECT_EQ(r.provider->last_diagnostic(), rejection("window-event", "invalid-state-thread-or-window"));
        EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, *r.provider));
    }
}

TEST(HostEvents, RejectionShowsInTheSnapshotUntilInitializeSucceeds) {
    native_ui_host_provider provider(full_configuration(), owner);
    EXPECT_FALSE(provider.initialize(true, false, stranger, 1, 1));
    const std::string refused = provider.diagnostics();
    const std::string tail = "; failures=1; allocations=0; max-latency-us=0; diagnostic=" +
                             rejection("initialize", "invalid-state-or-thread");
    EXPECT_EQ(refused.substr(refused.size() - tail.size()), tail);
    // The successful initialize sets the diagnostic back to ok, but does not undo the counted
    // failure.
    ASSERT_TRUE(provider.initialize(true, false, owner, 1, 1));
    const std::string ok = provider.diagnostics();
    // "diagnostic=ok" is 13 characters long, so this compares the very end of the line.
    EXPECT_EQ(ok.substr(ok.size() - 13), "diagnostic=ok");
}

}  // namespace
}  // namespace nevrane
