/*
 * Serves the platform's text-face requests by passing height and weight unchanged to the GDI
 * factory.
 */
#include "canvas/platform/win32/gdi_text_face.h"
#include "canvas/platform/win32/win32_platform.h"

namespace nevrane {

std::unique_ptr<text_face> win32_platform::create_text_face(int pixel_height, int weight) {
    return create_gdi_text_face(pixel_height, weight);
}

}  // namespace nevrane
