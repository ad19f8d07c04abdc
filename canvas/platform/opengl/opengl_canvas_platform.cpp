/*
 * Sets the fixed-function state of the current OpenGL context and issues clears, immediate-mode
 * shapes and pixel reads against it. Nothing is kept in the object: the projection, blending,
 * masks and colour set by one method stay in the context and govern the drawing calls that come
 * after. Pixel coordinates therefore depend on set_pixel_projection having run for the present
 * size. The shape methods send positions only, so their colour must be set beforehand.
 */
#include "canvas/platform/opengl/opengl_canvas_platform.h"

#include "canvas/platform/opengl/gl_functions.h"

namespace nevrane {

namespace {
// Newer than OpenGL 1.1 headers on every system.
constexpr GLenum kFramebufferSrgb = 0x8DB9;
constexpr GLenum kSrgb8Alpha8 = 0x8C43;
constexpr GLenum kBgra = 0x80E1;

// Scissor and stencil tests off, every colour channel and stencil bit writable.
void NeutralMasksAndTests() {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    // glClear obeys the colour and stencil masks as well as the scissor, so leftovers of an
    // earlier clip would make the next clear incomplete.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}
}  // namespace

void opengl_canvas_platform::set_pixel_projection(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is the height and top is 0, which turns y downwards: at 800 x 600 the point (0, 0) is
    // the top-left corner and (800, 600) the bottom-right. A width or height of 0 is an OpenGL
    // error and leaves the identity projection.
    glOrtho(0.0, static_cast<double>(width), static_cast<double>(height), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    // Also drops any transform left by set_model_transform.
    glLoadIdentity();
}

void opengl_canvas_platform::reset_frame_state(blend_func_separate_fn blend_func_separate) {
    glDisable(GL_DEPTH_TEST);
    NeutralMasksAndTests();
    glEnable(GL_BLEND);
    if (blend_func_separate != nullptr) {
        // Source alpha is taken whole so that coverage adds up: alpha 0.5 drawn over 0.5 gives
        // 0.75, while the plain function below gives 0.5.
        blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void opengl_canvas_platform::disable_depth_test() { glDisable(GL_DEPTH_TEST); }

void opengl_canvas_platform::clear_colour_and_stencil(float red, float green, float blue, float alpha) {
    glClearStencil(0);
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void opengl_canvas_platform::clear_colour(float red, float green, float blue, float alpha) {
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
}

void opengl_canvas_platform::restore_neutral_state() {
    NeutralMasksAndTests();
    glFlush();
}

void opengl_canvas_platform::read_back_buffer(int width, int height, void* bgra_pixels) {
    // Must come before the buffers are swapped, since a swap leaves the back buffer undefined.
    // Rows arrive bottom first, width x 4 bytes each.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, kBgra, GL_UNSIGNED_BYTE, bgra_pixels);
}

void opengl_canvas_platform::set_colour_floats(float red, float green, float blue, float alpha) {
    glColor4f(red, green, blue, alpha);
}

void opengl_canvas_platform::set_colour_bytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                              std::uint8_t alpha) {
    glColor4ub(red, green, blue, alpha);
}

void opengl_canvas_platform::draw_quad(const canvas_point* corners) {
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) glVertex2f(corners[i].x, corners[i].y);
    glEnd();
}

void opengl_canvas_platform::draw_triangle_fan(const canvas_point* points, std::size_t count) {
    // Every triangle shares the first point, so n points give n - 2 triangles and fewer than three
    // draw nothing. A convex outline is filled exactly.
    glBegin(GL_TRIANGLE_FAN);
    for (std::size_t i = 0; i < count; ++i) glVertex2f(points[i].x, points[i].y);
    glEnd();
}

bool opengl_canvas_platform::enable_framebuffer_srgb() {
    glEnable(kFramebufferSrgb);
    // A context that does not know this capability answers false here, so no extension check is
    // needed first.
    return glIsEnabled(kFramebufferSrgb) == GL_TRUE;
}

void opengl_canvas_platform::disable_framebuffer_srgb() { glDisable(kFramebufferSrgb); }

int opengl_canvas_platform::probe_srgb_texture_format() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    const unsigned char grey[4] = {0x80, 0x80, 0x80, 0xFF};
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(kSrgb8Alpha8), 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);
    GLint internal_format = 0;
    // Must be asked while the texture is still bound; afterwards the binding is 0, whatever it was
    // before.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal_format);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    return internal_format;
}

}  // namespace nevrane
