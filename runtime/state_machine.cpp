/*
 * Moves between named states by searching a table on each event. The state changes only when
 * exactly one row matches; an event without a match leaves every field, lastResult included, as it
 * was.
 */
#include "nevrane/runtime/state_machine.h"

#include <utility>

namespace nevrane {

// currentState is declared first, so it copies initialState before previousState moves from it.
state_machine::state_machine(std::string initialState, std::vector<state_transition> table)
    : currentState(initialState), previousState(std::move(initialState)), transitions(std::move(table)) {}

bool state_machine::fire(const std::string& event) {
    int matches = 0;
    const state_transition* last = nullptr;
    for (const state_transition& transition : transitions) {
        if (transition.from == currentState && transition.event == event) {
            ++matches;
            last = &transition;
        }
    }
    if (matches > 1) {
        lastResult = "Ambiguous state transition";
        return false;
    }
    if (matches == 0) return false;
    previousState = currentState;
    currentState = last->to;
    lastEvent = event;
    ++transitionCount;
    lastResult = "ok";
    return true;
}

}  // namespace nevrane
