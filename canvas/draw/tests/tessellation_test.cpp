// Fills and strokes as triangles: the light they carry (area weighted by coverage) is the shape's
// area, whatever the feather, and concave outlines are cut into triangles that tile them.
#include "canvas/draw/tessellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace nevrane {
namespace {

// Sum over the triangles of area times mean coverage: the integral of the coverage.
double CoveredArea(const covered_triangles& t) {
    double sum = 0.0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const double area = std::fabs((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) -
                                      (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) *
                            0.5;
        sum += area * (t[i].coverage + t[i + 1].coverage + t[i + 2].coverage) / 3.0;
    }
    return sum;
}

const std::vector<canvas_point> kArrow = {{0, 0}, {10, 5}, {0, 10}, {4, 5}};  // concave at (4, 5)
const std::vector<canvas_point> kComb = {{0, 0}, {30, 0}, {30, 20}, {25, 20}, {25, 5}, {20, 5}, {20, 20},
                                         {10, 20}, {10, 5}, {5, 5}, {5, 20}, {0, 20}};

TEST(Tessellation, EarClippingTilesConcaveOutlinesInEitherWinding) {
    struct polygon_case {
        std::vector<canvas_point> points;
        double area;
    };
    const double comb_area = 30 * 20 - 2 * 5 * 15;
    for (const polygon_case& c : {polygon_case{kArrow, 30.0}, polygon_case{kComb, comb_area}}) {
        for (const bool reversed : {false, true}) {
            std::vector<canvas_point> points = c.points;
            if (reversed) std::reverse(points.begin(), points.end());
            const std::vector<std::size_t> indices = triangulate_polygon(points);
            ASSERT_EQ(indices.size(), (points.size() - 2) * 3);
            covered_triangles triangles;
            for (const std::size_t i : indices) triangles.push_back({points[i].x, points[i].y, 1.0f});
            // Triangles that overlapped or left gaps would not add up to the area.
            EXPECT_NEAR(CoveredArea(triangles), c.area, 1e-3);
        }
    }
}

TEST(Tessellation, FeatheredFillsCarryTheirAreaAndReachHalfAPixelOut) {
    for (const float feather : {0.0f, 0.5f, 1.5f}) {
        // Each corner's feather carries a third of its square too much: 0.08 pixels at the feather
        // of half a pixel.
        const double corners = 4.0 / 3.0 * feather * feather;
        covered_triangles square;
        fill_polygon(std::vector<canvas_point>{{10, 10}, {50, 10}, {50, 30}, {10, 30}}, feather, square);
        EXPECT_NEAR(CoveredArea(square), 800.0 + corners, 1e-2) << feather;
        float left = 1e9f;
        for (const covered_point& p : square) left = std::min(left, p.x);
        EXPECT_FLOAT_EQ(left, 10.0f - feather);
        covered_triangles comb;
        fill_polygon(kComb, feather, comb);
        EXPECT_NEAR(CoveredArea(comb), 450.0, corners + 1e-2) << feather;
    }
    covered_triangles degenerate;
    fill_polygon(std::vector<canvas_point>{{0, 0}, {5, 5}, {10, 10}}, 0.5f, degenerate);
    fill_polygon(std::vector<canvas_point>{{0, 0}, {5, 5}}, 0.5f, degenerate);
    EXPECT_TRUE(degenerate.empty());
}

TEST(Tessellation, StrokedPathsCoverLengthTimesThicknessWithTheirJoins) {
    // An L of two 10-long segments, 2 thick: 40 with a mitre, less the corner's outer triangle
    // (0.5) with a bevel, less the square's corner outside the quarter circle with a round join.
    const std::vector<canvas_point> l_shape = {{0, 0}, {10, 0}, {10, 10}};
    struct join_case {
        stroke_join join;
        double area;
    };
    for (const join_case& c : {join_case{stroke_join::mitre, 40.0}, join_case{stroke_join::bevel, 39.5},
                               join_case{stroke_join::round, 40.0 - (1.0 - std::numbers::pi / 4.0)}}) {
        for (const float feather : {0.0f, 0.5f}) {
            covered_triangles t;
            stroke_path(l_shape, false, 1.0f, c.join, feather, 0.05f, t);
            EXPECT_NEAR(CoveredArea(t), c.area, feather == 0.0f ? 2e-3 : 0.3) << static_cast<int>(c.join);
        }
    }
    // A sharp turn's mitre is over the limit: it comes out bevelled.
    covered_triangles sharp_mitre, sharp_bevel;
    const std::vector<canvas_point> spike = {{0, 0}, {20, 0}, {0, 2}};
    stroke_path(spike, false, 1.0f, stroke_join::mitre, 0.0f, 0.05f, sharp_mitre);
    stroke_path(spike, false, 1.0f, stroke_join::bevel, 0.0f, 0.05f, sharp_bevel);
    EXPECT_NEAR(CoveredArea(sharp_mitre), CoveredArea(sharp_bevel), 1e-3);

    std::vector<canvas_point> circle;
    append_arc_points(circle, 0, 0, 40, 40, 0, 2 * std::numbers::pi_v<float>, arc_segments(40, 6.3f));
    covered_triangles ring;
    stroke_path(circle, true, 2.0f, stroke_join::mitre, 0.5f, 0.05f, ring);
    EXPECT_NEAR(CoveredArea(ring), 2 * std::numbers::pi * 40 * 4, 1.0);
}

TEST(Tessellation, ArcsAreFineEnoughAtEveryRadius) {
    for (const float radius : {1.0f, 10.0f, 100.0f, 1000.0f}) {
        const int segments = arc_segments(radius, 2 * std::numbers::pi_v<float>);
        const double half_angle = std::numbers::pi / segments;
        EXPECT_LE(radius * (1.0 - std::cos(half_angle)), 0.1 + 1e-6) << radius;
    }
    EXPECT_EQ(arc_segments(0.0f, 0.01f), 3);
}

}  // namespace
}  // namespace nevrane
