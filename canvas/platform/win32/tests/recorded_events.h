#pragma once
// A stand-in for the shared canvas in the decoding tests: every neutral call the window
// procedure makes is recorded in order, and the questions it asks get the answers a test sets.
#include "canvas/platform/platform_events.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace nevrane {

struct recorded_events {
    // One line per call, in order, e.g. "text 233", "resized 640 480 restored", "zone? 50 20".
    std::vector<std::string> calls;
    std::vector<key_input> keys;
    std::vector<pointer_input> pointers;
    std::vector<wheel_input> wheels;
    std::vector<std::vector<std::string>> drops;
    std::vector<std::exception_ptr> failures;

    // Answers to the procedure's questions.
    bool chrome_takes_pointer = false;
    std::optional<std::uint32_t> chrome_zone;
    bool cursor_set = false;
    native_accessible root = native_accessible::none;

    // The calls whose line starts with `prefix`.
    std::vector<std::string> starting_with(const std::string& prefix) const;
};

// The recorder of the test process; tests start each case with a fresh one.
recorded_events& Recorded();

}  // namespace nevrane
