#pragma once
// A 2-D affine transform: x' = a x + c y + e, y' = b x + d y + f.
#include "canvas/platform/platform.h"

#include <cmath>

namespace nevrane {

struct affine_transform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f;

    canvas_point apply(float x, float y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    canvas_point apply(canvas_point p) const { return apply(p.x, p.y); }

    bool is_identity() const { return a == 1.0f && b == 0.0f && c == 0.0f && d == 1.0f && e == 0.0f && f == 0.0f; }
    // Neither rotated nor sheared: rectangles stay axis-aligned.
    bool is_axis_aligned() const { return b == 0.0f && c == 0.0f; }
    // How much one pixel of the shape's own coordinates grows on the screen (the square root of
    // the area scale; exact for uniform scales and rotations).
    float pixel_scale() const { return std::sqrt(std::fabs(a * d - b * c)); }

    // This transform after `inner`: inner acts on the coordinates first.
    affine_transform then_inner(const affine_transform& inner) const {
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b, a * inner.c + c * inner.d,
                b * inner.c + d * inner.d, a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }

    static float Snapped(float value) { return std::fabs(value) < 1e-6f ? 0.0f : value; }

    static affine_transform translation(float dx, float dy) { return {1, 0, 0, 1, dx, dy}; }
    static affine_transform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise on a y-down screen for positive angles.
    static affine_transform rotation(float degrees) {
        const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
        // Quarter turns come out exact, so rotated rectangles still land on whole pixels.
        const float cosine = Snapped(static_cast<float>(std::cos(radians)));
        const float sine = Snapped(static_cast<float>(std::sin(radians)));
        return {cosine, sine, -sine, cosine, 0, 0};
    }
};

}  // namespace nevrane
