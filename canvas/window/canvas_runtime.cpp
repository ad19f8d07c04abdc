/*
 * Looks windows up in the process-wide registry and keeps their stamps, scale and monitor index up
 * to date. Drawing operations go through RequireOpenWindow, which pumps messages, picks the target
 * through CurrentWindow and makes its context current. The target is active_window_id, with
 * current_window_id as the fallback.
 */
#include "canvas/window/canvas_runtime.h"

#include "nevrane/canvas/canvas.h"
#include "nevrane/runtime/runtime_error.h"

#include <algorithm>
#include <limits>

namespace nevrane {

canvas_runtime::canvas_runtime() {
    windows.max_load_factor(1.0f);
    windows.rehash(1);
}

canvas_window* FindWindow(std::int32_t id) {
    auto& windows = Runtime().windows;
    const auto found = windows.find(id);
    return found == windows.end() ? nullptr : found->second.get();
}

canvas_window* FindWindowByHandle(native_window window) {
    // Closed records stay registered with their handle set to none, so searching for none could
    // match one of them.
    if (window == native_window::none) return nullptr;
    for (auto& entry : Runtime().windows) {
        if (entry.second->window == window) return entry.second.get();
    }
    return nullptr;
}

canvas_window* CurrentWindow() {
    auto& runtime = Runtime();
    canvas_window* active = FindWindow(runtime.active_window_id);
    if (active != nullptr && active->open) return active;
    canvas_window* current = FindWindow(runtime.current_window_id);
    if (current == nullptr || !current->open) return nullptr;
    // The fallback is stored, so later calls target the same window without falling back again.
    runtime.active_window_id = runtime.current_window_id;
    return current;
}

// Asks about the window opened last, not the active one, and also wants a native window behind it.
bool CurrentWindowStillOpen() {
    const canvas_window* window = FindWindow(Runtime().current_window_id);
    return window != nullptr && window->open && window->window != native_window::none;
}

canvas_window& RequireOpenWindow(const std::string& operation) {
    // Pumping comes before the lookup because a handled message may close or change the target.
    PumpMessages();
    canvas_window* window = CurrentWindow();
    const bool usable = window != nullptr && window->open && window->window != native_window::none &&
                        window->surface != native_surface::none && window->context != native_context::none;
    canvas_require(usable, "window/canvas runtime window is not open for " + operation);
    Platform().make_current(window->surface, window->context);
    return *window;
}

// All three sequence fields get the same number. A kind of 0 stamps a change and keeps the
// previous event kind.
void StampWindow(canvas_window& window, std::uint64_t kind) {
    auto& runtime = Runtime();
    const std::uint64_t sequence = runtime.event_sequence++;
    window.last_change_sequence = sequence;
    if (kind != 0) window.last_event_kind = kind;
    window.last_input_sequence = sequence;
    window.last_stamp_sequence = sequence;
}

// Adding 48, half of 96, rounds to the nearest percent: 110 dpi gives 11048 / 96 = 115. The
// product is taken in 64 bits because dpi * 100 can exceed 32.
std::int32_t ScalePercentForDpi(std::uint32_t dpi) {
    const std::uint64_t percent = (static_cast<std::uint64_t>(dpi) * 100u + 48u) / 96u;
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(percent, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())));
}

void UpdateWindowScale(canvas_window& window) {
    if (window.window == native_window::none) return;
    canvas_platform& platform = Platform();
    const std::uint32_t dpi = platform.window_dpi(window.window);
    // A dpi of 0 leaves the previous scale in place.
    if (dpi != 0) window.scale_percent = ScalePercentForDpi(dpi);
    const native_monitor monitor = platform.nearest_monitor(window.window);
    if (monitor == native_monitor::none) {
        window.monitor_index = 0;
        return;
    }
    auto& monitors = Runtime().monitors;
    auto found = std::find(monitors.begin(), monitors.end(), monitor);
    if (found == monitors.end()) {
        monitors.push_back(monitor);
        found = monitors.end() - 1;
    }
    // Indexes start at 1, leaving 0 for no monitor. New monitors are appended, so indexes already
    // given out keep their meaning.
    window.monitor_index = 1 + static_cast<std::int32_t>(found - monitors.begin());
}

}  // namespace nevrane
