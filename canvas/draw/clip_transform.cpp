// Clips as the scissor rectangle and transforms as a stack of affine matrices. Both change what
// later draws do, so the batch is flushed before a clip changes; transforms are applied to each
// vertex as it enters the batch and need no flush.
#include "nevrane/canvas/drawing.h"
#include "canvas/draw/window_drawing.h"
#include "canvas/window/canvas_runtime.h"
#include "nevrane/runtime/runtime_error.h"

#include <algorithm>
#include <cmath>

namespace nevrane {

namespace {

// Clamped before lround, because a float beyond the integer range has no usable result. Halves
// round away from zero: 2.5 gives 3 and -2.5 gives -3.
int ToPixel(float value) {
    // Rounded to the nearest pixel boundary, kept inside the int range.
    const float limit = static_cast<float>(1 << 30);
    return static_cast<int>(std::lround(std::clamp(value, -limit, limit)));
}

// Called once the clip stack has changed but while the platform still has the old scissor, so the
// flush draws the waiting triangles under the clip they were added with. An empty stack turns the
// scissor off.
void ApplyClip(canvas_window& window, window_drawing& drawing) {
    canvas_platform& platform = Platform();
    drawing.batch.flush(platform);
    if (drawing.clips.empty()) {
        platform.set_scissor(false, 0, 0, 0, 0);
        return;
    }
    // In a window 600 high, a box from top 100 to bottom 150 gets scissor y 450 and height 50.
    const clip_box& box = drawing.clips.back();
    // The scissor counts rows from the bottom of the window.
    platform.set_scissor(true, box.left, window.client_height - box.bottom, box.right - box.left, box.bottom - box.top);
}

// The new step acts on the coordinates before the ones already there. After Translate(10, 0), a
// Scale by 2 about the origin takes x = 3 to 2 * 3 + 10 = 16, not to 26.
void Compose(const char* operation, const affine_transform& inner) {
    canvas_window& window = RequireOpenWindow(operation);
    window_drawing& drawing = DrawingOf(window);
    drawing.transform = drawing.transform.then_inner(inner);
}

}  // namespace

// The clip is fixed in window pixels at this moment, so later transform changes do not move it.
// Under a rotation it is the upright box around the turned rectangle, which lets through more than
// the rectangle itself.
void PushClipRect(float x, float y, float width, float height) {
    canvas_window& window = RequireOpenWindow("PushClipRect");
    window_drawing& drawing = DrawingOf(window);
    const affine_transform& t = drawing.transform;
    const canvas_point corners[4] = {t.apply(x, y), t.apply(x + width, y), t.apply(x + width, y + height),
                                     t.apply(x, y + height)};
    // Extremes over the four corners also put the edges in order when a size is negative or the
    // transform mirrors.
    float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const canvas_point& c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    clip_box box{ToPixel(left), ToPixel(top), ToPixel(right), ToPixel(bottom)};
    // The comparisons above drop a NaN from a later corner, so one is left here only if the first
    // corner had it. The clip is then empty, and stays empty when cut to the outer one.
    if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom)) box = {};
    const clip_box outer = drawing.clips.empty() ? clip_box{0, 0, window.client_width, window.client_height}
                                                 : drawing.clips.back();
    // Cutting to the enclosing clip means nesting can only narrow. Right and bottom are held at or
    // past left and top: a box 150..200 inside 0..100 becomes 150..150, with width zero and not
    // negative.
    box.left = std::max(box.left, outer.left);
    box.top = std::max(box.top, outer.top);
    box.right = std::max(std::min(box.right, outer.right), box.left);
    box.bottom = std::max(std::min(box.bottom, outer.bottom), box.top);
    drawing.clips.push_back(box);
    ApplyClip(window, drawing);
}

void PopClip() {
    canvas_window& window = RequireOpenWindow("PopClip");
    window_drawing& drawing = DrawingOf(window);
    canvas_require(!drawing.clips.empty(), "PopClip without a matching PushClipRect");
    drawing.clips.pop_back();
    ApplyClip(window, drawing);
}

void PushTransform() {
    canvas_window& window = RequireOpenWindow("PushTransform");
    window_drawing& drawing = DrawingOf(window);
    // The current transform stays in force after the copy, so later steps build on it until
    // PopTransform brings the copy back. Clips have their own stack and are not saved here.
    drawing.saved_transforms.push_back(drawing.transform);
}

void PopTransform() {
    canvas_window& window = RequireOpenWindow("PopTransform");
    window_drawing& drawing = DrawingOf(window);
    canvas_require(!drawing.saved_transforms.empty(), "PopTransform without a matching PushTransform");
    drawing.transform = drawing.saved_transforms.back();
    drawing.saved_transforms.pop_back();
}

void Translate(float dx, float dy) { Compose("Translate", affine_transform::translation(dx, dy)); }

// Moves (cx, cy) to the origin, scales and moves back, so that point stays put: scaling by 2 about
// x = 10 takes 15 to 20.
void Scale(float sx, float sy, float cx, float cy) {
    Compose("Scale", affine_transform::translation(cx, cy)
                         .then_inner(affine_transform::scaling(sx, sy))
                         .then_inner(affine_transform::translation(-cx, -cy)));
}

// Same scheme as Scale: 90 degrees about (10, 10) takes (15, 10) to (10, 15).
void Rotate(float degrees, float cx, float cy) {
    Compose("Rotate", affine_transform::translation(cx, cy)
                          .then_inner(affine_transform::rotation(degrees))
                          .then_inner(affine_transform::translation(-cx, -cy)));
}

// Leaves saved_transforms alone, so a PopTransform still due finds its entry.
void ResetTransform() {
    canvas_window& window = RequireOpenWindow("ResetTransform");
    DrawingOf(window).transform = {};
}

void SetBatchedDrawing(bool batched) {
    canvas_window& window = RequireOpenWindow("SetBatchedDrawing");
    window_drawing& drawing = DrawingOf(window);
    // Drawn before the switch, so shapes waiting in the batch stay beneath those drawn immediately
    // afterwards.
    drawing.batch.flush(Platform());
    drawing.batched = batched;
}

}  // namespace nevrane
