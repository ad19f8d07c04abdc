#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/draw/batched_geometry.h"
#include "canvas/draw/glyph_quad.h"
#include "canvas/draw/srgb_colour.h"
#include "canvas/draw/window_drawing.h"
#include "canvas/text/text_runs.h"

#include <cmath>

namespace nevrane {

namespace {

// Index of the face with this pixel height and weight in the window record.
std::size_t FaceIndex(int pixel_height, int weight) {
    for (std::size_t i = 0; i < kTextFaceStyles.size(); ++i) {
        if (kTextFaceStyles[i].pixel_height == pixel_height && kTextFaceStyles[i].weight == weight) return i;
    }
    return 0;
}

bool Usable(const std::unique_ptr<text_face>& face) { return face != nullptr && face->usable(); }

// The face's glyphs as quads from the window's atlas into its batch: the same texels on the same
// pixels as the face's own drawing, without splitting the batch. Pen and baseline start on whole
// pixels as the face's runs do; advances are whole pixels.
void AddStyledText(canvas_window& window, std::size_t face_slot, const text_face& face, float x, float baseline,
                   const std::string& text, const target_colour& colour) {
    window_drawing& drawing = DrawingOf(window);
    canvas_platform& platform = Platform();
    const float whole_baseline = std::floor(baseline + 0.5f);
    float pen = std::floor(x + 0.5f);
    for_each_drawn_code(text, [&](unsigned char code) {
        const text_face::glyph* glyph = face.glyph_of(code);
        if (glyph == nullptr) return;
        const glyph_coverage& coverage = glyph->coverage;
        if (coverage.width > 0 && coverage.height > 0) {
            const atlas_glyph* placed = drawing.text_glyphs.find_or_add(platform, drawing.batch, face_slot, code, *glyph);
            if (placed != nullptr && placed->texture != 0) {
                AddGlyphQuad(drawing, platform, *placed, pen + static_cast<float>(coverage.left),
                             whole_baseline - static_cast<float>(coverage.top), colour);
            }
        }
        pen += static_cast<float>(glyph->advance);
    });
}

}  // namespace

void DrawTextStyled(const std::string& text, int x, int y, int size, int r, int g, int b) {
    const std::string copy = text;
    canvas_window& window = RequireOpenWindow("DrawTextStyled");
    const text_size_class size_class = text_size_class_for(size);
    const std::size_t bold = FaceIndex(size_class.face_pixels, 700);
    const std::size_t slot = Usable(window.faces[bold]) ? bold : FaceIndex(size_class.face_pixels, 400);
    text_face* face = window.faces[slot].get();
    RequireOpenWindow("DrawText");
    if (face == nullptr || !face->usable() || copy.empty()) return;
    // In floats: no integer overflow for extreme positions.
    const float baseline = static_cast<float>(y) + static_cast<float>(size_class.baseline_offset);
    if (DrawsBatched(window) && face->glyph_of('?') != nullptr) {
        AddStyledText(window, slot, *face, static_cast<float>(x), baseline, copy, TargetColour(r, g, b, 255));
        return;
    }
    // One by one (batching off, or a face only the system can draw): in immediate mode, after
    // whatever waits in the batch, placed by the transform.
    BeginImmediateDraw(window);
    SetColorRgba(r, g, b, 255);
    draw_text_runs(*face, static_cast<float>(x), baseline, copy);
    EndImmediateDraw(window);
}

}  // namespace nevrane
