// The public accessibility operations: checks, then the bridge's entries, then the backend.
#include "nevrane/canvas/accessibility.h"

#include "canvas/services/accessibility_bridge.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/platform/platform.h"
#include "nevrane/runtime/unicode_text.h"

#include <optional>

namespace nevrane {

namespace {

// Both texts travel as a pair, so an entry takes either two converted texts or none.
struct checked_texts {
    std::u16string name;
    std::u16string description;
};

// An empty result means at least one text did not convert; which one is not told, and both cases
// end as invalid_text.
std::optional<checked_texts> CheckTexts(const std::string& name, const std::string& description) {
    auto wide_name = utf8_to_utf16(name);
    auto wide_description = utf8_to_utf16(description);
    if (!wide_name || !wide_description) return std::nullopt;
    return checked_texts{std::move(*wide_name), std::move(*wide_description)};
}

// An enum can hold a number outside its named values, for example one cast from an int, so the
// role is checked against the list. A role added to the enum must be added here too, or elements
// with it are refused as invalid_role.
bool KnownRole(accessible_role role) {
    switch (role) {
        case accessible_role::button:
        case accessible_role::text:
        case accessible_role::image:
        case accessible_role::group:
            return true;
    }
    return false;
}

// The first failing check of an element's fields, or accepted.
accessibility_result CheckElementFields(accessible_role role, const accessible_bounds& bounds,
                                        const std::optional<checked_texts>& texts) {
    // The order decides what a caller sees when several fields are wrong: a width of -1 together
    // with unconvertible text gives invalid_bounds. A width or height of 0 passes.
    if (!KnownRole(role)) return accessibility_result::invalid_role;
    if (bounds.width < 0 || bounds.height < 0) return accessibility_result::invalid_bounds;
    if (!texts) return accessibility_result::invalid_text;
    return accessibility_result::accepted;
}

// Window ids start at 1 and the array at 0, so window 16 uses roots[15]. Needs an id in 1..16.
accessibility_entry& RootOf(const canvas_window& window) {
    return Bridge().roots[static_cast<std::size_t>(window.id - 1)];
}

bool HasRoot(const canvas_window& window) {
    // The range tests come first because RootOf indexes the array with the id.
    return window.id >= 1 && window.id <= kAccessibleRootEntries && RootOf(window).active;
}

accessibility_window_slot& SlotOf(std::int32_t window_id) {
    return Bridge().slots[static_cast<std::size_t>(window_id - 1)];
}

// The current window's active element with this id, or null.
accessibility_entry* OwnElement(const canvas_window& window, std::int32_t element) {
    // Element ids are the table index plus one, so 0 stays free to mean a root or no element.
    if (element < 1 || element > kAccessibleElementEntries) return nullptr;
    accessibility_entry& entry = Bridge().elements[static_cast<std::size_t>(element - 1)];
    // Another window's element is treated like a missing one, so a window cannot update or remove
    // what it did not add.
    return entry.active && entry.window_id == window.id ? &entry : nullptr;
}

// Publishes a new entry, or tells the backend what changed about a published one.
void Publish(accessibility_entry& entry, std::int32_t element) {
    canvas_platform& platform = Platform();
    const accessible_description description = DescribeEntry(entry, element);
    // An entry without a provider gets an object made; one with a provider has its object updated
    // in place. If creation fails the provider stays none, so the next Publish of the entry tries
    // again.
    if (entry.provider == native_accessible::none) {
        entry.provider = platform.create_accessible(entry.window, description);
        entry.announced = entry.provider != native_accessible::none;
    } else {
        platform.update_accessible(entry.provider, description);
    }
}

// Moves what clients asked for into the windows' queues.
void CollectInvocations() {
    accessibility_bridge& bridge = Bridge();
    accessible_invocation invocation;
    // Drains the backend for all windows, not just the one polling. Each accepted id goes to its
    // own window's queue, so one window's poll does not lose another's invocations.
    while (Platform().take_accessible_invocation(invocation)) {
        const std::int32_t element = invocation.element;
        if (element < 1 || element > kAccessibleElementEntries) continue;
        const accessibility_entry& entry = bridge.elements[static_cast<std::size_t>(element - 1)];
        // The element may have been removed since the client asked, or its id taken over by
        // another window; such an invocation is dropped.
        if (!entry.active || entry.window_id != invocation.window_id) continue;
        SlotOf(entry.window_id).invoked.push_back(element);
    }
}

}  // namespace

const char* AccessibilityResultText(accessibility_result result) {
    switch (result) {
        case accessibility_result::accepted:
            return "accepted";
        case accessibility_result::no_root:
            return "no-root";
        case accessibility_result::elements_full:
            return "elements-full";
        case accessibility_result::unknown_element:
            return "unknown-element";
        case accessibility_result::invalid_role:
            return "invalid-role";
        case accessibility_result::invalid_bounds:
            return "invalid-bounds";
        case accessibility_result::invalid_text:
            return "invalid-text";
    }
    return "unknown-result";
}

void AccessibleRootAfterSize(canvas_window& window) {
    if (!HasRoot(window)) return;
    accessibility_entry& root = RootOf(window);
    const accessible_bounds size{0, 0, window.client_width, window.client_height};
    // Only the size is compared, since a root's bounds are set with 0, 0 as their origin. An
    // unchanged size returns without a backend update.
    if (root.bounds.width == size.width && root.bounds.height == size.height) return;
    root.bounds = size;
    Publish(root, 0);
}

accessibility_result RegisterAccessibleRoot(const std::string& name, const std::string& description) {
    canvas_window& window = RequireOpenWindow("RegisterAccessibleRoot");
    auto texts = CheckTexts(name, description);
    // Returns before the entry is touched, so a refused call keeps an earlier root as it was.
    if (!texts) return accessibility_result::invalid_text;
    // A second call for the same window overwrites the fields but keeps the provider, so Publish
    // updates the existing object instead of making another.
    accessibility_entry& root = RootOf(window);
    root.window_id = window.id;
    root.window = window.window;
    root.name = std::move(texts->name);
    root.description = std::move(texts->description);
    root.role = accessible_role::group;
    root.bounds = {0, 0, window.client_width, window.client_height};
    root.active = true;
    Publish(root, 0);
    return accessibility_result::accepted;
}

accessible_element_added AddAccessibleElement(const std::string& name, accessible_role role,
                                              const accessible_bounds& bounds, const std::string& description) {
    canvas_window& window = RequireOpenWindow("AddAccessibleElement");
    // The root must be registered first. Passing this test also means the window id is in range
    // for SlotOf below.
    if (!HasRoot(window)) return {accessibility_result::no_root, 0};
    auto texts = CheckTexts(name, description);
    const accessibility_result checked = CheckElementFields(role, bounds, texts);
    if (checked != accessibility_result::accepted) return {checked, 0};
    auto& elements = Bridge().elements;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        accessibility_entry& entry = elements[i];
        // The first free entry is taken, so ids are reused: with elements 1 and 3 active, the next
        // one added gets id 2.
        if (entry.active) continue;
        entry = accessibility_entry{};
        entry.window_id = window.id;
        entry.window = window.window;
        // texts holds a value here, because CheckElementFields does not accept an empty one.
        entry.name = std::move(texts->name);
        entry.description = std::move(texts->description);
        entry.role = role;
        entry.bounds = bounds;
        entry.active = true;
        ++SlotOf(window.id).element_count;
        const auto id = static_cast<std::int32_t>(i + 1);
        Publish(entry, id);
        return {accessibility_result::accepted, id};
    }
    return {accessibility_result::elements_full, 0};
}

