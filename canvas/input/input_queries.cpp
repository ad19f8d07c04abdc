/*
 * Answers polls for the cursor, mouse buttons and key presses from live platform state and the
 * window's press counters. Cursor and button reads need some open canvas window in front;
 * KeyPressed needs the current window itself in front and focused. KeyPressed pumps messages
 * before it looks at the counters.
 */
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/input/key_names.h"

namespace nevrane {

bool AnyWindowForeground() {
    const native_window foreground = Platform().foreground_window();
    if (foreground == native_window::none) return false;
    for (const auto& entry : Runtime().windows) {
        // Closed windows can remain in the map, so open is tested along with the handle.
        if (entry.second->open && entry.second->window == foreground) return true;
    }
    return false;
}

namespace {

// The cursor in the target window's client coordinates, or false.
bool CursorInClient(const std::string& operation, screen_point& point) {
    canvas_window& window = RequireOpenWindow(operation);
    if (!AnyWindowForeground()) return false;
    canvas_platform& platform = Platform();
    return platform.cursor_position(point) && platform.screen_to_client(window.window, point);
}

}  // namespace

std::int32_t MouseX() {
    screen_point point;
    // The point is used only after CursorInClient succeeds; otherwise the answer is -1.
    return CursorInClient("MouseX", point) ? point.x : -1;
}

std::int32_t MouseY() {
    screen_point point;
    return CursorInClient("MouseY", point) ? point.y : -1;
}

bool MouseDown(const std::string& name) {
    if (!AnyWindowForeground()) return false;
    const std::uint32_t button = MouseButtonForName(name);
    return button != 0 && Platform().button_down(button);
}

bool KeyPressed(const std::string& name) {
    PumpMessages();
    canvas_window* window = CurrentWindow();
    const auto key = static_cast<std::size_t>(KeyForName(name));
    if (window == nullptr || !window->open || !window->focused || window->window == native_window::none) return false;
    if (Platform().foreground_window() != window->window) return false;
    if (key == 0 || key >= kKeyCodeCount) return false;
    std::uint8_t& presses = window->key_presses[key];
    if (presses == 0) return false;
    // Each successful call uses up one press: a count of 3 answers true three times, then false.
    --presses;
    return true;
}

}  // namespace nevrane
