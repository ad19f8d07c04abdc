#pragma once
// The process's accessibility bridge: one root entry per window id, a shared table of element
// entries, and what a client's request for a root and the window's destruction do with them. The backend
// owns the objects clients talk to; the entries here hold them and the data they publish.
#include "canvas/window/canvas_window.h"
#include "canvas/platform/accessible_object.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace nevrane {

inline constexpr std::int32_t kAccessibleRootEntries = 16;      // one per window id 1..16
inline constexpr std::int32_t kAccessibleElementEntries = 256;  // shared by all windows

struct accessibility_entry {
    native_accessible provider = native_accessible::none;
    std::int32_t window_id = 0;
    std::u16string name;
    std::u16string description;
    bool active = false;
    bool announced = false;  // the backend made an object for it
    accessible_role role = accessible_role::group;
    accessible_bounds bounds;
    native_window window = native_window::none;  // roots: the native window they serve
};

// What the bridge keeps per window id.
struct accessibility_window_slot {
    std::int32_t element_count = 0;
    std::deque<std::int32_t> invoked;  // element ids, oldest first
};

struct accessibility_bridge {
    bool loaded = false;              // entry points looked up (the first request a root served)
    bool entry_points_found = false;  // a root's object can be returned
    std::array<accessibility_entry, kAccessibleRootEntries> roots;
    std::array<accessibility_entry, kAccessibleElementEntries> elements;
    std::array<accessibility_window_slot, kAccessibleRootEntries> slots;
    std::uint64_t request_count = 0;
    native_accessible last_answer = native_accessible::none;  // the root last handed to a client
    bool served = false;
};

// The bridge, created on first use.
accessibility_bridge& Bridge();
// Drops every entry without telling the backend (tests, with the registry).
void reset_accessibility_bridge_for_testing();

// The window's client area changed size: its published root takes the new size.
void AccessibleRootAfterSize(canvas_window& window);

// The description of an entry, as the backend publishes it (element 0 for a root).
accessible_description DescribeEntry(const accessibility_entry& entry, std::int32_t element);

}  // namespace nevrane
