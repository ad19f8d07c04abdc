// Layered output on Wayland: the premultiplied picture goes to the compositor in a shared-memory
// buffer of premultiplied ARGB, which it blends with what lies below the window. Each picture
// gets a buffer of its own, destroyed when the compositor releases it, so a buffer the compositor
// still reads is never written.
#include "canvas/platform/wayland/wayland_platform.h"

#include <sys/mman.h>
#include <unistd.h>

namespace nevrane {

namespace {

const wl_buffer_listener kLayeredBufferListener = {
    [](void* data, wl_buffer* buffer) { static_cast<wayland_platform*>(data)->on_layered_buffer_release(buffer); },
};

// A buffer holding the bitmap's pixels top row first; null when the memory cannot be shared.
wl_buffer* SharedBuffer(wl_shm* shm, const memory_layered_bitmap& bitmap) {
    const std::size_t bytes = bitmap.pixels.size();
    const int fd = memfd_create("nevrane-layered", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    void* memory = ftruncate(fd, static_cast<off_t>(bytes)) == 0
                       ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    bitmap.copy_top_row_first(static_cast<std::uint8_t*>(memory));
    munmap(memory, bytes);
    // Blue, green, red, alpha bytes are a little-endian ARGB8888 pixel.
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, bitmap.width, bitmap.height, bitmap.width * 4, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

bool wayland_platform::present_layered(native_window window, native_memory_surface surface, int width, int height) {
    wayland_window_state* state = state_of(window);
    const memory_layered_bitmap* bitmap = selected_layered_bitmap(surface, width, height);
    if (state == nullptr || bitmap == nullptr || shm_ == nullptr) return false;
    // A hidden surface starts over: an empty commit, then its configure.
    if (!state->configured) {
        wl_surface_commit(state->surface);
        if (!await_configure(*state)) return false;
    }
    wl_buffer* buffer = SharedBuffer(shm_, *bitmap);
    if (buffer == nullptr) return false;
    layered_buffers_.insert(buffer);
    wl_buffer_add_listener(buffer, &kLayeredBufferListener, this);
    wl_surface_attach(state->surface, buffer, 0, 0);
    wl_surface_damage_buffer(state->surface, 0, 0, width, height);
    wl_surface_commit(state->surface);
    wl_display_flush(display_);
    return true;
}

void wayland_platform::on_layered_buffer_release(wl_buffer* buffer) {
    if (layered_buffers_.erase(buffer) != 0) wl_buffer_destroy(buffer);
}

}  // namespace nevrane
