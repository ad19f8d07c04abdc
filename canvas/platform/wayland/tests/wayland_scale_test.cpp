// Logical and physical sizes of scaled Wayland surfaces, for the integer scales of the outputs
// under test and the fractional ones no compositor here offers.
#include "canvas/platform/wayland/window/wayland_scale.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

constexpr std::uint32_t kScales[] = {120, 150, 180, 210, 240, 360, 1920};

TEST(WaylandScale, PhysicalLengthsAreRoundedHalvesAwayFromZero) {
    struct length_case {
        std::int32_t logical;
        std::uint32_t scale;
        std::int32_t physical;
    };
    const length_case cases[] = {
        {640, 240, 1280}, {321, 240, 642}, {0, 240, 0},      {101, 150, 126},  // 126.25
        {3, 180, 5},                                                          // 4.5 rounds up
        {-3, 180, -5},    {333, 126, 350},                                    // 349.65
        {1000, 360, 3000}, {1, 1920, 16},  {2000000000, 1920, 2147483647},    // clamped, no overflow
    };
    for (const length_case& c : cases) {
        EXPECT_EQ(wayland_physical_length(c.logical, c.scale), c.physical) << c.logical << " at " << c.scale;
    }
}

TEST(WaylandScale, LogicalLengthsComeBackAndPhysicalOnesGoToTheNearestShown) {
    for (const std::uint32_t scale : kScales) {
        for (std::int32_t logical = 1; logical <= 2000; ++logical) {
            ASSERT_EQ(wayland_logical_length(wayland_physical_length(logical, scale), scale), logical)
                << logical << " at " << scale;
        }
    }
    // An odd size at scale 2 becomes the even one above it; 1.5 shows 3 pixels for every 2 logical units.
    EXPECT_EQ(wayland_physical_length(wayland_logical_length(641, 240), 240), 642);
    EXPECT_EQ(wayland_physical_length(wayland_logical_length(640, 180), 180), 641);  // 639 and 641 both nearest
    EXPECT_EQ(wayland_logical_length(1, 240), 1);  // never 0 for a window one pixel wide
    EXPECT_EQ(wayland_logical_length(0, 240), 0);
}

TEST(WaylandScale, LimitsKeepThePhysicalSizeOnTheirSide) {
    for (const std::uint32_t scale : kScales) {
        for (std::int32_t physical = 1; physical <= 3000; ++physical) {
            const std::int32_t minimum = wayland_logical_minimum(physical, scale);
            EXPECT_GE(wayland_physical_length(minimum, scale), physical) << physical << " at " << scale;
            if (minimum > 1) {
                EXPECT_LT(wayland_physical_length(minimum - 1, scale), physical);
            }
            const std::int32_t maximum = wayland_logical_maximum(physical, scale);
            if (wayland_physical_length(1, scale) <= physical) {
                EXPECT_LE(wayland_physical_length(maximum, scale), physical) << physical << " at " << scale;
            }
            EXPECT_GT(wayland_physical_length(maximum + 1, scale), physical);
        }
    }
    // No limit stays no limit; a maximum below one logical pixel still limits.
    EXPECT_EQ(wayland_logical_minimum(0, 240), 0);
    EXPECT_EQ(wayland_logical_maximum(0, 240), 0);
    EXPECT_EQ(wayland_logical_maximum(1, 240), 1);
    EXPECT_EQ(wayland_logical_minimum(641, 240), 321);
    EXPECT_EQ(wayland_logical_maximum(641, 240), 320);
}

TEST(WaylandScale, PositionsAndTheReportedDpi) {
    EXPECT_DOUBLE_EQ(wayland_physical_position(10.5, 240), 21.0);
    EXPECT_DOUBLE_EQ(wayland_physical_position(10.25, 180), 15.375);
    EXPECT_EQ(wayland_logical_position(21, 240), 10);
    EXPECT_EQ(wayland_logical_position(-1, 240), -1);
    EXPECT_EQ(wayland_logical_position(100, 150), 80);
    EXPECT_EQ(wayland_dpi_of_scale(120), 96u);
    EXPECT_EQ(wayland_dpi_of_scale(240), 192u);
    EXPECT_EQ(wayland_dpi_of_scale(180), 144u);
    EXPECT_EQ(wayland_dpi_of_scale(150), 120u);
    EXPECT_EQ(wayland_scale_of_integer(3), 360u);
    EXPECT_EQ(wayland_scale_of_integer(0), 120u);
}

}  // namespace
}  // namespace nevrane
