#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/draw/srgb_colour.h"
#include "canvas/draw/window_drawing.h"
#include "canvas/text/text_runs.h"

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

}  // namespace

void DrawTextStyled(const std::string& text, int x, int y, int size, int r, int g, int b) {
    const std::string copy = text;
    canvas_window& window = RequireOpenWindow("DrawTextStyled");
    const text_size_class size_class = text_size_class_for(size);
    const auto& bold = window.faces[FaceIndex(size_class.face_pixels, 700)];
    const auto& regular = window.faces[FaceIndex(size_class.face_pixels, 400)];
    text_face* face = Usable(bold) ? bold.get() : regular.get();
    RequireOpenWindow("DrawText");
    if (face == nullptr || !face->usable() || copy.empty()) return;
    // Text is drawn in immediate mode, after whatever waits in the batch, placed by the transform.
    BeginImmediateDraw(window);
    SetColorRgba(r, g, b, 255);
    // In floats: no integer overflow for extreme positions.
    const float baseline = static_cast<float>(y) + static_cast<float>(size_class.baseline_offset);
    draw_text_runs(*face, static_cast<float>(x), baseline, copy);
    EndImmediateDraw(window);
}

}  // namespace nevrane
