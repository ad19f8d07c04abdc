#pragma once
// Geometry into the window's batch: placed by the current transform and coloured for the
// framebuffer. The first shapes go here too when batching is on, or one by one when it is off.
#include "canvas/draw/srgb_colour.h"
#include "canvas/draw/tessellation.h"
#include "canvas/draw/window_drawing.h"

#include <cstddef>

namespace nevrane {

// True when the window's shapes go into its batch (on, and the platform draws batches).
bool DrawsBatched(canvas_window& window);

// A first shape's quadrilateral or triangle fan in one colour: into the batch, or as one
// immediate-mode primitive (colour set first) when batching is off.
void EmitQuad(canvas_window& window, const canvas_point* corners, int r, int g, int b, int a);
void EmitFan(canvas_window& window, const canvas_point* points, std::size_t count, int r, int g, int b, int a);

// Triangles with edge coverage in one colour (coverage scales the alpha), through the transform.
void AddCoveredTriangles(canvas_window& window, const covered_triangles& triangles, const target_colour& colour);

}  // namespace nevrane
