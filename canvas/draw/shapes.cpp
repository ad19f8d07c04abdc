/*
 * Turns integer positions and sizes into float corner points and sends them out as quads, or as a
 * triangle fan for the rounded rectangle. Each drawing function asks for the open window before it
 * computes anything. The rounded rectangle scales and shifts the unit arcs of a corner table built
 * once, so drawing it needs no trigonometry, and it hands very narrow shapes to the plain
 * rectangle.
 */
#include "canvas/draw/shapes.h"

#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/draw/batched_geometry.h"
#include "canvas/draw/srgb_colour.h"

#include <algorithm>
#include <cmath>

namespace nevrane {

namespace {
// sin of 0, 11.25, ..., 90 degrees, as stored (six decimals).
constexpr std::array<float, 9> kSteps = {0.0f,     0.19509f, 0.382683f, 0.55557f, 0.707107f,
                                         0.83147f, 0.92388f, 0.980785f, 1.0f};

// One sine table serves for both functions, because the cosine of step i is the sine of step 8 -
// i. At i = 2 (22.5 degrees) s is 0.382683 and c is 0.92388, so the top-right point is (0.382683,
// -0.92388).
constexpr std::array<std::array<canvas_point, 9>, 4> MakeCornerTable() {
    std::array<std::array<canvas_point, 9>, 4> table{};
    for (std::size_t i = 0; i < 9; ++i) {
        const float s = kSteps[i];
        const float c = kSteps[8 - i];
        table[0][i] = {s, -c};   // top-right: (0, -1) to (1, 0)
        table[1][i] = {c, s};    // bottom-right: (1, 0) to (0, 1)
        table[2][i] = {-s, c};   // bottom-left: (0, 1) to (-1, 0)
        table[3][i] = {-c, -s};  // top-left: (-1, 0) to (0, -1)
    }
    return table;
}
}  // namespace

// The extern declaration in shapes.h gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file.
const std::array<std::array<canvas_point, 9>, 4> kCornerTable = MakeCornerTable();

void DrawLineRgba(int x1, int y1, int x2, int y2, int thickness, int r, int g, int b, int a) {
    canvas_window& window = RequireOpenWindow("DrawLineRgba");
    const float t = thickness <= 0 ? 1.0f : static_cast<float>(thickness);
    const float h = t * 0.5f;
    const float fx1 = static_cast<float>(x1);
    const float fy1 = static_cast<float>(y1);
    const float fx2 = static_cast<float>(x2);
    const float fy2 = static_cast<float>(y2);
    const float dx = fx2 - fx1;
    const float dy = fy2 - fy1;
    const float q = dx * dx + dy * dy;
    canvas_point corners[4];
    // Both ends coincide, so there is no direction to divide by: a square of side t is drawn
    // around the point.
    if (q <= 0.0f) {
        corners[0] = {fx1 - h, fy1 - h};
        corners[1] = {fx1 + h, fy1 - h};
        corners[2] = {fx1 + h, fy1 + h};
        corners[3] = {fx1 - h, fy1 + h};
    } else {
        const float length = std::sqrt(q);
        // The normal scaled to half the thickness. From (0, 0) to (10, 0) with thickness 4 it is
        // (0, 2), so the quad spans y from -2 to 2 and stops flush with both end points.
        const float nx = -dy / length * h;
        const float ny = dx / length * h;
        corners[0] = {fx1 + nx, fy1 + ny};
        corners[1] = {fx2 + nx, fy2 + ny};
        corners[2] = {fx2 - nx, fy2 - ny};
        corners[3] = {fx1 - nx, fy1 - ny};
    }
    EmitQuad(window, corners, r, g, b, a);
}

void DrawRectRgba(int x, int y, int width, int height, int r, int g, int b) {
    canvas_window& window = RequireOpenWindow("DrawRectRgba");
    const float left = static_cast<float>(x);
    const float top = static_cast<float>(y);
    // A negative width collapses to zero, while the height is taken as given.
    const float right = left + static_cast<float>(std::max(width, 0));
    const float bottom = top + static_cast<float>(height);
    const canvas_point corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    EmitQuad(window, corners, r, g, b, 255);
}

void DrawRoundedRectRgba(int x, int y, int width, int r, int g, int b) {
    canvas_window& window = RequireOpenWindow("DrawRoundedRectRgba");
    if (width <= 0) return;
    const float w = static_cast<float>(width);
    // A width of 12 gives radius 6, and from 20 upwards it stays at 10.
    const float radius = std::min(std::min(w * 0.5f, kRoundedRectMaxRadius), kRoundedRectHeight * 0.5f);
    if (radius <= 0.5f) {
        DrawRectRgba(x, y, width, kRoundedRectHeight, r, g, b);
        return;
    }
    const float left = static_cast<float>(x);
    const float top = static_cast<float>(y);
    const float height = static_cast<float>(kRoundedRectHeight);
    const canvas_point centres[4] = {
        {left + w - radius, top + radius},
        {left + w - radius, top + height - radius},
        {left + radius, top + height - radius},
        {left + radius, top + radius},
    };
    // Centre, 36 outline points, then the first outline point again to close the fan.
    std::array<canvas_point, 38> fan;
    // A fan from the middle covers the shape because the outline is convex.
    fan[0] = {left + w * 0.5f, top + height * 0.5f};
    std::size_t n = 1;
    for (std::size_t corner = 0; corner < 4; ++corner) {
        for (const canvas_point& unit : kCornerTable[corner]) {
            fan[n++] = {centres[corner].x + unit.x * radius, centres[corner].y + unit.y * radius};
        }
    }
    // n is 37 here, so this fills the last of the 38 entries.
    fan[n++] = fan[1];
    EmitFan(window, fan.data(), n, r, g, b, 255);
}

}  // namespace nevrane
