#pragma once
// The process-wide window registry and the lookups every canvas operation starts with.
#include "canvas/window/canvas_window.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace nevrane {

// At most this many windows per process (ids 1..16).
inline constexpr std::int32_t kMaxCanvasWindows = 16;
inline constexpr std::int32_t kCanvasClientWidth = 1000;
inline constexpr std::int32_t kCanvasClientHeight = 700;

struct canvas_runtime {
    canvas_runtime();

    std::unordered_map<std::int32_t, std::unique_ptr<canvas_window>> windows;
    std::vector<native_monitor> monitors;  // in the order first seen
    std::int32_t next_window_id = 1;
    std::int32_t current_window_id = 0;  // the window opened last
    std::int32_t active_window_id = 0;   // the window drawing calls target
    std::uint64_t event_sequence = 1;

    // Pointer lock.
    native_window lock_window = native_window::none;
    bool lock_requested = false;
    bool cursor_confined = false;
    bool raw_input_registered = false;
    bool cursor_visible = true;
    std::atomic<std::uint64_t> raw_motion{0};  // x sum in the low half, y sum in the high half
    std::uint64_t raw_motion_companion = 0;

    // Sum of the byte sizes of every layered bitmap that exists.
    std::int64_t layered_byte_total = 0;
};

// The registry, made on first use. It and the platform have one owner that ends them in order
// at process exit (see EndCanvasRuntime).
canvas_runtime& Runtime();

// Ends the canvas runtime as process exit does: closes every window that still holds native
// objects (without pumping messages), drops the registry, then the platform. The next use
// starts afresh.
void EndCanvasRuntime();

// Starts over with an empty registry (tests only: the old records are dropped unclosed).
void reset_runtime_for_testing();

canvas_window* FindWindow(std::int32_t id);
// The record whose native window this is, or none.
canvas_window* FindWindowByHandle(native_window window);
canvas_window* CurrentWindow();
// Pumps messages, then answers the target window with its context current; raises the not-open
// error naming the operation when there is no usable window.
canvas_window& RequireOpenWindow(const std::string& operation);

void StampWindow(canvas_window& window, std::uint64_t kind);
void UpdateWindowScale(canvas_window& window);
// (dpi * 100 + 48) / 96, kept within the int32 range.
std::int32_t ScalePercentForDpi(std::uint32_t dpi);

// Event kinds of StampWindow.
inline constexpr std::uint64_t event_key_down = 100;
inline constexpr std::uint64_t event_key_up = 101;
inline constexpr std::uint64_t event_pointer_move = 200;
inline constexpr std::uint64_t event_pointer_down = 201;
inline constexpr std::uint64_t event_pointer_up = 202;
inline constexpr std::uint64_t event_wheel = 203;
inline constexpr std::uint64_t event_capture_lost = 204;
inline constexpr std::uint64_t event_pointer_cancelled = 205;
inline constexpr std::uint64_t event_file_dropped = 210;

// Opens a window of either kind; OpenWindow makes opaque ones.
void OpenCanvasWindow(const std::string& title, std::int32_t parent_id, window_kind kind);

// What MakeCanvasWindow makes: the native window as created, the owner by its canvas id, and
// the canvas's share.
struct canvas_window_request {
    window_creation creation;  // its owner is taken from parent_id
    std::int32_t parent_id = 0;
    bool custom_chrome = false;         // the canvas's zones act in the client area
    bool chrome_keeps_presses = false;  // presses in the zones never reach the event queue
    bool caption_colours = false;       // the dark caption of OpenWindow's windows
    std::optional<int> swap_interval;   // the driver's default when empty
};
// Makes, registers, shows and targets a new window; null once the process made its 16 windows.
// Throws the creation errors of OpenWindow.
canvas_window* MakeCanvasWindow(const canvas_window_request& request);
void CloseWindow(canvas_window& window);
// Releases the window's native objects in the reverse order of their making (layered output,
// faces, context, drawable, window) and clears their handles; released objects are skipped, so
// a second call releases nothing. The faces go with the context current only when it was made
// current once (context_activated).
void ReleaseWindowObjects(canvas_window& window, bool context_activated);

}  // namespace nevrane
