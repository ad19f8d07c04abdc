/*
 * Declares the overrides that turn the canvas's drawing operations into calls on the OpenGL
 * context current on the calling thread. The class has no fields, so textures, blending, scissor
 * and transform all live in that context, and a texture id means something only there or in a
 * context sharing its objects. It stays abstract: windows, contexts, events and text come from the
 * derived backend, and a context must be current before any of these methods runs.
 */
#pragma once
// The OpenGL half of the window system layer: OpenGL 1.1 calls on the current context, the same
// for every backend. Backends derive from this class and add their window system.
#include "canvas/platform/platform.h"

namespace nevrane {

class opengl_canvas_platform : public canvas_platform {
public:
    void set_pixel_projection(int width, int height) override;
    // Null is accepted and selects one blend function for colour and alpha alike.
    void reset_frame_state(blend_func_separate_fn blend_func_separate) override;
    void disable_depth_test() override;
    void clear_colour_and_stencil(float red, float green, float blue, float alpha) override;
    void clear_colour(float red, float green, float blue, float alpha) override;
    void restore_neutral_state() override;
    void read_back_buffer(int width, int height, void* bgra_pixels) override;
    void set_colour_floats(float red, float green, float blue, float alpha) override;
    void set_colour_bytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) override;
    void draw_quad(const canvas_point* corners) override;
    void draw_triangle_fan(const canvas_point* points, std::size_t count) override;
    bool enable_framebuffer_srgb() override;
    void disable_framebuffer_srgb() override;
    int probe_srgb_texture_format() override;

    // Batches, textures, scissor and the text transform (opengl_batches.cpp).
    bool draws_vertex_arrays() override { return true; }
    void draw_triangles(const batch_vertex* vertices, std::size_t count, std::uint32_t texture,
                        texture_filter filter) override;
    // The id lives until delete_texture; no list of textures is kept, so destroying the platform
    // frees none of them.
    std::uint32_t create_texture(int width, int height, bool srgb, const std::uint8_t* rgba) override;
    void update_texture(std::uint32_t texture, int width, int height, bool srgb, const std::uint8_t* rgba) override;
    void delete_texture(std::uint32_t texture) override;
    std::uint32_t create_coverage_texture(int width, int height) override;
    void update_coverage_texture(std::uint32_t texture, int x, int y, int width, int height,
                                 const std::uint8_t* coverage) override;
    void set_scissor(bool enabled, int x, int y, int width, int height) override;
    void set_model_transform(const float* m) override;
};

}  // namespace nevrane
