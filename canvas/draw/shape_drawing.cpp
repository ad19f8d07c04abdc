// Anti-aliased fills and outlines: each shape becomes an outline or a path in its own
// coordinates, is tessellated with a feather of half a screen pixel, and goes into the batch.
#include "nevrane/canvas/drawing.h"
#include "canvas/draw/batched_geometry.h"
#include "canvas/window/canvas_runtime.h"

#include <algorithm>
#include <cmath>

namespace nevrane {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegrees = kPi / 180.0f;

// Reused from shape to shape: drawing allocates only while a frame's shapes grow.
std::vector<canvas_point>& Outline() {
    // One vector serves the whole file, so each call wipes the outline handed out before; a
    // function that delegates to another shape must do so before it fills its own. clear() keeps
    // the capacity.
    static std::vector<canvas_point> points;
    points.clear();
    return points;
}
// Kept apart from Outline() because the tessellator reads the outline while it appends here.
covered_triangles& Triangles() {
    static covered_triangles triangles;
    triangles.clear();
    return triangles;
}

struct shape_scale {
    float pixels = 1.0f;   // screen pixels per unit of the shape's coordinates
    float feather = 0.5f;  // half a screen pixel, in the shape's units
};

// At 2 screen pixels per unit the feather is 0.25 units, which is half a pixel again on screen. A
// scale of zero or less gives no feather instead of dividing by it.
shape_scale ScaleOf(canvas_window& window) {
    const float pixels = DrawingOf(window).transform.pixel_scale();
    return {pixels, pixels > 0.0f ? 0.5f / pixels : 0.0f};
}

// NaN compares unequal to zero, so the callers' == 0.0f tests alone would let it through to the
// tessellator.
bool Finite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The winding does not matter, since fill_polygon takes the outward side from the sign of the
// area. Fewer than three distinct points, or no area, leave the triangle list empty.
void FillOutline(canvas_window& window, const std::vector<canvas_point>& outline, float feather, rgba_colour colour) {
    covered_triangles& triangles = Triangles();
    fill_polygon(outline, feather, triangles);
    AddCoveredTriangles(window, triangles, TargetColour(colour.r, colour.g, colour.b, colour.a));
}

// A stroke thinner than a screen pixel is drawn one pixel wide with its alpha scaled down, which
// covers about the same amount of light without breaking up.
void StrokeOutline(canvas_window& window, const std::vector<canvas_point>& path, bool closed, float thickness,
                   stroke_join join, rgba_colour colour, const canvas_point* end_directions = nullptr) {
    const shape_scale scale = ScaleOf(window);
    // Written as a negated comparison so that a NaN thickness is turned away too; callers rely on
    // this test for zero and negative thickness. A positive scale is needed for the division
    // below.
    if (!(thickness > 0.0f) || scale.pixels <= 0.0f) return;
    target_colour target = TargetColour(colour.r, colour.g, colour.b, colour.a);
    float width = thickness;
    // For example, 0.25 units at 2 pixels per unit is half a pixel: alpha is halved and the width
    // becomes 0.5 units, one pixel.
    if (thickness * scale.pixels < 1.0f) {
        target.a *= thickness * scale.pixels;
        width = 1.0f / scale.pixels;
    }
    const float half_pixels = width * 0.5f * scale.pixels;
    // The largest angle whose chord stays within a tenth of a pixel of the stroke's outer curve,
    // the same rule as arc_segments. With half_pixels at 5 it is about 0.4 radians, so a round
    // join over a quarter turn takes 4 steps.
    const float round_step = 2.0f * std::acos(std::max(1.0f - 0.1f / std::max(half_pixels, 0.5f), -1.0f));
    covered_triangles& triangles = Triangles();
    stroke_path(path, closed, width * 0.5f, join, scale.feather, round_step, triangles, end_directions);
    AddCoveredTriangles(window, triangles, target);
}

// Normalises a rectangle given with a negative width or height.
void Normalise(float& x, float& y, float& width, float& height) {
    if (width < 0.0f) {
        x += width;
        width = -width;
    }
    if (height < 0.0f) {
        y += height;
        height = -height;
    }
}

// Runs clockwise on a y-down screen from the top of the top-right corner. The straight sides are
// not added as such: they arise between the last point of one arc and the first of the next. Where
// the radius is half a side those two points coincide, and the tessellator drops the repeat.
void AppendRoundedRect(std::vector<canvas_point>& outline, float x, float y, float width, float height, float radius,
                       float pixels) {
    // The radius is converted to screen pixels so that smoothness follows the zoom: 10 pixels
    // gives 6 segments, hence 7 points per corner.
    const int segments = arc_segments(radius * pixels, kPi * 0.5f);
    append_arc_points(outline, x + width - radius, y + radius, radius, radius, -kPi * 0.5f, kPi * 0.5f, segments);
    append_arc_points(outline, x + width - radius, y + height - radius, radius, radius, 0.0f, kPi * 0.5f, segments);
    append_arc_points(outline, x + radius, y + height - radius, radius, radius, kPi * 0.5f, kPi * 0.5f, segments);
    append_arc_points(outline, x + radius, y + radius, radius, radius, kPi, kPi * 0.5f, segments);
}

// The first corner is not repeated at the end; the tessellator closes the outline itself.
void AppendRect(std::vector<canvas_point>& outline, float x, float y, float width, float height) {
    outline.push_back({x, y});
    outline.push_back({x + width, y});
    outline.push_back({x + width, y + height});
    outline.push_back({x, y + height});
}

bool IsWhole(float value) { return std::floor(value) == value; }

}  // namespace

