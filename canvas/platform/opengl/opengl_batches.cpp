// Batches as OpenGL 1.1 vertex arrays, image textures, the scissor and the text transform.
#include "canvas/platform/opengl/opengl_canvas_platform.h"

#include "canvas/platform/opengl/gl_functions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nevrane {

namespace {
// Newer than OpenGL 1.1 headers on every system.
constexpr GLint kSrgb8Alpha8 = 0x8C43;
constexpr GLint kClampToEdge = 0x812F;

// Step from one vertex to the next in all three arrays, since position, texture coordinates and
// colour are interleaved in one struct.
constexpr GLsizei kStride = sizeof(batch_vertex);

GLint FilterOf(texture_filter filter) { return filter == texture_filter::linear ? GL_LINEAR : GL_NEAREST; }

// Restores the texture binding and unpack alignment it found.
class texture_binding_scope {
public:
    texture_binding_scope() {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        // RGBA rows are a multiple of 4 bytes at any width, so this suits them as it is; one-byte
        // texels need alignment 1, set after the scope is opened.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    ~texture_binding_scope() {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding_));
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
    }
    // A copy would restore the saved state a second time, at the end of its own life.
    texture_binding_scope(const texture_binding_scope&) = delete;
    texture_binding_scope& operator=(const texture_binding_scope&) = delete;

private:
    GLint binding_ = 0;
    GLint alignment_ = 4;
};

// A texture of byte channels (rows packed tight), sampled nearest until a draw says otherwise;
// sub-rectangles and scaled draws stop at its own edge instead of wrapping round. 0 when the
// context cannot hold it.
GLuint NewTexture(int width, int height, GLint internal_format, GLenum format, const std::uint8_t* pixels) {
    // Declared before any binding so that every return, the failing ones included, puts the
    // caller's binding and alignment back.
    texture_binding_scope restore;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kClampToEdge);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kClampToEdge);
    // OpenGL's default minifying filter reads mipmaps. Only level 0 is uploaded, so with the
    // default the texture would be incomplete and would not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Rows follow each other without padding: a coverage row 5 texels wide is 5 bytes, which
    // alignment 4 would step over as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    // Checked through the texture itself: glGetError would also swallow the canvas's errors.
    GLint stored_width = 0;
    // When the driver refuses the image, level 0 keeps a width of 0, which differs from the one
    // asked for; the name is then deleted and 0 returned.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &stored_width);
    if (stored_width != width) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}
}  // namespace

void opengl_canvas_platform::draw_triangles(const batch_vertex* vertices, std::size_t count, std::uint32_t texture,
                                            texture_filter filter) {
    if (count == 0) return;
    // OpenGL gets addresses inside the caller's array and reads them during glDrawArrays, so the
    // vertices must stay in place until this method returns, and no longer.
    const auto* base = reinterpret_cast<const unsigned char*>(vertices);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, kStride, base + offsetof(batch_vertex, x));
    glColorPointer(4, GL_FLOAT, kStride, base + offsetof(batch_vertex, r));
    if (texture != 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, kStride, base + offsetof(batch_vertex, u));
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The filter belongs to the texture object, not to the draw, so it is set each time: one
        // texture may be drawn nearest and then linear.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, FilterOf(filter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, FilterOf(filter));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    if (texture != 0) {
        // Texturing is left off and unbound because the immediate shapes send no texture
        // coordinates and would otherwise be tinted by a stale texel. The binding ends as 0, not
        // as what it was before.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // After a draw with the colour array on, OpenGL leaves the current colour undefined, so an
    // immediate shape that follows must set its colour again.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

std::uint32_t opengl_canvas_platform::create_texture(int width, int height, bool srgb, const std::uint8_t* rgba) {
    // The storage format decides how texels are read: byte 128 is sampled as about 0.22 from sRGB
    // storage and about 0.50 from plain RGBA. Alpha is linear in both.
    return NewTexture(width, height, srgb ? kSrgb8Alpha8 : GL_RGBA8, GL_RGBA, rgba);
}

void opengl_canvas_platform::update_texture(std::uint32_t texture, int width, int height, bool /*srgb*/,
                                            const std::uint8_t* rgba) {
    // The srgb flag is not needed, because the storage was fixed at creation and the upload only
    // replaces bytes. The scope's alignment of 4 fits RGBA rows.
    texture_binding_scope restore;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

std::uint32_t opengl_canvas_platform::create_coverage_texture(int width, int height) {
    // Alpha only: modulated, the vertex colour stays and its alpha is scaled by the coverage,
    // which is linear like every alpha (never sRGB-decoded).
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(width) * height, 0);
    return NewTexture(width, height, GL_ALPHA8, GL_ALPHA, zeros.data());
}

void opengl_canvas_platform::update_coverage_texture(std::uint32_t texture, int x, int y, int width, int height,
                                                     const std::uint8_t* coverage) {
    texture_binding_scope restore;
    glBindTexture(GL_TEXTURE_2D, texture);
    // The source rows are as wide as the rectangle, not the texture: a 5 x 3 update reads exactly
    // 15 bytes. The rectangle must lie inside the texture, or OpenGL rejects the whole update.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_ALPHA, GL_UNSIGNED_BYTE, coverage);
}

void opengl_canvas_platform::delete_texture(std::uint32_t texture) {
    const GLuint name = texture;
    // OpenGL silently ignores the name 0, so the result of a failed creation may be passed here.
    glDeleteTextures(1, &name);
}

void opengl_canvas_platform::set_scissor(bool enabled, int x, int y, int width, int height) {
    if (!enabled) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // A negative width or height is an OpenGL error that leaves the previous rectangle in force,
    // so callers must clamp an empty intersection to 0.
    glScissor(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
}

void opengl_canvas_platform::set_model_transform(const float* m) {
    // OpenGL takes matrices column by column, so the translation sits in the last four. With m =
    // {2, 0, 0, 2, 10, 20} the point (3, 4) lands on (16, 28). The matrix replaces the previous
    // one instead of multiplying it, and it stays for later draws until set again.
    const GLfloat matrix[16] = {m[0], m[1], 0, 0, m[2], m[3], 0, 0, 0, 0, 1, 0, m[4], m[5], 0, 1};
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix);
}

}  // namespace nevrane
