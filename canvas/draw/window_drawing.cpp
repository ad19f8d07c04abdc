/*
 * Keeps one drawing state per window id in a process-wide map and hands it to the drawing
 * operations. DrawingOf makes the state, or replaces it when the window's context has changed;
 * FindDrawing and FlushDrawing only look it up. ResetFrameDrawing drops what the last frame left,
 * and BeginImmediateDraw and EndImmediateDraw must bracket each immediate draw, the first flushing
 * the batch so that drawing order holds.
 */
#include "canvas/draw/window_drawing.h"

#include <memory>
#include <unordered_map>

namespace nevrane {

namespace {
std::unordered_map<std::int32_t, std::unique_ptr<window_drawing>>& AllDrawing() {
    static std::unordered_map<std::int32_t, std::unique_ptr<window_drawing>> states;
    return states;
}

const float kIdentity[6] = {1, 0, 0, 1, 0, 0};
}  // namespace

window_drawing& DrawingOf(canvas_window& window) {
    // Indexing inserts a null entry for a new id, so the null test below covers first use.
    auto& slot = AllDrawing()[window.id];
    // A record made again under an old id (or a state that outlived its context) starts afresh;
    // the old textures went with their context.
    if (slot == nullptr || slot->context != window.context) {
        slot = std::make_unique<window_drawing>();
        slot->context = window.context;
    }
    return *slot;
}

window_drawing* FindDrawing(std::int32_t window_id) {
    const auto found = AllDrawing().find(window_id);
    return found == AllDrawing().end() ? nullptr : found->second.get();
}

void FlushDrawing(canvas_window& window) {
    window_drawing* drawing = FindDrawing(window.id);
    // A batch filled under another context is left unsent.
    if (drawing != nullptr && drawing->context == window.context) drawing->batch.flush(Platform());
}

void ResetFrameDrawing(canvas_window& window) {
    window_drawing& drawing = DrawingOf(window);
    drawing.batch.discard();
    drawing.transform = {};
    drawing.saved_transforms.clear();
    // Tested before the clips are cleared; with no clip set, the scissor call is skipped.
    if (!drawing.clips.empty()) Platform().set_scissor(false, 0, 0, 0, 0);
    drawing.clips.clear();
}

void BeginImmediateDraw(canvas_window& window) {
    window_drawing& drawing = DrawingOf(window);
    drawing.batch.flush(Platform());
    if (drawing.transform.is_identity()) return;
    const affine_transform& t = drawing.transform;
    const float m[6] = {t.a, t.b, t.c, t.d, t.e, t.f};
    Platform().set_model_transform(m);
}

void EndImmediateDraw(canvas_window& window) {
    // Reads the transform again instead of remembering it, so it must not change since
    // BeginImmediateDraw.
    if (!DrawingOf(window).transform.is_identity()) Platform().set_model_transform(kIdentity);
}

void ReleaseWindowDrawing(canvas_window& window, bool context_current) {
    const auto found = AllDrawing().find(window.id);
    if (found == AllDrawing().end()) return;
    window_drawing& drawing = *found->second;
    if (context_current && drawing.context == window.context) {
        // Texture names mean something only in their own context, hence both conditions.
        for (const auto& [id, image] : drawing.images) Platform().delete_texture(image.texture);
        drawing.text_glyphs.release(Platform());
    }
    AllDrawing().erase(found);
}

void forget_window_drawing_for_testing() { AllDrawing().clear(); }

std::int32_t NextImageId() {
    static std::int32_t next = 1;
    return next++;
}

}  // namespace nevrane
