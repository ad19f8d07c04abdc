#pragma once
// What the Linux backends (X11, Wayland) share above OpenGL: accessibility over AT-SPI, which runs
// over the session bus rather than through the window system, and layered output kept in the
// program's memory until the backend presents it (X11 through an ARGB visual, Wayland through a
// shared-memory buffer).
#include "canvas/platform/atspi/atspi_bridge.h"
#include "canvas/platform/opengl/opengl_canvas_platform.h"

#include <cstdint>
#include <vector>

namespace nevrane {

// A layered bitmap: width x height pixels of 4 bytes (blue, green, red, alpha), bottom row
// first, as read back from OpenGL.
struct memory_layered_bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    // Copies the rows to `to` (width x height x 4 bytes) top row first, as windows take them.
    void copy_top_row_first(std::uint8_t* to) const;
};

class linux_canvas_platform : public opengl_canvas_platform {
public:
    // Accessibility over AT-SPI, through a module loaded when the first root is published.
    native_accessible create_accessible(native_window window, const accessible_description& what) override {
        return atspi_create_accessible(window, what);
    }
    void update_accessible(native_accessible object, const accessible_description& what) override {
        atspi_update_accessible(object, what);
    }
    void release_accessible(native_accessible object) override { atspi_release_accessible(object); }
    bool take_accessible_invocation(accessible_invocation& invocation) override {
        return atspi_take_accessible_invocation(invocation);
    }
    void service_accessibility() override { atspi_service_accessibility(); }

    // Layered output: surfaces and bitmaps are plain memory; presenting is each backend's.
    native_memory_surface create_layered_memory_surface() override;
    void delete_layered_memory_surface(native_memory_surface surface) override;
    native_bitmap create_layered_bitmap(int width, int height, void** pixels) override;
    void delete_layered_bitmap(native_bitmap bitmap) override;
    native_bitmap select_layered_bitmap(native_memory_surface surface, native_bitmap bitmap) override;

protected:
    // The bitmap selected into the surface when it is one of width x height; null otherwise.
    static const memory_layered_bitmap* selected_layered_bitmap(native_memory_surface surface, int width, int height);
};

}  // namespace nevrane
