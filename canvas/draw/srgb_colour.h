#pragma once
// The colour path: sRGB channel values are turned into linear light when the window's
// framebuffer converts back to sRGB, so blending happens in linear light.
#include <array>

namespace nevrane {

// L[i]: the sRGB decoding of i/255.
const std::array<float, 256>& SrgbToLinearTable();
// L with the index clamped to 0..255.
float SrgbToLinear(int channel);

// A colour as the target window's framebuffer takes it: linear-light floats on an sRGB
// framebuffer, the bytes / 255 otherwise (what SetColorRgba hands to OpenGL either way).
struct target_colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};
target_colour TargetColour(int r, int g, int b, int a);

// Sets the current drawing colour for the target window.
void SetColorRgba(int r, int g, int b, int a);
// One channel of the clear colour of BeginFrame.
float ClearColorChannel(int value);

}  // namespace nevrane
