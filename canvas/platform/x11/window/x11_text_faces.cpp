/*
 * Supplies X11 text faces by forwarding the pixel height and weight to FreeType unchanged.
 */
#include "canvas/platform/freetype/freetype_text_face.h"
#include "canvas/platform/x11/x11_platform.h"

namespace nevrane {

std::unique_ptr<text_face> x11_platform::create_text_face(int pixel_height, int weight) {
    return create_freetype_text_face(pixel_height, weight);
}

}  // namespace nevrane