accessibility_result UpdateAccessibleElement(std::int32_t element, const std::string& name, accessible_role role,
                                             const accessible_bounds& bounds, const std::string& description) {
    canvas_window& window = RequireOpenWindow("UpdateAccessibleElement");
    accessibility_entry* entry = OwnElement(window, element);
    if (entry == nullptr) return accessibility_result::unknown_element;
    auto texts = CheckTexts(name, description);
    const accessibility_result checked = CheckElementFields(role, bounds, texts);
    // The fields are all checked before the first is written, so a refused update leaves the
    // element unchanged.
    if (checked != accessibility_result::accepted) return checked;
    entry->name = std::move(texts->name);
    entry->description = std::move(texts->description);
    entry->role = role;
    entry->bounds = bounds;
    Publish(*entry, element);
    return accessibility_result::accepted;
}

accessibility_result RemoveAccessibleElement(std::int32_t element) {
    canvas_window& window = RequireOpenWindow("RemoveAccessibleElement");
    accessibility_entry* entry = OwnElement(window, element);
    if (entry == nullptr) return accessibility_result::unknown_element;
    // The object is released before the entry is reset, because the reset wipes the handle needed
    // to release it.
    if (entry->provider != native_accessible::none) Platform().release_accessible(entry->provider);
    *entry = accessibility_entry{};
    accessibility_window_slot& slot = SlotOf(window.id);
    --slot.element_count;
    // The id may later belong to a new element, which must not receive invocations queued for this
    // one.
    std::erase(slot.invoked, element);
    return accessibility_result::accepted;
}

std::int32_t NextInvokedElement() {
    canvas_window& window = RequireOpenWindow("NextInvokedElement");
    // A window id outside 1..16 has no slot to read and gets the same 0 as an empty queue.
    if (window.id < 1 || window.id > kAccessibleRootEntries) return 0;
    CollectInvocations();
    auto& invoked = SlotOf(window.id).invoked;
    if (invoked.empty()) return 0;
    // CollectInvocations adds at the back and this takes from the front, so ids come out in the
    // order the backend gave them, one per call.
    const std::int32_t element = invoked.front();
    invoked.pop_front();
    return element;
}

}  // namespace nevrane