void FillRect(float x, float y, float width, float height, rgba_colour colour) {
    canvas_window& window = RequireOpenWindow("FillRect");
    if (!Finite({x, y, width, height}) || width == 0.0f || height == 0.0f) return;
    Normalise(x, y, width, height);
    const window_drawing& drawing = DrawingOf(window);
    // Under an axis-aligned transform two opposite corners fix all four edges. They serve only the
    // pixel test; the outline keeps the untransformed coordinates.
    const canvas_point top_left = drawing.transform.apply(x, y);
    const canvas_point bottom_right = drawing.transform.apply(x + width, y + height);
    // Edges on pixel boundaries cover whole pixels: no feather needed.
    const bool on_pixels = drawing.transform.is_axis_aligned() && IsWhole(top_left.x) && IsWhole(top_left.y) &&
                           IsWhole(bottom_right.x) && IsWhole(bottom_right.y);
    std::vector<canvas_point>& outline = Outline();
    AppendRect(outline, x, y, width, height);
    FillOutline(window, outline, on_pixels ? 0.0f : ScaleOf(window).feather, colour);
}

void FillEllipse(float cx, float cy, float radius_x, float radius_y, rgba_colour colour) {
    canvas_window& window = RequireOpenWindow("FillEllipse");
    // Unlike a rectangle's negative size, a negative radius is not turned round: nothing is drawn.
    if (!Finite({cx, cy, radius_x, radius_y}) || !(radius_x > 0.0f) || !(radius_y > 0.0f)) return;
    const shape_scale scale = ScaleOf(window);
    std::vector<canvas_point>& outline = Outline();
    // The larger radius sets the segment count, so the flatter axis is never coarser than it
    // needs. At 50 pixels that is 50 segments and 51 points, the last repeating the first until
    // fill_polygon drops it.
    append_arc_points(outline, cx, cy, radius_x, radius_y, 0.0f, 2.0f * kPi,
                      arc_segments(std::max(radius_x, radius_y) * scale.pixels, 2.0f * kPi));
    FillOutline(window, outline, scale.feather, colour);
}

void FillCircle(float cx, float cy, float radius, rgba_colour colour) {
    // Checked here as well so that the check is given the name the caller used, not FillEllipse.
    RequireOpenWindow("FillCircle");
    FillEllipse(cx, cy, radius, radius, colour);
}

void FillPie(float cx, float cy, float radius, float start_degrees, float sweep_degrees, rgba_colour colour) {
    canvas_window& window = RequireOpenWindow("FillPie");
    if (!Finite({cx, cy, radius, start_degrees, sweep_degrees}) || !(radius > 0.0f) || sweep_degrees == 0.0f) return;
    // A full turn has no wedge; going through the centre would leave two radial edges on top of
    // each other, each with its own feather.
    if (std::fabs(sweep_degrees) >= 360.0f) {
        FillEllipse(cx, cy, radius, radius, colour);
        return;
    }
    const shape_scale scale = ScaleOf(window);
    const float sweep = sweep_degrees * kDegrees;
    std::vector<canvas_point>& outline = Outline();
    outline.push_back({cx, cy});
    // A negative sweep runs the arc the other way round. Beyond half a turn the centre becomes a
    // reflex corner, and fill_polygon cuts ears instead of a fan.
    append_arc_points(outline, cx, cy, radius, radius, start_degrees * kDegrees, sweep,
                      arc_segments(radius * scale.pixels, sweep));
    FillOutline(window, outline, scale.feather, colour);
}

void FillRoundedRect(float x, float y, float width, float height, float radius, rgba_colour colour) {
    canvas_window& window = RequireOpenWindow("FillRoundedRect");
    if (!Finite({x, y, width, height, radius}) || width == 0.0f || height == 0.0f) return;
    Normalise(x, y, width, height);
    // Normalise must come first: a negative side would put the upper bound below the lower one,
    // which std::clamp does not allow. A 100 by 20 rectangle asked for radius 30 gets 10, making
    // its short ends half circles.
    const float r = std::clamp(radius, 0.0f, std::min(width, height) * 0.5f);
    // Square corners go through FillRect, which can drop the feather when the edges lie on pixel
    // boundaries.
    if (r <= 0.0f) {
        FillRect(x, y, width, height, colour);
        return;
    }
    const shape_scale scale = ScaleOf(window);
    std::vector<canvas_point>& outline = Outline();
    AppendRoundedRect(outline, x, y, width, height, r, scale.pixels);
    FillOutline(window, outline, scale.feather, colour);
}

