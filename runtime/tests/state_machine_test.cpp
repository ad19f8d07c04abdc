/*
 * Drives small tables through fire and reads the public fields after accepted and refused events.
 * One table holds an ambiguous pair, the other a single row.
 */
#include "nevrane/runtime/state_machine.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

TEST(StateMachine, AmbiguousTableIsRefusedWhenTheEventArrives) {
    state_machine machine("idle", {{"idle", "go", "running"}, {"idle", "go", "paused"}, {"idle", "stop", "done"}});
    // Both "go" rows start at "idle", so two match and neither is taken.
    EXPECT_FALSE(machine.fire("go"));
    EXPECT_EQ(machine.lastResult, "Ambiguous state transition");
    EXPECT_EQ(machine.currentState, "idle");
    EXPECT_EQ(machine.transitionCount, 0);
    // An unambiguous event still works and resets the result.
    EXPECT_TRUE(machine.fire("stop"));
    EXPECT_EQ(machine.lastResult, "ok");
    EXPECT_EQ(machine.currentState, "done");
}

TEST(StateMachine, NoMatchChangesNothingAndMatchMoves) {
    state_machine machine("idle", {{"idle", "go", "running"}});
    EXPECT_FALSE(machine.fire("stop"));
    // Still the initial value: an event without a match does not touch lastResult.
    EXPECT_EQ(machine.lastResult, "ok");
    EXPECT_EQ(machine.lastEvent, "");
    EXPECT_TRUE(machine.fire("go"));
    EXPECT_EQ(machine.currentState, "running");
    EXPECT_EQ(machine.previousState, "idle");
    EXPECT_EQ(machine.lastEvent, "go");
    EXPECT_EQ(machine.transitionCount, 1);
}

}  // namespace
}  // namespace nevrane
