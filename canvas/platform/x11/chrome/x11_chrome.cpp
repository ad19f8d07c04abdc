// The custom chrome's share of the backend: the caption band moves the window (through the
// window manager where it offers to, by hand otherwise), a double-click on it maximises, and
// without a window manager the backend maximises by itself.
#include "canvas/platform/x11/x11_platform.h"
#include "canvas/chrome/hit_zone.h"

#include <X11/Xatom.h>

#include <cstdlib>

namespace nevrane {

namespace {

// Two presses this close in time and place are a double-click.
constexpr Time kDoubleClickMilliseconds = 400;
constexpr int kDoubleClickDistance = 4;

// The extended hints' direction for a move.
constexpr long kMoveResizeMove = 8;
constexpr long kSourceApplication = 1;

}  // namespace

bool x11_platform::in_caption(Window window, int x_root, int y_root) {
    screen_point point{x_root, y_root};
    const auto handle = static_cast<native_window>(window);
    if (!screen_to_client(handle, point)) return false;
    return CustomChromeZone(handle, point.x, point.y) == zone_caption;
}

bool x11_platform::press_caption(const XButtonEvent& event) {
    Display* dpy = connection_->display();
    const x11_caption_click last = last_caption_click_;
    last_caption_click_ = {event.window, event.time, event.x_root, event.y_root};
    caption_drag_ = {};
    if (last.window == event.window && event.time - last.time <= kDoubleClickMilliseconds &&
        std::abs(event.x_root - last.x) <= kDoubleClickDistance &&
        std::abs(event.y_root - last.y) <= kDoubleClickDistance) {
        last_caption_click_ = {};
        const auto handle = static_cast<native_window>(event.window);
        show_window(handle, window_maximized(handle) ? show_command::restore : show_command::maximize);
        return true;
    }
    // The release that ends this press belongs to the caption, not to the program.
    caption_drag_.window = event.window;
    // A press read after its release was a click: there is nothing left to drag.
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    if (!connection_->query_pointer(x, y, mask) || (mask & Button1Mask) == 0) return true;
    const x11_atoms& atoms = connection_->atoms();
    if (connection_->window_manager_supports(atoms.net_wm_moveresize)) {
        // The window manager can only take the pointer once our implicit grab is gone.
        XUngrabPointer(dpy, event.time);
        connection_->send_to_window_manager(event.window, atoms.net_wm_moveresize,
                                            {event.x_root, event.y_root, kMoveResizeMove, Button1, kSourceApplication});
        XFlush(dpy);
        return true;
    }
    screen_rect rect;
    if (!window_rect(static_cast<native_window>(event.window), rect)) return true;
    caption_drag_.by_hand = true;
    caption_drag_.start_x = event.x_root;
    caption_drag_.start_y = event.y_root;
    caption_drag_.start_rect = rect;
    return true;
}

void x11_platform::follow_caption_drag(const XMotionEvent& event) {
    const int dx = event.x_root - caption_drag_.start_x;
    const int dy = event.y_root - caption_drag_.start_y;
    const screen_rect& start = caption_drag_.start_rect;
    set_window_rect(static_cast<native_window>(event.window),
                    {start.left + dx, start.top + dy, start.right + dx, start.bottom + dy});
}

void x11_platform::maximize_by_hand(Window window, x11_window_state& state, bool maximize) {
    if (maximize == state.maximized_by_hand) return;
    const auto handle = static_cast<native_window>(window);
    if (!maximize) {
        state.maximized_by_hand = false;
        set_window_rect(handle, state.restored_rect);
        return;
    }
    screen_rect rect;
    if (!window_rect(handle, rect)) return;
    state.restored_rect = rect;
    state.maximized_by_hand = true;
    Display* dpy = connection_->display();
    const int screen = connection_->screen();
    XMoveResizeWindow(dpy, window, 0, 0, static_cast<unsigned>(DisplayWidth(dpy, screen)),
                      static_cast<unsigned>(DisplayHeight(dpy, screen)));
    XFlush(dpy);
}

}  // namespace nevrane
