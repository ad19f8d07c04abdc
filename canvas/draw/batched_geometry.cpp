/*
 * Turns quads, fans and coverage triangles into coloured vertices in the window's batch. Each
 * batched path selects texture 0, asks the batch for room and fills that room before calling the
 * batch again, since either call may flush what waits. The transform is applied here, vertex by
 * vertex, so triangles already waiting keep the placement they were added with. Quads and fans
 * fall back to immediate drawing when batching is off; coverage triangles go into the batch either
 * way.
 */
#include "canvas/draw/batched_geometry.h"

namespace nevrane {

namespace {
// Coverage scales alpha alone and leaves r, g and b as they are: alpha 0.5 at coverage 0.5 is
// stored as 0.25.
void Put(batch_vertex& vertex, canvas_point p, const target_colour& colour, float coverage) {
    vertex.x = p.x;
    vertex.y = p.y;
    // A glyph page's full-coverage texel, should the batch be drawn with one.
    vertex.u = 0.0f;
    vertex.v = 0.0f;
    vertex.r = colour.r;
    vertex.g = colour.g;
    vertex.b = colour.b;
    vertex.a = colour.a * coverage;
}
}  // namespace

bool DrawsBatched(canvas_window& window) { return DrawingOf(window).batched && Platform().draws_vertex_arrays(); }

void EmitQuad(canvas_window& window, const canvas_point* corners, int r, int g, int b, int a) {
    window_drawing& drawing = DrawingOf(window);
    canvas_platform& platform = Platform();
    if (drawing.batched && platform.draws_vertex_arrays()) {
        const target_colour colour = TargetColour(r, g, b, a);
        drawing.batch.use(platform, 0, texture_filter::nearest);
        // extend may flush and resize the vertex store, so v holds only until the next call on the
        // batch.
        batch_vertex* v = drawing.batch.extend(platform, 6);
        const affine_transform& t = drawing.transform;
        // The split OpenGL makes of a quad: (0, 1, 2) and (0, 2, 3).
        static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i) Put(v[i], t.apply(corners[order[i]]), colour, 1.0f);
        return;
    }
    // On this path the corners are passed on in their own coordinates, not through
    // drawing.transform as above.
    BeginImmediateDraw(window);
    SetColorRgba(r, g, b, a);
    platform.draw_quad(corners);
    EndImmediateDraw(window);
}

void EmitFan(canvas_window& window, const canvas_point* points, std::size_t count, int r, int g, int b, int a) {
    window_drawing& drawing = DrawingOf(window);
    canvas_platform& platform = Platform();
    if (drawing.batched && platform.draws_vertex_arrays()) {
        // With 0 or 1 points the unsigned count - 2 below would wrap round to a huge number.
        if (count < 3) return;
        const target_colour colour = TargetColour(r, g, b, a);
        drawing.batch.use(platform, 0, texture_filter::nearest);
        // A fan of n points is n - 2 triangles around points[0]: 5 points give 3 triangles, so 9
        // vertices.
        batch_vertex* v = drawing.batch.extend(platform, (count - 2) * 3);
        const affine_transform& t = drawing.transform;
        const canvas_point centre = t.apply(points[0]);
        canvas_point previous = t.apply(points[1]);
        for (std::size_t i = 2; i < count; ++i) {
            const canvas_point next = t.apply(points[i]);
            Put(*v++, centre, colour, 1.0f);
            Put(*v++, previous, colour, 1.0f);
            Put(*v++, next, colour, 1.0f);
            previous = next;
        }
        return;
    }
    BeginImmediateDraw(window);
    SetColorRgba(r, g, b, a);
    platform.draw_triangle_fan(points, count);
    EndImmediateDraw(window);
}

void AddCoveredTriangles(canvas_window& window, const covered_triangles& triangles, const target_colour& colour) {
    if (triangles.empty() || colour.a <= 0.0f) return;
    window_drawing& drawing = DrawingOf(window);
    canvas_platform& platform = Platform();
    drawing.batch.use(platform, 0, texture_filter::nearest);
    const affine_transform& t = drawing.transform;
    // In whole triangles, so a flush in between never splits one.
    std::size_t done = 0;
    while (done < triangles.size()) {
        // The list must hold whole triangles. A step of 12288 is a multiple of three and half the
        // batch's flush limit, so 30000 vertices go in as 12288, 12288 and 5424.
        const std::size_t count = std::min<std::size_t>(triangles.size() - done, 3 * 4096);
        batch_vertex* v = drawing.batch.extend(platform, count);
        for (std::size_t i = 0; i < count; ++i) {
            const covered_point& p = triangles[done + i];
            Put(v[i], t.apply(p.x, p.y), colour, p.coverage);
        }
        done += count;
    }
}

}  // namespace nevrane
