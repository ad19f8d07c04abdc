/*
 * Holds the process-wide flag that grants window class registration to one caller, and builds a
 * pointer reading from separate backend queries.
 */
#include "canvas/platform/platform.h"

#include "nevrane/canvas/events.h"

#include <atomic>
#include <initializer_list>

namespace nevrane {

namespace {
std::atomic<bool> classes_registered{false};
}  // namespace

void reset_window_class_registration() { classes_registered.store(false); }

// The exchange returns the old value, so of several racing threads just one sees false and wins.
bool claim_window_class_registration() { return !classes_registered.exchange(true); }

bool canvas_platform::read_pointer_state(native_window window, screen_point& client, std::uint32_t& buttons) {
    // The point is converted in place; on failure buttons is left untouched.
    if (!cursor_position(client) || !screen_to_client(window, client)) return false;
    buttons = 0;
    for (const std::uint32_t button : {pointer_button_left, pointer_button_right, pointer_button_middle}) {
        if (button_down(button)) buttons |= button;
    }
    return true;
}

}  // namespace nevrane
