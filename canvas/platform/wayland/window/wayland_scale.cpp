// Logical and physical lengths of a scaled Wayland surface.
#include "canvas/platform/wayland/window/wayland_scale.h"

#include <algorithm>
#include <cmath>

namespace nevrane {

namespace {

std::uint32_t Valid(std::uint32_t scale) { return std::max(scale, 1u); }

// round(numerator / denominator), halves away from zero, in 64 bits so no length overflows.
std::int64_t RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

std::int32_t Clamped(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

std::uint32_t wayland_dpi_of_scale(std::uint32_t scale) {
    return static_cast<std::uint32_t>(RoundedQuotient(96 * static_cast<std::int64_t>(Valid(scale)), kWaylandScaleUnit));
}

std::int32_t wayland_physical_length(std::int32_t logical, std::uint32_t scale) {
    return Clamped(RoundedQuotient(static_cast<std::int64_t>(logical) * Valid(scale), kWaylandScaleUnit));
}

std::int32_t wayland_logical_length(std::int32_t physical, std::uint32_t scale) {
    const std::int32_t logical =
        Clamped(RoundedQuotient(static_cast<std::int64_t>(physical) * kWaylandScaleUnit, Valid(scale)));
    return physical > 0 ? std::max(logical, 1) : logical;
}

std::int32_t wayland_logical_minimum(std::int32_t physical, std::uint32_t scale) {
    if (physical <= 0) return 0;
    // The quotient rounded up is at most one above the answer: rounding the product may reach
    // `physical` from the length below it.
    std::int32_t logical = Clamped((static_cast<std::int64_t>(physical) * kWaylandScaleUnit + Valid(scale) - 1) /
                                   Valid(scale));
    while (logical > 1 && wayland_physical_length(logical - 1, scale) >= physical) --logical;
    return std::max(logical, 1);
}

std::int32_t wayland_logical_maximum(std::int32_t physical, std::uint32_t scale) {
    if (physical <= 0) return 0;
    std::int32_t logical = Clamped(static_cast<std::int64_t>(physical) * kWaylandScaleUnit / Valid(scale));
    while (logical < INT32_MAX && wayland_physical_length(logical + 1, scale) <= physical) ++logical;
    return std::max(logical, 1);
}

double wayland_physical_position(double logical, std::uint32_t scale) {
    return logical * Valid(scale) / kWaylandScaleUnit;
}

std::int32_t wayland_logical_position(std::int32_t physical, std::uint32_t scale) {
    const std::int64_t product = static_cast<std::int64_t>(physical) * kWaylandScaleUnit;
    const std::int64_t divisor = Valid(scale);
    // Rounded towards minus infinity, so a pixel left of the surface stays left of it.
    return Clamped(product >= 0 ? product / divisor : -((-product + divisor - 1) / divisor));
}

}  // namespace nevrane
