#pragma once
// Text faces on Windows: a GDI "Segoe UI" font whose printable ASCII glyphs become 96 OpenGL
// display lists, drawn as bitmaps at the raster position.
#include "canvas/platform/text_face.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <memory>

namespace nevrane {

// The font at this character height in pixels and weight; null when the system refuses.
HFONT CreateFace(int pixel_height, int weight);

// 96 display lists for characters 32..127 of the font, made on the device context of the current
// OpenGL context; the first list's number, or 0 when any step fails (nothing is left behind).
unsigned BuildGlyphLists(HDC device_context, HFONT font);

// A face for the current OpenGL context and its device context; unusable (never null) when
// the font or its lists could not be made. Destroy it while that context is current.
std::unique_ptr<text_face> create_gdi_text_face(int pixel_height, int weight);

}  // namespace nevrane
