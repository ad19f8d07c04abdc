/*
 * Converts integer colour channels into the form the current window's framebuffer takes. One test,
 * TargetConvertsToSrgb, picks between decoding through a lookup table and plain scaling, and it is
 * asked again on every call, so results follow whichever window is current. Colours have to be
 * converted while their target window is current.
 */
#include "canvas/draw/srgb_colour.h"

#include "canvas/window/canvas_runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nevrane {

const std::array<float, 256>& SrgbToLinearTable() {
    // Built on the first call and shared afterwards.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            // The straight part covers channels 0 to 10 (10 / 255 is about 0.039); 128 takes the
            // power curve and comes out near 0.216.
            const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            values[static_cast<std::size_t>(i)] = static_cast<float>(linear);
        }
        return values;
    }();
    return table;
}

float SrgbToLinear(int channel) { return SrgbToLinearTable()[static_cast<std::size_t>(std::clamp(channel, 0, 255))]; }

namespace {
// With no current window the answer is false, so channels are not decoded.
bool TargetConvertsToSrgb() {
    const canvas_window* window = CurrentWindow();
    return window != nullptr && window->srgb_framebuffer;
}
}  // namespace

void SetColorRgba(int r, int g, int b, int a) {
    // A negative alpha is clamped to 0 in both forms.
    const int alpha = std::clamp(a, 0, 255);
    canvas_platform& platform = Platform();
    if (TargetConvertsToSrgb()) {
        platform.set_colour_floats(SrgbToLinear(r), SrgbToLinear(g), SrgbToLinear(b),
                                   static_cast<float>(alpha) / 255.0f);
        return;
    }
    platform.set_colour_bytes(static_cast<std::uint8_t>(std::clamp(r, 0, 255)),
                              static_cast<std::uint8_t>(std::clamp(g, 0, 255)),
                              static_cast<std::uint8_t>(std::clamp(b, 0, 255)), static_cast<std::uint8_t>(alpha));
}

// Alpha is only scaled, never decoded: it is a blend weight, not an amount of light.
target_colour TargetColour(int r, int g, int b, int a) {
    const float alpha = static_cast<float>(std::clamp(a, 0, 255)) / 255.0f;
    if (TargetConvertsToSrgb()) return {SrgbToLinear(r), SrgbToLinear(g), SrgbToLinear(b), alpha};
    return {static_cast<float>(std::clamp(r, 0, 255)) / 255.0f, static_cast<float>(std::clamp(g, 0, 255)) / 255.0f,
            static_cast<float>(std::clamp(b, 0, 255)) / 255.0f, alpha};
}

float ClearColorChannel(int value) {
    if (TargetConvertsToSrgb()) return SrgbToLinear(value);
    // Without conversion 0 and 1 pass through as they stand, so 1 is full intensity while 2 is 2 /
    // 255.
    if (value > 1) return std::min(static_cast<float>(value) / 255.0f, 1.0f);
    if (value < 0) return 0.0f;
    return static_cast<float>(value);
}

}  // namespace nevrane
