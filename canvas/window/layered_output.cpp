/*
 * Copies the back buffer into a bitmap owned by the window, rewrites its colour bytes through a
 * lookup table and hands the result to the platform. PresentLayered drives each frame and first
 * asks EnsureLayeredBitmap for a bitmap of the right size, which is kept between frames and
 * replaced only when the size changes. The bitmaps of all windows share one running total in the
 * runtime, so a replacement must adjust that total by both the old and the new size. A frame that
 * cannot get a bitmap is dropped and leaves the earlier bitmap in place.
 */
#include "canvas/window/layered_output.h"

#include "canvas/window/canvas_runtime.h"
#include "canvas/draw/srgb_colour.h"

#include <algorithm>
#include <array>

namespace nevrane {

// Divides the linear value of c by alpha, finds the sRGB code k nearest to the quotient and scales
// k by alpha. Alpha 0 returns early because it would divide by zero. With c = 255 and a = 128 the
// quotient is about 1.99, the clamp makes it 1, k becomes 255 and (128 * 255 + 127) / 255 gives
// 128.
std::uint8_t PremultiplyChannel(std::uint8_t c, std::uint8_t a) {
    if (a == 0) return 0;
    const auto& table = SrgbToLinearTable();
    // The straight linear colour, then the nearest sRGB code to it.
    const float d = std::clamp(table[c] * 255.0f / static_cast<float>(a), 0.0f, 1.0f);
    int lo = 0;
    int hi = 255;
    // The search needs an ascending table. It stops with lo and hi adjacent around d, and the
    // closer of the two wins, with a tie going to lo.
    while (lo + 1 < hi) {
        const int mid = (lo + hi) / 2;
        if (d >= table[static_cast<std::size_t>(mid)]) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const int k = (d - table[static_cast<std::size_t>(lo)]) > (table[static_cast<std::size_t>(hi)] - d) ? hi : lo;
    return static_cast<std::uint8_t>((a * k + 127) / 255);
}

namespace {

// Every (alpha, colour) pair converted once, so a frame costs one lookup per channel.
const std::array<std::uint8_t, 65536>& PremultiplyTable() {
    static const std::array<std::uint8_t, 65536> table = [] {
        std::array<std::uint8_t, 65536> values{};
        for (int a = 0; a < 256; ++a) {
            for (int c = 0; c < 256; ++c) {
                values[static_cast<std::size_t>(a * 256 + c)] =
                    PremultiplyChannel(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(a));
            }
        }
        return values;
    }();
    return table;
}

// Makes sure the window has a bitmap of exactly width x height; false to skip the frame.
bool EnsureLayeredBitmap(canvas_window& window, std::int32_t width, std::int32_t height) {
    layered_output& layered = window.layered;
    if (layered.bitmap != native_bitmap::none && layered.pixels != nullptr && layered.width == width &&
        layered.height == height) {
        return true;
    }
    canvas_runtime& runtime = Runtime();
    canvas_platform& platform = Platform();
    // Widening before the multiplication keeps the product out of 32-bit arithmetic.
    const std::int64_t bytes = static_cast<std::int64_t>(width) * height * 4;
    // The window's present bitmap is subtracted because the new one replaces it. A 2048 x 2048
    // bitmap takes 16,777,216 bytes, so four of them fill the budget exactly and are still
    // accepted.
    if (runtime.layered_byte_total + bytes - layered.byte_size > kLayeredByteBudget) return false;

    native_memory_surface memory = layered.memory_surface;
    const bool created_memory = memory == native_memory_surface::none;
    if (created_memory) {
        memory = platform.create_layered_memory_surface();
        if (memory == native_memory_surface::none) return false;
    }
    void* pixels = nullptr;
    const native_bitmap bitmap = platform.create_layered_bitmap(width, height, &pixels);
    native_bitmap previous = native_bitmap::none;
    // Selecting the new bitmap first frees the old one from the memory surface, so it can be
    // deleted below.
    if (bitmap != native_bitmap::none && pixels != nullptr) previous = platform.select_layered_bitmap(memory, bitmap);
    if (previous == native_bitmap::none) {
        if (bitmap != native_bitmap::none) platform.delete_layered_bitmap(bitmap);
        if (created_memory) platform.delete_layered_memory_surface(memory);
        return false;
    }
    // Only the first select yields the surface's original bitmap; on a resize, previous is the
    // window's own bitmap, which is about to be deleted.
    if (created_memory) {
        layered.memory_surface = memory;
        layered.previous_bitmap = previous;
    }
    if (layered.bitmap != native_bitmap::none) {
        platform.delete_layered_bitmap(layered.bitmap);
        runtime.layered_byte_total -= layered.byte_size;
    }
    layered.bitmap = bitmap;
    layered.pixels = pixels;
    layered.width = width;
    layered.height = height;
    layered.byte_size = bytes;
    runtime.layered_byte_total += bytes;
    return true;
}

}  // namespace

void PresentLayered(canvas_window& window) {
    layered_output& layered = window.layered;
    layered.layered_presented = false;
    if (window.client_width > kLayeredMaxSide || window.client_height > kLayeredMaxSide) return;
    // An empty client area still gets a 1 x 1 bitmap.
    const std::int32_t width = std::max(window.client_width, 1);
    const std::int32_t height = std::max(window.client_height, 1);
    if (!EnsureLayeredBitmap(window, width, height)) return;

    canvas_platform& platform = Platform();
    platform.read_back_buffer(width, height, layered.pixels);
    const auto& premultiplied = PremultiplyTable();
    auto* bytes = static_cast<std::uint8_t*>(layered.pixels);
    const std::int64_t count = static_cast<std::int64_t>(width) * height;
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint8_t* pixel = bytes + i * 4;
        // Alpha picks a row of 256 results and is itself left unchanged. The three colour bytes
        // are treated alike, so their order does not matter here.
        const std::uint8_t* row = premultiplied.data() + static_cast<std::size_t>(pixel[3]) * 256;
        pixel[0] = row[pixel[0]];
        pixel[1] = row[pixel[1]];
        pixel[2] = row[pixel[2]];
    }
    if (!platform.present_layered(window.window, layered.memory_surface, width, height)) return;
    layered.layered_presented = true;
    if (!window.visible) {
        platform.show_window(window.window, show_command::normal);
        window.visible = true;
    }
}

}  // namespace nevrane
