/*
 * Picks a pixel format for a surface, sets it and later checks whether sRGB output works.
 * ChooseCanvasPixelFormat tries the strict negotiation first and uses the legacy descriptor when
 * that yields 0. VerifySrgbFramebuffer runs afterwards, once a context on that surface is current,
 * and takes the number the choice returned. Both rely on VerifyStrictFormat, which asks for the
 * actual attributes instead of relying on the driver's match.
 */
#include "canvas/window/pixel_format.h"

#include "nevrane/runtime/runtime_error.h"

namespace nevrane {

namespace fa = format_attribute;

const std::array<int, 25> kStrictFormatAttributes = {
    fa::draw_to_window,
    1,
    fa::support_opengl,
    1,
    fa::double_buffer,
    1,
    fa::pixel_type,
    fa::pixel_type_rgba,
    fa::colour_bits,
    24,
    fa::red_bits,
    8,
    fa::green_bits,
    8,
    fa::blue_bits,
    8,
    fa::alpha_bits,
    8,
    fa::depth_bits,
    24,
    fa::stencil_bits,
    8,
    fa::framebuffer_srgb_capable,
    1,
    0,
};

// VerifyStrictFormat reads its answers by position in this list, so index 3 must stay pixel_type
// and index 11 the sRGB flag. Reordering it means changing the checks too.
const std::array<int, 12> kStrictFormatAttributeNames = {
    fa::draw_to_window, fa::support_opengl, fa::double_buffer, fa::pixel_type,
    fa::colour_bits,    fa::red_bits,       fa::green_bits,    fa::blue_bits,
    fa::alpha_bits,     fa::depth_bits,     fa::stencil_bits,  fa::framebuffer_srgb_capable,
};

pixel_format_descriptor LegacyPixelFormatDescriptor(int colour_bits) {
    pixel_format_descriptor descriptor;
    descriptor.flags = pixel_format_descriptor::draw_to_window | pixel_format_descriptor::support_opengl |
                       pixel_format_descriptor::double_buffer;
    descriptor.pixel_type = 0;
    descriptor.colour_bits = static_cast<std::uint8_t>(colour_bits);
    descriptor.alpha_bits = 8;
    descriptor.depth_bits = 24;
    descriptor.stencil_bits = 8;
    descriptor.layer_type = 0;
    return descriptor;
}

// Sizes are minimums, so a format with 32 colour bits passes where 24 were requested, while 7 bits
// in one channel fail. A format number of 0 or less is refused without a query.
bool VerifyStrictFormat(native_surface surface, int format) {
    if (surface == native_surface::none || format <= 0) return false;
    std::array<int, kStrictFormatAttributeNames.size()> values{};
    if (!Platform().query_format_attributes(surface, format, kStrictFormatAttributeNames.data(),
                                            static_cast<int>(values.size()), values.data())) {
        return false;
    }
    const auto& v = values;
    return v[0] != 0 && v[1] != 0 && v[2] != 0 && v[3] == fa::pixel_type_rgba && v[4] >= 24 && v[5] >= 8 && v[6] >= 8 &&
           v[7] >= 8 && v[8] >= 8 && v[9] >= 24 && v[10] >= 8 && v[11] != 0;
}

namespace {

// Steps 2 to 7 of the choice: the strict format, or 0.
int NegotiateStrictFormat(canvas_platform& platform, native_surface surface) {
    // The probe may change what is current, so the caller's binding is saved before it begins.
    const current_binding remembered = platform.current();
    int strict = 0;
    if (platform.begin_format_probe()) {
        // Whatever the probe made (a probe window and context on some systems) goes again even
        // when a step throws.
        try {
            const strict_format_choice choice = platform.choose_strict_format(surface, kStrictFormatAttributes.data());
            if (choice.entry_point_present && choice.call_result == 1 && choice.count != 0 && choice.format > 0 &&
                VerifyStrictFormat(surface, choice.format)) {
                strict = choice.format;
            }
        } catch (...) {
            platform.end_format_probe();
            throw;
        }
        platform.end_format_probe();
    }
    const bool had_surface = remembered.surface != native_surface::none;
    const bool had_context = remembered.context != native_context::none;
    // A complete binding must be restored, or the strict format is given up. A surface without a
    // context, or the reverse, cannot be restored and also gives 0. With neither there is nothing
    // to restore and the result stands.
    if (had_surface && had_context) {
        if (!platform.make_current(remembered.surface, remembered.context)) strict = 0;
    } else if (had_surface != had_context) {
        strict = 0;
    }
    return strict;
}

}  // namespace

int ChooseCanvasPixelFormat(native_surface surface) {
    canvas_platform& platform = Platform();
    pixel_format_descriptor descriptor = LegacyPixelFormatDescriptor(32);
    const int strict = NegotiateStrictFormat(platform, surface);
    int format = strict;
    // set_format needs a descriptor that matches the format. The strict path overwrites the legacy
    // one with the driver's description; the legacy path uses it to search.
    if (strict > 0) {
        canvas_require(platform.describe_format(surface, strict, descriptor),
                       "failed to describe strict sRGB window/canvas pixel format");
    } else {
        format = platform.choose_legacy_format(surface, descriptor);
    }
    canvas_require(format != 0 && platform.set_format(surface, format, descriptor),
                   "failed to configure window/canvas OpenGL pixel format");
    // Still 0 after a legacy choice, although a nonzero format was set.
    return strict;
}

srgb_verification VerifySrgbFramebuffer(native_surface surface, int strict_format) {
    canvas_platform& platform = Platform();
    // The surface must really carry the chosen format, and its attributes are queried again.
    const bool strict = strict_format > 0 && platform.current_format(surface) == strict_format &&
                        VerifyStrictFormat(surface, strict_format);
    if (!strict) return {false, false};
    if (!platform.enable_framebuffer_srgb()) return {true, false};
    constexpr int kSrgb8Alpha8 = 0x8C43;
    if (platform.probe_srgb_texture_format() == kSrgb8Alpha8) return {true, true};
    // Without this, conversion would stay on while the result reports no sRGB framebuffer.
    platform.disable_framebuffer_srgb();
    return {true, false};
}

}  // namespace nevrane
