#pragma once
// Text faces for systems without bitmap fonts of their own: glyphs from a real font found through
// fontconfig and rasterised by FreeType.
#include "canvas/platform/text_face.h"

#include <memory>
#include <string>

namespace nevrane {

// Builds a face for the "Segoe UI" family (or the closest sans fontconfig offers) at the given
// pixel height and weight (400 regular, 700 bold). The window's OpenGL context must be current;
// the face must be destroyed while it is still current. Returns an unusable face, never null,
// when nothing can be built.
std::unique_ptr<text_face> create_freetype_text_face(int pixel_height, int weight);

// The font file the faces of this height and weight are read from, as fontconfig picks it; empty
// when no font is found. Needs no window.
std::string freetype_text_face_file(int pixel_height, int weight);

}  // namespace nevrane
