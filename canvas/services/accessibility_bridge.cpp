/*
 * Keeps the process's accessibility entries and handles a client's request for a window's root as
 * well as the clearing of a window's entries. A request maps the native handle to a window id and
 * then to that id's root entry; the root's object is returned only if the entry is active, serves
 * that handle and the entry points were found. Clearing releases the backend's objects and resets
 * the window's elements, root and slot. Both work on one bridge, which is created on first use.
 */
#include "canvas/services/accessibility_bridge.h"

#include "canvas/platform/platform_events.h"
#include "canvas/window/callback_failure.h"
#include "canvas/window/canvas_runtime.h"

#include "canvas/services/integration_hooks.h"
#include "canvas/platform/platform.h"

#include <memory>

namespace nevrane {

namespace {
std::unique_ptr<accessibility_bridge>& bridge_slot() {
    static std::unique_ptr<accessibility_bridge> slot;
    return slot;
}

// The slot index of a window id, or -1 outside 1..16.
int RootIndex(std::int32_t window_id) {
    return window_id >= 1 && window_id <= kAccessibleRootEntries ? window_id - 1 : -1;
}
}  // namespace

accessibility_bridge& Bridge() {
    auto& slot = bridge_slot();
    if (!slot) slot = std::make_unique<accessibility_bridge>();
    return *slot;
}

// References taken from Bridge() earlier dangle after this; the next Bridge() call makes an empty
// bridge.
void reset_accessibility_bridge_for_testing() { bridge_slot().reset(); }

accessible_description DescribeEntry(const accessibility_entry& entry, std::int32_t element) {
    accessible_description description;
    description.window_id = entry.window_id;
    description.element = element;
    description.role = entry.role;
    description.name = entry.name;
    description.description = entry.description;
    description.bounds = entry.bounds;
    return description;
}

native_accessible AccessibilityRootRequested(native_window handle) noexcept {
    native_accessible answer = native_accessible::none;
    GuardCallback([&] {
        const canvas_window* window = FindWindowByHandle(handle);
        accessibility_bridge& bridge = Bridge();
        ++bridge.request_count;
        // A handle with no window becomes id 0 and so index -1: the request is counted but
        // answered with none.
        const int index = RootIndex(window == nullptr ? 0 : window->id);
        if (index < 0) return;
        const accessibility_entry& root = bridge.roots[static_cast<std::size_t>(index)];
        if (!root.active || root.window != handle) return;
        bridge.served = true;
        if (!bridge.loaded) {
            // Set whatever the lookup finds, so a failed lookup is not repeated on later requests.
            bridge.loaded = true;
            bridge.entry_points_found = Platform().load_accessibility_entry_points();
        }
        if (bridge.entry_points_found) answer = bridge.last_answer = root.provider;
    });
    return answer;
}

void ClearAccessibilityEntries(canvas_window& window) {
    const int index = RootIndex(window.id);
    // Asks the slot itself, since Bridge() would create a bridge just to clear it.
    if (index < 0 || !bridge_slot()) return;
    accessibility_bridge& bridge = Bridge();
    canvas_platform& platform = Platform();
    // Elements first: their objects hang below the root's.
    for (accessibility_entry& element : bridge.elements) {
        // A free entry has window_id 0, which cannot match here because RootIndex let only 1..16
        // through.
        if (element.window_id != window.id) continue;
        // The objects go too, so that no client is left holding one that points at a window
        // that no longer exists.
        if (element.provider != native_accessible::none) platform.release_accessible(element.provider);
        element = accessibility_entry{};
    }
    accessibility_entry& root = bridge.roots[static_cast<std::size_t>(index)];
    if (root.provider != native_accessible::none) platform.release_accessible(root.provider);
    root = accessibility_entry{};
    bridge.slots[static_cast<std::size_t>(index)] = accessibility_window_slot{};
    bridge.request_count = 0;
}

}  // namespace nevrane
