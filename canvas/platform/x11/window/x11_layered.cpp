// Layered output on X11: the premultiplied picture is put into the window's 32-bit ARGB visual,
// where a compositing manager blends it with what lies below.
#include "canvas/platform/x11/x11_platform.h"

#include <X11/Xutil.h>

namespace nevrane {

void x11_platform::repaint_layered(Window window, x11_window_state& state) {
    if (state.layered_pixels.empty()) return;
    Display* dpy = connection_->display();
    if (state.layered_gc == nullptr) {
        x11_error_trap trap(dpy);
        GC gc = XCreateGC(dpy, window, 0, nullptr);
        if (!trap.succeeded()) {
            if (gc != nullptr) XFreeGC(dpy, gc);
            return;
        }
        state.layered_gc = gc;
    }
    const int width = state.layered_width;
    const int height = state.layered_height;
    // The memory layout of blue, green, red, alpha bytes is a 32-bit ARGB pixel on this side.
    XImage* image = XCreateImage(dpy, state.visual, static_cast<unsigned>(state.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(state.layered_pixels.data()), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, width * 4);
    if (image == nullptr) return;
    XPutImage(dpy, window, state.layered_gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    image->data = nullptr;  // the pixels belong to the window's record
    XDestroyImage(image);
    XFlush(dpy);
}

bool x11_platform::present_layered(native_window handle, native_memory_surface surface, int width, int height) {
    const Window window = static_cast<Window>(handle);
    x11_window_state* state = state_of(window);
    const memory_layered_bitmap* bitmap = selected_layered_bitmap(surface, width, height);
    if (state == nullptr || bitmap == nullptr) return false;
    if (state->depth != 24 && state->depth != 32) return false;
    state->layered_pixels.resize(bitmap->pixels.size());
    bitmap->copy_top_row_first(state->layered_pixels.data());
    state->layered_width = width;
    state->layered_height = height;
    repaint_layered(window, *state);
    return true;
}

}  // namespace nevrane
