#pragma once
// A table-driven state machine that refuses an ambiguous table when an ambiguous event arrives.
#include <string>
#include <vector>

namespace nevrane {

struct state_transition {
    std::string from;
    std::string event;
    std::string to;
};

class state_machine {
public:
    state_machine(std::string initialState, std::vector<state_transition> transitions);
    virtual ~state_machine() = default;

    // Takes the one transition from the current state on event; false when none or several match.
    virtual bool fire(const std::string& event);

    std::string currentState;
    std::string previousState;
    std::string lastEvent;
    int transitionCount = 0;
    std::string lastResult = "ok";
    std::vector<state_transition> transitions;
};

}  // namespace nevrane
