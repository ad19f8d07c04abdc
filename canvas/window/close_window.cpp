/*
 * Closes windows and releases what they hold. CloseWindow marks the record closed and hands its
 * native objects to ReleaseWindowObjects, while the record itself stays in the registry.
 * CloseAllWindows goes through the records by id, closing owned windows before their owner,
 * choosing a new drawing target after each one and pumping messages before moving on.
 */
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/draw/window_drawing.h"

#include <algorithm>
#include <vector>

namespace nevrane {

void ReleaseWindowObjects(canvas_window& window, bool context_activated) {
    canvas_runtime& runtime = Runtime();
    canvas_platform& platform = Platform();
    layered_output& layered = window.layered;
    if (layered.memory_surface != native_memory_surface::none && layered.previous_bitmap != native_bitmap::none) {
        // Puts the earlier bitmap back first, so that the layered one is no longer selected into
        // the memory surface when it is deleted.
        platform.select_layered_bitmap(layered.memory_surface, layered.previous_bitmap);
    }
    if (layered.bitmap != native_bitmap::none) {
        platform.delete_layered_bitmap(layered.bitmap);
        // The shared total must drop by byte_size before the layered record is reset below, which
        // zeroes that size.
        runtime.layered_byte_total -= layered.byte_size;
    }
    if (layered.memory_surface != native_memory_surface::none) {
        platform.delete_layered_memory_surface(layered.memory_surface);
    }
    layered = layered_output{};

    // Handles are cleared as they are released, so closing a record twice releases nothing twice.
    if (window.context != native_context::none) {
        // Faces are made after the context, so they go first, last one first, while it is current.
        if (context_activated) {
            // Images and faces are released against the current context, so this window's must be
            // bound first. It is unbound again before delete_context, so the context is not
            // current when it goes.
            platform.make_current(window.surface, window.context);
            ReleaseWindowDrawing(window, true);  // images, before the faces
            for (auto face = window.faces.rbegin(); face != window.faces.rend(); ++face) face->reset();
            platform.make_current(native_surface::none, native_context::none);
        }
        ReleaseWindowDrawing(window, false);  // nothing left to release without the context
        platform.delete_context(window.context);
        window.context = native_context::none;
    }
    // Releasing the surface takes the window handle too, so it has to happen before
    // destroy_window.
    if (window.surface != native_surface::none && window.window != native_window::none) {
        platform.release_surface(window.window, window.surface);
    }
    window.surface = native_surface::none;
    if (window.window != native_window::none) {
        platform.destroy_window(window.window);
        window.window = native_window::none;
    }
}

// The state flags fall before any native object is released, so CurrentWindow already passes over
// this window during the release. FindWindowByHandle still finds it until destroy_window has
// returned.
void CloseWindow(canvas_window& window) {
    window.key_presses.fill(0);
    window.close_requested = false;
    window.open = false;
    window.visible = false;
    window.focused = false;
    window.minimized = false;
    // Kind 0 records the change without replacing the last event kind.
    StampWindow(window, 0);

    ReleaseWindowObjects(window, true);
    window.client_width = 0;
    window.client_height = 0;
}

namespace {

// Copies the matching ids out in ascending order, so callers can close windows and pump messages
// without holding an iterator into the map, whose own order is unspecified.
std::vector<std::int32_t> SortedIds(bool (*keep)(const canvas_window&, std::int32_t), std::int32_t argument) {
    std::vector<std::int32_t> ids;
    for (const auto& entry : Runtime().windows) {
        if (keep(*entry.second, argument)) ids.push_back(entry.first);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The caller treats cleared as settled and tries another window only after not_open.
enum class activation { activated, cleared, not_open };

// Makes an open window's context current; an open window without its context clears the target.
activation ActivateTarget(std::int32_t id) {
    canvas_window* window = FindWindow(id);
    if (window == nullptr || !window->open) return activation::not_open;
    if (window->surface == native_surface::none || window->context == native_context::none) {
        Runtime().active_window_id = 0;
        Platform().make_current(native_surface::none, native_context::none);
        return activation::cleared;
    }
    Platform().make_current(window->surface, window->context);
    return activation::activated;
}

}  // namespace

void CloseAllWindows() {
    canvas_runtime& runtime = Runtime();
    const auto all = SortedIds([](const canvas_window&, std::int32_t) { return true; }, 0);
    for (const std::int32_t id : all) {
        // Only direct children that still have a native window are taken. If window 1 owns window
        // 2, the turn of id 1 closes 2 and then 1; the later turn of id 2 stamps the record again
        // but finds no handles to release.
        const auto children =
            SortedIds([](const canvas_window& w,
                         std::int32_t parent) { return w.parent_id == parent && w.window != native_window::none; },
                      id);
        for (const std::int32_t child : children) {
            // Ids are looked up again at each use, since a pointer kept across the message pump
            // might no longer be valid.
            if (canvas_window* record = FindWindow(child)) CloseWindow(*record);
        }
        if (canvas_window* record = FindWindow(id)) CloseWindow(*record);
        if (runtime.active_window_id == id) runtime.active_window_id = runtime.current_window_id;
        // The active window is tried first, then the one opened last. When neither is open the
        // target becomes 0 and no context stays current.
        if (ActivateTarget(runtime.active_window_id) == activation::not_open) {
            runtime.active_window_id = runtime.current_window_id;
            if (ActivateTarget(runtime.active_window_id) == activation::not_open) {
                runtime.active_window_id = 0;
                Platform().make_current(native_surface::none, native_context::none);
            }
        }
        // Pumped once per id, after the target is settled, so handlers run with a valid target or
        // none.
        PumpMessages();
    }
    runtime.current_window_id = 0;
    runtime.active_window_id = 0;
}

}  // namespace nevrane
