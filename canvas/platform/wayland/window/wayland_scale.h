#pragma once
// Sizes and positions between a Wayland surface's logical units (what xdg-shell, the pointer and
// text-input speak) and the physical pixels the canvas draws and reports. A scale is counted in
// 120ths, the fractional-scale protocol's unit: 240 is an output of integer scale 2, 180 is 1.5.
#include <cstdint>

namespace nevrane {

inline constexpr std::uint32_t kWaylandScaleUnit = 120;

// The scale in 120ths of an integer output scale.
constexpr std::uint32_t wayland_scale_of_integer(std::int32_t scale) {
    return static_cast<std::uint32_t>(scale < 1 ? 1 : scale) * kWaylandScaleUnit;
}

// The dots per inch reported for a scale: 96 at 1, 192 at 2, 144 at 1.5 (rounded).
std::uint32_t wayland_dpi_of_scale(std::uint32_t scale);

// The physical pixels of a logical length: round(logical × scale / 120), halves away from zero,
// as the fractional-scale protocol sizes a buffer.
std::int32_t wayland_physical_length(std::int32_t logical, std::uint32_t scale);

// The logical length closest to a physical one (at least 1 for a positive length). Logical to
// physical and back gives the logical length again; physical to logical and back gives the
// nearest physical length the scale can show (a multiple of an integer scale).
std::int32_t wayland_logical_length(std::int32_t physical, std::uint32_t scale);

// Size limits in logical units: the smallest logical length that shows at least `physical`
// pixels, and the largest that shows at most `physical` (never below 1). 0 (no limit) stays 0.
std::int32_t wayland_logical_minimum(std::int32_t physical, std::uint32_t scale);
std::int32_t wayland_logical_maximum(std::int32_t physical, std::uint32_t scale);

// A surface position (logical, with the protocol's fractions) in physical pixels, and a
// physical pixel's position in logical units (its top-left corner, rounded down).
double wayland_physical_position(double logical, std::uint32_t scale);
std::int32_t wayland_logical_position(std::int32_t physical, std::uint32_t scale);

}  // namespace nevrane
