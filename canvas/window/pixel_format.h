#pragma once
// Choosing the window's pixel format: a strict sRGB-capable RGBA8 format with 24-bit depth and
// 8-bit stencil when the driver offers one, the classic descriptor otherwise; then proving that
// the framebuffer really converts to sRGB.
#include "canvas/platform/platform.h"

#include <array>

namespace nevrane {

// Attribute names of the classic pixel-format extension.
namespace format_attribute {
inline constexpr int draw_to_window = 0x2001;
inline constexpr int support_opengl = 0x2010;
inline constexpr int double_buffer = 0x2011;
inline constexpr int pixel_type = 0x2013;
inline constexpr int colour_bits = 0x2014;
inline constexpr int red_bits = 0x2015;
inline constexpr int green_bits = 0x2017;
inline constexpr int blue_bits = 0x2019;
inline constexpr int alpha_bits = 0x201B;
inline constexpr int depth_bits = 0x2022;
inline constexpr int stencil_bits = 0x2023;
inline constexpr int framebuffer_srgb_capable = 0x20A9;
inline constexpr int pixel_type_rgba = 0x202B;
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
