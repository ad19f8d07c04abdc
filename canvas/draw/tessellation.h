#pragma once
// Shapes as triangles with edge coverage: fills of simple polygons (convex or concave) and
// strokes of paths with joins. An edge gets a band `feather` wide on either side in which the
// coverage runs from 1 inside to 0 outside, which is the share of a pixel that a straight edge
// covers when the feather is half a pixel. A feather of 0 draws hard edges.
#include "canvas/platform/platform.h"

#include <cstddef>
#include <span>
#include <vector>

namespace nevrane {

struct covered_point {
    float x = 0.0f;
    float y = 0.0f;
    float coverage = 1.0f;
};

// Three points per triangle.
using covered_triangles = std::vector<covered_point>;

enum class stroke_join { mitre, round, bevel };

// A mitre longer than this many times the thickness becomes a bevel.
inline constexpr float kMitreLimit = 4.0f;

// Points on the ellipse from angle start to start + sweep (radians, clockwise on a y-down
// screen), `segments` pieces, both ends included.
void append_arc_points(std::vector<canvas_point>& points, float cx, float cy, float radius_x, float radius_y,
                       float start, float sweep, int segments);
// Pieces for an arc of this sweep whose radius is `pixels` on the screen: a chord strays at most
// a tenth of a pixel from the curve.
int arc_segments(float pixels, float sweep);

// Triangulates a simple polygon by ear clipping: index triples into the points. Polygons that are
// not simple still come out as triangles covering most of them.
std::vector<std::size_t> triangulate_polygon(std::span<const canvas_point> points);

void fill_polygon(std::span<const canvas_point> outline, float feather, covered_triangles& out);
// A band half_width on each side of the path, butt ends for open paths. The ends are square to
// the first and last segments, or to the given directions (unit vectors along the path at its
// start and its end: a curve's tangents, where its chords lean a little).
void stroke_path(std::span<const canvas_point> path, bool closed, float half_width, stroke_join join, float feather,
                 float round_step, covered_triangles& out, const canvas_point* end_directions = nullptr);

}  // namespace nevrane
