// An opaque window's buffer is shown opaque. Blended drawing leaves alpha below 1 at edges, which
// an X server ignores on a 24-bit visual but a compositor blends with whatever is behind the
// window. Where the driver cannot present the buffer as opaque (EGL_EXT_present_opaque), alpha is
// set to 1 just before the buffer is handed over. The few OpenGL calls come through EGL, so the
// backend links no OpenGL library of its own.
#include "canvas/platform/wayland/wayland_platform.h"

#include <GL/gl.h>

namespace nevrane {

namespace {

struct alpha_fill_functions {
    void (*colour_mask)(GLboolean, GLboolean, GLboolean, GLboolean) = nullptr;
    void (*clear_colour)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void (*clear)(GLbitfield) = nullptr;
    void (*get_floats)(GLenum, GLfloat*) = nullptr;
    bool complete() const { return colour_mask && clear_colour && clear && get_floats; }
};

const alpha_fill_functions& AlphaFillFunctions() {
    static const alpha_fill_functions functions = [] {
        alpha_fill_functions loaded;
        loaded.colour_mask = reinterpret_cast<decltype(loaded.colour_mask)>(eglGetProcAddress("glColorMask"));
        loaded.clear_colour = reinterpret_cast<decltype(loaded.clear_colour)>(eglGetProcAddress("glClearColor"));
        loaded.clear = reinterpret_cast<decltype(loaded.clear)>(eglGetProcAddress("glClear"));
        loaded.get_floats = reinterpret_cast<decltype(loaded.get_floats)>(eglGetProcAddress("glGetFloatv"));
        return loaded;
    }();
    return functions;
}

}  // namespace

void wayland_platform::fill_opaque_alpha() {
    const alpha_fill_functions& gl = AlphaFillFunctions();
    if (!gl.complete()) return;
    GLfloat clear[4] = {0, 0, 0, 0};
    gl.get_floats(GL_COLOR_CLEAR_VALUE, clear);
    gl.colour_mask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    gl.clear_colour(0.0f, 0.0f, 0.0f, 1.0f);
    gl.clear(GL_COLOR_BUFFER_BIT);
    gl.clear_colour(clear[0], clear[1], clear[2], clear[3]);
    gl.colour_mask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace nevrane
