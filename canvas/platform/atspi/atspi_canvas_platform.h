#pragma once
// The OpenGL platform of the Linux backends (X11, Wayland), with accessibility over AT-SPI: the
// bridge runs over the session bus, so both backends publish through it alike.
#include "canvas/platform/atspi/atspi_bridge.h"
#include "canvas/platform/opengl/opengl_canvas_platform.h"

namespace nevrane {

class atspi_canvas_platform : public opengl_canvas_platform {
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
};

}  // namespace nevrane
