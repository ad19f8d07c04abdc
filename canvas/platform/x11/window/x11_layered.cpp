// Layered output on X11: the premultiplied bitmap is put into the window's 32-bit ARGB visual,
// where a compositing manager blends it with what lies below.
#include "canvas/platform/x11/x11_platform.h"

#include <X11/Xutil.h>

#include <cstring>
#include <vector>

namespace nevrane {

struct x11_layered_bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;    // bottom row first, as read back from OpenGL
    std::vector<std::uint8_t> top_down;  // the same rows in the order X wants them
};

namespace {

struct x11_layered_target {
    x11_layered_bitmap* selected = nullptr;
};

// What a fresh memory surface has selected, so the first selection reports a previous bitmap.
x11_layered_bitmap kStockBitmap;

x11_layered_bitmap* AsBitmap(native_bitmap handle) {
    return reinterpret_cast<x11_layered_bitmap*>(static_cast<std::uintptr_t>(handle));
}
native_bitmap AsHandle(x11_layered_bitmap* bitmap) {
    return static_cast<native_bitmap>(reinterpret_cast<std::uintptr_t>(bitmap));
}
x11_layered_target* AsTarget(native_memory_surface handle) {
    return reinterpret_cast<x11_layered_target*>(static_cast<std::uintptr_t>(handle));
}

}  // namespace

native_memory_surface x11_platform::create_layered_memory_surface() {
    auto* target = new x11_layered_target{&kStockBitmap};
    return static_cast<native_memory_surface>(reinterpret_cast<std::uintptr_t>(target));
}

void x11_platform::delete_layered_memory_surface(native_memory_surface surface) { delete AsTarget(surface); }

native_bitmap x11_platform::create_layered_bitmap(int width, int height, void** pixels) {
    *pixels = nullptr;
    if (width <= 0 || height <= 0) return native_bitmap::none;
    auto* bitmap = new x11_layered_bitmap;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels.assign(bytes, 0);
    bitmap->top_down.assign(bytes, 0);
    *pixels = bitmap->pixels.data();
    return AsHandle(bitmap);
}

void x11_platform::delete_layered_bitmap(native_bitmap handle) {
    x11_layered_bitmap* bitmap = AsBitmap(handle);
    if (bitmap == nullptr || bitmap == &kStockBitmap) return;
    for (auto& entry : windows_) {
        if (entry.second.last_layered == bitmap) entry.second.last_layered = nullptr;
    }
    delete bitmap;
}

native_bitmap x11_platform::select_layered_bitmap(native_memory_surface surface, native_bitmap handle) {
    x11_layered_target* target = AsTarget(surface);
    if (target == nullptr || handle == native_bitmap::none) return native_bitmap::none;
    x11_layered_bitmap* previous = target->selected;
    target->selected = AsBitmap(handle);
    return AsHandle(previous);
}

void x11_platform::repaint_layered(Window window, x11_window_state& state) {
    const x11_layered_bitmap* bitmap = state.last_layered;
    if (bitmap == nullptr) return;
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
    const int width = bitmap->width;
    const int height = bitmap->height;
    // The memory layout of blue, green, red, alpha bytes is a 32-bit ARGB pixel on this side.
    XImage* image = XCreateImage(dpy, state.visual, static_cast<unsigned>(state.depth), ZPixmap, 0,
                                 const_cast<char*>(reinterpret_cast<const char*>(bitmap->top_down.data())),
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (image == nullptr) return;
    XPutImage(dpy, window, state.layered_gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    image->data = nullptr;  // the pixels belong to the bitmap
    XDestroyImage(image);
    XFlush(dpy);
}

bool x11_platform::present_layered(native_window handle, native_memory_surface surface, int width, int height) {
    const Window window = static_cast<Window>(handle);
    x11_window_state* state = state_of(window);
    x11_layered_target* target = AsTarget(surface);
    if (state == nullptr || target == nullptr) return false;
    x11_layered_bitmap* bitmap = target->selected;
    if (bitmap == nullptr || bitmap == &kStockBitmap || bitmap->width != width || bitmap->height != height)
        return false;
    if (state->depth != 24 && state->depth != 32) return false;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = bitmap->pixels.data() + static_cast<std::size_t>(height - 1 - y) * row_bytes;
        std::memcpy(bitmap->top_down.data() + static_cast<std::size_t>(y) * row_bytes, source, row_bytes);
    }
    state->last_layered = bitmap;
    repaint_layered(window, *state);
    return true;
}

}  // namespace nevrane
