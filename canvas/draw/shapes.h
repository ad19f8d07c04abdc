#pragma once
// Geometry of the filled shapes (the drawing operations themselves are in canvas.h).
#include "canvas/platform/platform.h"

#include <array>

namespace nevrane {

inline constexpr int kRoundedRectHeight = 44;
inline constexpr float kRoundedRectMaxRadius = 10.0f;

// Four corners (top-right, bottom-right, bottom-left, top-left) of nine unit-circle points each,
// in drawing order, y downwards.
extern const std::array<std::array<canvas_point, 9>, 4> kCornerTable;

}  // namespace nevrane
