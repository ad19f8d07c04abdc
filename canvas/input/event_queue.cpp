#include "canvas/input/event_queue.h"

#include "canvas/window/canvas_runtime.h"
#include "nevrane/canvas/canvas.h"

namespace nevrane {

namespace {

// The window the program opened last, even when it was closed since: its last events (the
// close request among them) are still the program's to read.
canvas_window* QueueWindow() { return FindWindow(Runtime().current_window_id); }

}  // namespace

void QueueEvent(canvas_window& window, canvas_event event) {
    if (window.events.size() >= kEventQueueCapacity) {
        window.events.pop_front();
        ++window.dropped_events;
    }
    window.events.push_back(std::move(event));
}

std::optional<canvas_event> NextEvent() {
    PumpMessages();
    canvas_window* window = QueueWindow();
    if (window == nullptr || window->events.empty()) return std::nullopt;
    std::optional<canvas_event> next{std::move(window->events.front())};
    window->events.pop_front();
    return next;
}

std::uint64_t DroppedEventCount() {
    const canvas_window* window = QueueWindow();
    return window == nullptr ? 0 : window->dropped_events;
}

}  // namespace nevrane