// Points may wind either way and the shape may be concave. Non-finite points are not rejected here
// but skipped in fill_polygon, which then joins their neighbours.
void FillPolygon(std::span<const point_2d> points, rgba_colour colour) {
    canvas_window& window = RequireOpenWindow("FillPolygon");
    if (points.size() < 3) return;
    std::vector<canvas_point>& outline = Outline();
    for (const point_2d& p : points) outline.push_back({p.x, p.y});
    FillOutline(window, outline, ScaleOf(window).feather, colour);
}

void StrokeEllipse(float cx, float cy, float radius_x, float radius_y, float thickness, rgba_colour colour) {
    canvas_window& window = RequireOpenWindow("StrokeEllipse");
    if (!Finite({cx, cy, radius_x, radius_y, thickness}) || !(radius_x > 0.0f) || !(radius_y > 0.0f)) return;
    std::vector<canvas_point>& path = Outline();
    append_arc_points(path, cx, cy, radius_x, radius_y, 0.0f, 2.0f * kPi,
                      arc_segments(std::max(radius_x, radius_y) * ScaleOf(window).pixels, 2.0f * kPi));
    // Passing closed makes stroke_path drop the repeated last point and join the end to the start,
    // so no seam shows.
    StrokeOutline(window, path, true, thickness, stroke_join::mitre, colour);
}

void StrokeCircle(float cx, float cy, float radius, float thickness, rgba_colour colour) {
    RequireOpenWindow("StrokeCircle");
    StrokeEllipse(cx, cy, radius, radius, thickness, colour);
}

void StrokeArc(float cx, float cy, float radius, float start_degrees, float sweep_degrees, float thickness,
               rgba_colour colour) {
    canvas_window& window = RequireOpenWindow("StrokeArc");
    if (!Finite({cx, cy, radius, start_degrees, sweep_degrees, thickness}) || !(radius > 0.0f) ||
        sweep_degrees == 0.0f) {
        return;
    }
    // A full turn is stroked as a closed ring, without the butt ends an open path gets.
    if (std::fabs(sweep_degrees) >= 360.0f) {
        StrokeEllipse(cx, cy, radius, radius, thickness, colour);
        return;
    }
    const float sweep = sweep_degrees * kDegrees;
    std::vector<canvas_point>& path = Outline();
    const float start = start_degrees * kDegrees;
    append_arc_points(path, cx, cy, radius, radius, start, sweep, arc_segments(radius * ScaleOf(window).pixels, sweep));
    // The ends are square to the circle, not to the chords next to them.
    const float turn = sweep > 0.0f ? 1.0f : -1.0f;
    // Unit tangents in the direction of travel. From 0 degrees with a sweep of 90 they are (0, 1)
    // at the start and (-1, 0) at the end; a negative sweep flips both, since the feather of each
    // end is laid along them.
    const canvas_point ends[2] = {{-std::sin(start) * turn, std::cos(start) * turn},
                                  {-std::sin(start + sweep) * turn, std::cos(start + sweep) * turn}};
    StrokeOutline(window, path, false, thickness, stroke_join::mitre, colour, ends);
}

void StrokeRoundedRect(float x, float y, float width, float height, float radius, float thickness,
                       rgba_colour colour) {
    canvas_window& window = RequireOpenWindow("StrokeRoundedRect");
    if (!Finite({x, y, width, height, radius, thickness}) || width == 0.0f || height == 0.0f) return;
    Normalise(x, y, width, height);
    const float r = std::clamp(radius, 0.0f, std::min(width, height) * 0.5f);
    std::vector<canvas_point>& path = Outline();
    // The square case is added to the path already taken, so both cases share the one stroke call
    // below.
    if (r <= 0.0f) {
        AppendRect(path, x, y, width, height);
    } else {
        AppendRoundedRect(path, x, y, width, height, r, ScaleOf(window).pixels);
    }
    StrokeOutline(window, path, true, thickness, stroke_join::mitre, colour);
}

void StrokePolyline(std::span<const point_2d> points, float thickness, line_join join, rgba_colour colour,
                    bool closed) {
    canvas_window& window = RequireOpenWindow("StrokePolyline");
    std::vector<canvas_point>& path = Outline();
    for (const point_2d& p : points) path.push_back({p.x, p.y});
    // Anything other than round or bevel falls back to mitre.
    const stroke_join how = join == line_join::round   ? stroke_join::round
                            : join == line_join::bevel ? stroke_join::bevel
                                                       : stroke_join::mitre;
    // stroke_path draws nothing for fewer than two distinct points, and treats a closed path of
    // only two as open.
    StrokeOutline(window, path, closed, thickness, how, colour);
}

}  // namespace nevrane
