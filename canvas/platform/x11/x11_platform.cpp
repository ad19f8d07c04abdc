#include "canvas/platform/x11/x11_platform.h"

#include "canvas/platform/platform_backends.h"

namespace nevrane {

std::unique_ptr<canvas_platform> create_x11_platform() { return std::make_unique<x11_platform>(); }

// The window-system libraries are opened with the backend, that is when the first window opens.
x11_platform::x11_platform() { load_x11_libraries(); }

x11_platform::~x11_platform() {
    Display* dpy = connection_ ? connection_->display() : nullptr;
    if (dpy == nullptr) return;
    for (auto& entry : cursors_) XFreeCursor(dpy, entry.second);
    if (blank_cursor_ != 0) XFreeCursor(dpy, blank_cursor_);
    for (auto& entry : windows_) {
        if (entry.second.layered_gc != nullptr) XFreeGC(dpy, entry.second.layered_gc);
        if (entry.second.colormap != 0) XFreeColormap(dpy, entry.second.colormap);
    }
}

Display* x11_platform::display() {
    if (!connection_) {
        connection_ = std::make_unique<x11_connection>();
        // The active window and the window manager's arrival are root properties.
        if (Display* dpy = connection_->display()) XSelectInput(dpy, connection_->root(), PropertyChangeMask);
    }
    return connection_->display();
}

x11_window_state* x11_platform::state_of(Window window) {
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

x11_window_state* x11_platform::state_of(native_surface surface) { return state_of(static_cast<Window>(surface)); }

void x11_platform::register_window_classes() {}

}  // namespace nevrane
