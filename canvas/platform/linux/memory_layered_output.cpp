// Layered output of the Linux backends up to its presentation: a memory surface is the bitmap it
// has selected, a bitmap its pixels.
#include "canvas/platform/linux/linux_canvas_platform.h"

#include <cstring>

namespace nevrane {

namespace {

// Refers to the selected bitmap without owning it: deleting the surface leaves the bitmap alive,
// and deleting a bitmap does not look for surfaces that still have it selected. Select another
// bitmap before deleting this one.
struct memory_layered_target {
    memory_layered_bitmap* selected = nullptr;
};

// What a fresh memory surface has selected, so the first selection reports a previous bitmap.
memory_layered_bitmap kStockBitmap;

// A handle is the object's address as an integer, with no table behind it, so it is valid only
// until the matching delete.
memory_layered_bitmap* AsBitmap(native_bitmap handle) {
    return reinterpret_cast<memory_layered_bitmap*>(static_cast<std::uintptr_t>(handle));
}
native_bitmap AsHandle(memory_layered_bitmap* bitmap) {
    return static_cast<native_bitmap>(reinterpret_cast<std::uintptr_t>(bitmap));
}
memory_layered_target* AsTarget(native_memory_surface handle) {
    return reinterpret_cast<memory_layered_target*>(static_cast<std::uintptr_t>(handle));
}

}  // namespace

// Output row y comes from stored row height - 1 - y: with a height of 3, rows 0, 1, 2 are read
// from 2, 1, 0. Rows are packed without padding, so a width of 5 gives 20 bytes a row, and `to`
// must use the same stride.
void memory_layered_bitmap::copy_top_row_first(std::uint8_t* to) const {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row_bytes;
        std::memcpy(to + static_cast<std::size_t>(y) * row_bytes, source, row_bytes);
    }
}

native_memory_surface linux_canvas_platform::create_layered_memory_surface() {
    auto* target = new memory_layered_target{&kStockBitmap};
    return static_cast<native_memory_surface>(reinterpret_cast<std::uintptr_t>(target));
}

void linux_canvas_platform::delete_layered_memory_surface(native_memory_surface surface) { delete AsTarget(surface); }

native_bitmap linux_canvas_platform::create_layered_bitmap(int width, int height, void** pixels) {
    *pixels = nullptr;
    // A refused size leaves the caller with a null pixel pointer as well as no handle, since
    // `*pixels` was cleared first.
    if (width <= 0 || height <= 0) return native_bitmap::none;
    auto* bitmap = new memory_layered_bitmap;
    bitmap->width = width;
    bitmap->height = height;
    // Widened before multiplying, because 32768 x 16384 x 4 is 2^31 and would overflow an int. The
    // zero fill starts every pixel fully transparent. The address handed out next stays good only
    // while this vector is not resized.
    bitmap->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    *pixels = bitmap->pixels.data();
    return AsHandle(bitmap);
}

void linux_canvas_platform::delete_layered_bitmap(native_bitmap handle) {
    memory_layered_bitmap* bitmap = AsBitmap(handle);
    // Callers can get the stock bitmap's handle back from their first selection, and it is a
    // static object that must not reach delete.
    if (bitmap == &kStockBitmap) return;
    delete bitmap;
}

native_bitmap linux_canvas_platform::select_layered_bitmap(native_memory_surface surface, native_bitmap handle) {
    memory_layered_target* target = AsTarget(surface);
    // A refused call leaves the current selection as it was.
    if (target == nullptr || handle == native_bitmap::none) return native_bitmap::none;
    memory_layered_bitmap* previous = target->selected;
    target->selected = AsBitmap(handle);
    // Ownership does not change here; the caller can select the returned handle again to restore
    // the earlier state.
    return AsHandle(previous);
}

const memory_layered_bitmap* linux_canvas_platform::selected_layered_bitmap(native_memory_surface surface, int width,
                                                                            int height) {
    const memory_layered_target* target = AsTarget(surface);
    if (target == nullptr) return nullptr;
    const memory_layered_bitmap* bitmap = target->selected;
    // The stock bitmap needs its own test: it is 0 x 0, so a request for that size would otherwise
    // match it. Other sizes must match exactly in both dimensions.
    if (bitmap == nullptr || bitmap == &kStockBitmap || bitmap->width != width || bitmap->height != height) {
        return nullptr;
    }
    return bitmap;
}

}  // namespace nevrane
