// An opaque window's buffer is shown opaque. Blended drawing leaves alpha below 1 at edges, which
// an X server ignores on a 24-bit visual but a compositor blends with whatever is behind the
// window. Where the driver cannot present the buffer as opaque (EGL_EXT_present_opaque), alpha is
// set to 1 just before the buffer is handed over.
#include "canvas/platform/wayland/wayland_platform.h"

#include "canvas/platform/opengl/gl_functions.h"

namespace nevrane {

void wayland_platform::fill_opaque_alpha() {
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace nevrane
