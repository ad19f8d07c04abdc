#pragma once
// What the drawing operations keep per window: the transform and clip stacks of the frame, the
// batch waiting to be drawn, the window's images and the glyphs its text was drawn with. Kept
// beside the window's record, released with its context.
#include "canvas/draw/affine_transform.h"
#include "canvas/draw/draw_batch.h"
#include "canvas/draw/glyph_atlas.h"
#include "canvas/window/canvas_window.h"

#include <cstdint>
#include <map>
#include <vector>

namespace nevrane {

struct image_texture {
    std::uint32_t texture = 0;
    int width = 0;
    int height = 0;
    bool srgb = false;
};

// A clip in window pixels, y down; right and bottom exclusive.
struct clip_box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct window_drawing {
    native_context context = native_context::none;  // the context the textures live in
    affine_transform transform;
    std::vector<affine_transform> saved_transforms;
    std::vector<clip_box> clips;
    draw_batch batch;
    std::map<std::int32_t, image_texture> images;
    glyph_atlas text_glyphs;
    bool batched = true;
};

// The window's drawing state, made on first use.
window_drawing& DrawingOf(canvas_window& window);
// The drawing state of the window with this id, or none.
window_drawing* FindDrawing(std::int32_t window_id);

// Sends the waiting triangles to OpenGL (the window's context is current).
void FlushDrawing(canvas_window& window);
// Starts a frame's state afresh: no clip, no transform, nothing waiting.
void ResetFrameDrawing(canvas_window& window);
// Flushes and prepares an immediate-mode draw (first shapes unbatched, text): the current
// transform goes to OpenGL. EndImmediateDraw takes it back.
void BeginImmediateDraw(canvas_window& window);
void EndImmediateDraw(canvas_window& window);
// Deletes the window's textures (its context current when context_current) and forgets its state.
void ReleaseWindowDrawing(canvas_window& window, bool context_current);

// Drops every window's drawing state unreleased (tests only, with the registry's records).
void forget_window_drawing_for_testing();

// The next image id (process-wide, never reused).
std::int32_t NextImageId();

}  // namespace nevrane
