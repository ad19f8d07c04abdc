#pragma once
// Choosing the window's pixel format: a strict sRGB-capable RGBA8 format with 24-bit depth and
// 8-bit stencil when the driver offers one, the classic descriptor otherwise; then proving that
// the framebuffer really converts to sRGB.
#include "canvas/platform/platform.h"

#include <array>

namespace nevrane {

// The canvas's own names of pixel-format attributes (each backend translates them to its
// system's), and the two values of pixel_type.
namespace format_attribute {
inline constexpr int draw_to_window = 1;
inline constexpr int support_opengl = 2;
inline constexpr int double_buffer = 3;
inline constexpr int pixel_type = 4;
inline constexpr int colour_bits = 5;
inline constexpr int red_bits = 6;
inline constexpr int green_bits = 7;
inline constexpr int blue_bits = 8;
inline constexpr int alpha_bits = 9;
inline constexpr int depth_bits = 10;
inline constexpr int stencil_bits = 11;
inline constexpr int framebuffer_srgb_capable = 12;
inline constexpr int pixel_type_rgba = 1;
inline constexpr int pixel_type_colour_index = 2;
}  // namespace format_attribute

// Name/value pairs, terminated by 0.
extern const std::array<int, 25> kStrictFormatAttributes;
// The same names in the same order, for verification.
extern const std::array<int, 12> kStrictFormatAttributeNames;

pixel_format_descriptor LegacyPixelFormatDescriptor(int colour_bits);

// Chooses and sets the window's format; answers the strict format number, or 0 when the legacy
// descriptor was used. On failure it raises; the surface and its window stay the caller's to release.
int ChooseCanvasPixelFormat(native_surface surface);

bool VerifyStrictFormat(native_surface surface, int format);

struct srgb_verification {
    bool strict_srgb_format = false;
    bool srgb_framebuffer = false;
};
// Runs with the window's new context current; leaves sRGB conversion enabled when it works.
srgb_verification VerifySrgbFramebuffer(native_surface surface, int strict_format);

}  // namespace nevrane
