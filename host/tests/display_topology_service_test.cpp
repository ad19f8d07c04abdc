/*
 * Checks how displays get from validation through publication to a committed topology, and how the
 * session switches between active and suspended. Publishing validates one display and stores it by
 * id without logging anything; the commit then looks at the whole stored set, and on success
 * raises the revision and logs one event. Rules about a single display are therefore tested on
 * publish, and the rule about the primary display on the commit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "nevrane/host/display_info.h"
#include "nevrane/host/native_ui_host_provider.h"
#include "host/tests/provider_fixture.h"

namespace nevrane {
namespace {

using namespace host_test;

constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();

// Builds a display that passes validation: the work area starts at the origin and is 40 units
// shorter than the bounds. Tests change single fields of it to reach the verdict they want.
display_info screen(const char* id, bool primary) { return {id, 0, 0, 1920, 1080, 0, 0, 1920, 1040, 1, primary}; }

TEST(DisplayTopology, ValidationTable) {
    struct validation_case {
        const char* label;
        display_info display;
        const char* expected;
    };
    // Geometry is judged before containment: the "no width" row also has a work area wider than
    // its bounds, yet expects invalid-display-geometry. Containment compares far edges, so a work
    // area at y=40 with height 1080 ends at 1120, past 1080. The limit rows need sums wider than
    // 32 bits: in the second one the bounds end at max-50 and the work area at max+40, which would
    // wrap to a negative number and seem to lie inside.
    const validation_case cases[] = {
        {"work area below the taskbar", {"d", 0, 0, 1920, 1080, 0, 0, 1920, 1040, 1, true}, "ok"},
        {"work area equal to bounds", {"d", -1920, 0, 1920, 1080, -1920, 0, 1920, 1080, 2, false}, "ok"},
        {"work area pushed down", {"d", 0, 0, 1920, 1080, 0, 40, 1920, 1080, 1, true}, "work-area-outside-display"},
        {"work area left of bounds", {"d", 0, 0, 1920, 1080, -1, 0, 1920, 1040, 1, true}, "work-area-outside-display"},
        {"work area above bounds", {"d", 0, 0, 1920, 1080, 0, -1, 1920, 1040, 1, true}, "work-area-outside-display"},
        {"work area too wide", {"d", 0, 0, 1920, 1080, 1, 0, 1920, 1040, 1, true}, "work-area-outside-display"},
        {"empty id", {"", 0, 0, 1920, 1080, 0, 0, 1920, 1040, 1, true}, "invalid-display-geometry"},
        {"scale 0", {"d", 0, 0, 1920, 1080, 0, 0, 1920, 1040, 0, true}, "invalid-display-geometry"},
        {"no width", {"d", 0, 0, 0, 1080, 0, 0, 1920, 1040, 1, true}, "invalid-display-geometry"},
        {"negative height", {"d", 0, 0, 1920, -1, 0, 0, 1920, 1040, 1, true}, "invalid-display-geometry"},
        {"no work width", {"d", 0, 0, 1920, 1080, 0, 0, 0, 1040, 1, true}, "invalid-display-geometry"},
        {"no work height", {"d", 0, 0, 1920, 1080, 0, 0, 1920, 0, 1, true}, "invalid-display-geometry"},
        // Far edges past the 32-bit range: the sums must not wrap.
        {"both edges past the top limit, work inside",
         {"d", int32_max - 10, int32_max - 10, 100, 100, int32_max - 5, int32_max - 5, 50, 50, 1, true},
         "ok"},
        {"work edge past the top limit, bounds edge not",
         {"d", int32_max - 100, 0, 50, 10, int32_max - 60, 0, 100, 10, 1, true},
         "work-area-outside-display"},
        {"work edge past the top limit vertically",
         {"d", 0, int32_max - 100, 10, 50, 0, int32_max - 60, 10, 100, 1, true},
         "work-area-outside-display"},
        {"widest display at the limit", {"d", 0, 0, int32_max, int32_max, 0, 0, int32_max, int32_max, 1, true}, "ok"},
        {"whole range from the bottom limit",
         {"d", int32_min, int32_min, int32_max, int32_max, int32_min, int32_min, int32_max, int32_max, 1, true},
         "ok"},
        {"work one past the right edge near the bottom limit",
         {"d", int32_min, int32_min, 10, 10, int32_min + 1, int32_min, 10, 10, 1, true},
         "work-area-outside-display"},
        {"work wider than bounds at the far right",
         {"d", int32_max - 1, 0, int32_max, 10, int32_max, 0, int32_max, 10, 1, true},
         "work-area-outside-display"},
    };
    for (const validation_case& c : cases) EXPECT_EQ(validate_display(c.display), c.expected) << c.label;
}

TEST(DisplayTopology, PublishRefusesInvalidDisplaysWithTheirVerdict) {
    native_ui_host_provider provider = ready_provider();
    display_info outside = screen("d", true);
    // With the height below, the work area ends at 40+1080=1120, while the bounds end at 1080.
    outside.workY = 40;
    outside.workHeight = 1080;
    display_info unscaled = screen("d", true);
    unscaled.scale = 0;
    // Deducing std::pair by value turns the literals into const char*, so both elements have the
    // same type although the texts differ in length; the braced list needs that.
    for (const auto& [display, reason] :
         {std::pair{outside, "work-area-outside-display"}, std::pair{unscaled, "invalid-display-geometry"}}) {
        const native_ui_host_provider before = provider;
        EXPECT_FALSE(provider.display_publish(display, owner));
        // The validation verdict is passed on unchanged as the refusal's reason.
        EXPECT_EQ(provider.last_diagnostic(), rejection("display-publish", reason));
        EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, provider));
    }
}

TEST(DisplayTopology, RepublishingAnIdUpdatesItInPlace) {
    native_ui_host_provider provider = ready_provider();
    // Taken after initialize, whose ready event already counts as an allocation.
    const std::int64_t allocationsBefore = provider.allocation_count();
    ASSERT_TRUE(provider.display_publish(screen("left", false), owner));
    ASSERT_TRUE(provider.display_publish(screen("main", true), owner));
    // Makes left primary while main still is. Publishing accepts two primaries, because only the
    // commit counts them; otherwise the primary role could not be moved one display at a time.
    display_info moved = screen("left", true);
    moved.boundsX = -2560;
    moved.boundsWidth = 2560;
    moved.workX = -2560;
    moved.workWidth = 2560;
    moved.scale = 2;
    ASSERT_TRUE(provider.display_publish(moved, owner));

    // Stops the test if the update was appended as a third entry, since the index checks and
    // display_at(0) below rely on two.
    ASSERT_EQ(provider.display_count(), 2u);
    EXPECT_EQ(provider.find_display_index("left"), 0);
    EXPECT_EQ(provider.find_display_index("main"), 1);
    EXPECT_EQ(provider.find_display_index("none"), -1);
    const display_info stored = provider.display_at(0);
    EXPECT_EQ(stored.boundsX, -2560);
    EXPECT_EQ(stored.workWidth, 2560);
    EXPECT_EQ(stored.scale, 2);
    EXPECT_TRUE(stored.primary);
    // Two new displays account for the 22, at 11 each; updating left in place adds nothing.
    EXPECT_EQ(provider.allocation_count(), allocationsBefore + 22);
    // Publication tells the host nothing until the commit.
    EXPECT_EQ(provider.event_count(), 1u);
}

TEST(DisplayTopology, CommitNeedsDisplaysAndExactlyOnePrimary) {
    native_ui_host_provider provider = ready_provider();
    EXPECT_FALSE(provider.display_topology(owner, 2, 2));
    // An empty set gets its own reason, not primary-count=0, which is kept for published displays
    // without a primary.
    EXPECT_EQ(provider.last_diagnostic(), rejection("display-topology", "no-displays"));

    ASSERT_TRUE(provider.display_publish(screen("a", true), owner));
    ASSERT_TRUE(provider.display_publish(screen("b", true), owner));
    const native_ui_host_provider before = provider;
    EXPECT_FALSE(provider.display_topology(owner, 3, 3));
    EXPECT_EQ(provider.last_diagnostic(), rejection("display-topology", "primary-count=2"));
    EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, provider));

    // Republishing a as non-primary leaves b as the single primary, so the count drops from 2 to 1
    // and the commit can pass. The two refused commits left no event and no revision, hence event
    // 2 and revision 1 below.
    ASSERT_TRUE(provider.display_publish(screen("a", false), owner));
    EXPECT_TRUE(provider.display_topology(owner, 4, 4));
    EXPECT_EQ(provider.topology_revision(), 1);
    EXPECT_EQ(last_event(provider),
              "host-event 2: time=4; correlation=4; category=display; subject=topology; state=changed; "
              "detail=revision=1; displays=2");

    ASSERT_TRUE(provider.display_publish(screen("b", false), owner));
    EXPECT_FALSE(provider.display_topology(owner, 5, 5));
    EXPECT_EQ(provider.last_diagnostic(), rejection("display-topology", "primary-count=0"));
    // The refused commit keeps the last good revision at 1, while the displays already hold the
    // newly published values. Between commits, the stored set may thus differ from the one last
    // announced.
    EXPECT_NE(provider.diagnostics().find("; displays=2; topology=1; "), std::string::npos);
}

TEST(SessionLifecycle, AlternatesBetweenActiveAndSuspended) {
    native_ui_host_provider provider = ready_provider();
    // A provider starts active, so asking it to resume is a duplicate. The first argument selects
    // the target state, true for suspended; the text is just carried into the event's detail.
    EXPECT_FALSE(provider.session_transition(false, "resume", owner, 2, 2));
    EXPECT_EQ(provider.last_diagnostic(), rejection("session-transition", "duplicate-state=active"));

    EXPECT_TRUE(provider.session_transition(true, "screen-locked", owner, 3, 3));
    EXPECT_EQ(provider.session_state(), "suspended");
    EXPECT_EQ(last_event(provider),
              "host-event 2: time=3; correlation=3; category=session; subject=application; state=suspended; "
              "detail=screen-locked");
    EXPECT_FALSE(provider.session_transition(true, "again", owner, 4, 4));
    EXPECT_EQ(provider.last_diagnostic(), rejection("session-transition", "duplicate-state=suspended"));

    EXPECT_TRUE(provider.session_transition(false, "unlocked", owner, 5, 5));
    EXPECT_EQ(provider.session_state(), "active");
    // Ready, suspend and resume make three; neither duplicate was logged.
    EXPECT_EQ(provider.event_count(), 3u);

    provider_configuration noSession = full_configuration();
    noSession.sessionLifecycle = false;
    native_ui_host_provider limited = ready_provider(noSession);
    EXPECT_FALSE(limited.session_transition(true, "locked", owner, 2, 2));
    // The guard names the capability, session-lifecycle, where the transition's own check names
    // session-transition.
    EXPECT_EQ(limited.last_diagnostic(), rejection("session-lifecycle", "capability-unavailable-before-effect"));
}

}  // namespace
}  // namespace nevrane
