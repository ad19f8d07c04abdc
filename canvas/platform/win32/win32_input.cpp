// Cursor position, asynchronous button state, the foreground window, cursor shapes and capture.
#include "canvas/platform/win32/win32_platform.h"

#include "nevrane/canvas/events.h"

namespace nevrane {

// Wraps the system's pointer, cursor and capture calls, converting between window handles or
// native points and the canvas's own types. The calls that fill in a point return false on failure
// and leave that point as it was, so cursor_position can feed screen_to_client with the same
// variable. No state is kept here: button, cursor and capture state is held by the system and
// asked for afresh.
native_window win32_platform::foreground_window() { return AsNativeWindow(GetForegroundWindow()); }

bool win32_platform::cursor_position(screen_point& point) {
    POINT native{};
    if (!GetCursorPos(&native)) return false;
    point = {native.x, native.y};
    return true;
}

bool win32_platform::screen_to_client(native_window window, screen_point& point) {
    POINT native{point.x, point.y};
    if (!ScreenToClient(AsHwnd(window), &native)) return false;
    point = {native.x, native.y};
    return true;
}

bool win32_platform::button_down(std::uint32_t button) {
    int virtual_key = 0;
    switch (button) {
        case pointer_button_left:
            virtual_key = VK_LBUTTON;
            break;
        case pointer_button_right:
            virtual_key = VK_RBUTTON;
            break;
        case pointer_button_middle:
            virtual_key = VK_MBUTTON;
            break;
        default:
            // Any other value reads as not held, without asking the system.
            return false;
    }
    // The most significant bit: held at this moment, wherever the press started.
    return (static_cast<unsigned short>(GetAsyncKeyState(virtual_key)) & 0x8000u) != 0;
}

void win32_platform::set_cursor(cursor_shape shape) {
    // The arrow stays for a value that matches no case below.
    LPCWSTR name = IDC_ARROW;
    switch (shape) {
        case cursor_shape::arrow:
            name = IDC_ARROW;
            break;
        case cursor_shape::size_west_east:
            name = IDC_SIZEWE;
            break;
        case cursor_shape::size_north_south:
            name = IDC_SIZENS;
            break;
        case cursor_shape::size_north_west_south_east:
            name = IDC_SIZENWSE;
            break;
        case cursor_shape::size_north_east_south_west:
            name = IDC_SIZENESW;
            break;
        case cursor_shape::text:
            name = IDC_IBEAM;
            break;
        case cursor_shape::hand:
            name = IDC_HAND;
            break;
        case cursor_shape::crosshair:
            name = IDC_CROSS;
            break;
        case cursor_shape::not_allowed:
            name = IDC_NO;
            break;
        case cursor_shape::hidden:
            // A null cursor takes the pointer off the screen. The return skips the load below,
            // which would put the arrow back.
            SetCursor(nullptr);
            return;
    }
    // System cursors are shared and never freed.
    SetCursor(LoadCursorW(nullptr, name));
}

void win32_platform::set_capture(native_window window) { SetCapture(AsHwnd(window)); }

void win32_platform::release_capture() { ReleaseCapture(); }

// GetCapture sees only windows of the calling thread, so none can also mean that another thread's
// window holds the capture.
native_window win32_platform::capture_window() { return AsNativeWindow(GetCapture()); }

}  // namespace nevrane
