// The program's live reads of the pointer and the foreground rule every polled read follows.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/input/key_names.h"

namespace nevrane {

bool AnyWindowForeground() {
    const native_window foreground = Platform().foreground_window();
    if (foreground == native_window::none) return false;
    for (const auto& entry : Runtime().windows) {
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

pointer_state PointerState() {
    canvas_window& window = RequireOpenWindow("PointerState");
    if (!AnyWindowForeground()) return {};
    screen_point client;
    std::uint32_t buttons = 0;
    if (!Platform().read_pointer_state(window.window, client, buttons)) return {};
    return {true, client.x, client.y, buttons};
}

}  // namespace nevrane
