// What the frame and the shapes put into the framebuffer, read back exactly. One suite, built
// into the tests of every backend and run there on a real window and context of that system.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"
#include "nevrane/runtime/runtime_error.h"
#ifdef _WIN32
#include "canvas/platform/win32/tests/win32_test_support.h"
#else
#include "canvas/platform/x11/tests/x11_test_support.h"
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace nevrane {
namespace {

#ifdef _WIN32
using native_canvas_test = Win32CanvasTest;
#else
using native_canvas_test = X11CanvasTest;
#endif

using Rgb = std::array<int, 3>;

// Draws through the public calls on a real window and compares the pixels read back with exact
// values, with the geometry of the shape or with a second rendering. SetUp leaves each test inside
// a black frame, and a read-back does not end that frame, so tests can draw, read and draw on.
// BackPixel fetches the whole frame for one pixel; tests that look at many pixels read the frame
// once and use PixelOf. Scenes go through CompareBatchedWithOneByOne, which renders them twice and
// counts the differences. The edge test takes its expected coverage from the predicates in
// PrimitiveCases, sampled by Covered.
class CanvasDrawingTest : public native_canvas_test {
protected:
    void SetUp() override {
        native_canvas_test::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own SetUp. Without
        // this check the code would go on to open a window where there may be no display.
        if (IsSkipped() || HasFatalFailure()) return;
        OpenWindow("drawing", 0);
        BeginFrame(0, 0, 0);
    }

    // Through the canvas's own read-back, which draws whatever waits in the batch first.
    Rgb BackPixel(int x, int y) {
        const frame_pixels frame = ReadFramePixels();
        // Four bytes per pixel, rows from the top. The coordinates are not checked, so they must
        // lie inside the frame.
        const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
    }

    struct batching_comparison {
        std::size_t lit = 0;        // pixels the batched frame drew on (not black)
        std::size_t differing = 0;  // pixels whose colour differs between the two frames
    };

    // Draws the scene on a black frame batched, then again with batching off, and compares.
    batching_comparison CompareBatchedWithOneByOne(const std::function<void()>& scene) {
        BeginFrame(0, 0, 0);
        scene();
        // Must be read before the next BeginFrame clears the picture.
        const frame_pixels batched = ReadFramePixels();
        BeginFrame(0, 0, 0);
        SetBatchedDrawing(false);
        scene();
        const frame_pixels one_by_one = ReadFramePixels();
        // Batching comes back on before any return below, so what a test draws afterwards is
        // batched again.
        SetBatchedDrawing(true);
        batching_comparison result;
        EXPECT_EQ(batched.rgba.size(), one_by_one.rgba.size());
        // EXPECT_EQ does not stop the function, and the loop would run past the end of a shorter
        // second frame. The result returned here has nothing lit, which also fails the callers'
        // check on lit pixels.
        if (batched.rgba.size() != one_by_one.rgba.size()) return result;
        for (std::size_t i = 0; i < batched.rgba.size(); i += 4) {
            const auto pixel = batched.rgba.begin() + i;
            result.lit += pixel[0] + pixel[1] + pixel[2] > 0 ? 1 : 0;
            // Compares red, green and blue only; alpha may differ without being counted.
            result.differing += std::equal(pixel, pixel + 3, one_by_one.rgba.begin() + i) ? 0 : 1;
        }
        return result;
    }
};

TEST_F(CanvasDrawingTest, ClearAndOpaqueColoursReadBackAsTheSrgbBytesGiven) {
    for (const Rgb clear : {Rgb{10, 11, 13}, Rgb{17, 27, 34}}) {
        BeginFrame(clear[0], clear[1], clear[2]);
        EXPECT_EQ(BackPixel(500, 350), clear);
    }
    // The levels reach both parts of the sRGB curve: 1 lies on its straight piece near black, the
    // others on the power piece. The rectangles are opaque, so each hides the one before and no
    // new frame is needed.
    for (const int level : {1, 37, 128, 200, 254}) {
        DrawRectRgba(0, 0, 4, 4, level, 255 - level, level / 2);
        EXPECT_EQ(BackPixel(1, 1), (Rgb{level, 255 - level, level / 2})) << level;
    }
}

TEST_F(CanvasDrawingTest, HorizontalLineCoversItsThicknessAndNotItsEnds) {
    DrawLineRgba(10, 20, 110, 20, 4, 255, 255, 255, 255);
    for (int y = 16; y <= 23; ++y) {
        // A thickness of 4 about y = 20 covers 18 to 22, which holds the centres of rows 18 to 21.
        const bool inside = y >= 18 && y <= 21;
        EXPECT_EQ(BackPixel(60, y)[0], inside ? 255 : 0) << "row " << y;
    }
    EXPECT_EQ(BackPixel(10, 20)[0], 255);
    // The line ends at x = 110 without a cap: the centre of pixel 109 is at 109.5 and still
    // inside, that of pixel 110 is not.
    EXPECT_EQ(BackPixel(109, 20)[0], 255);
    EXPECT_EQ(BackPixel(9, 20)[0], 0);
    EXPECT_EQ(BackPixel(110, 20)[0], 0);
}

TEST_F(CanvasDrawingTest, ThinLineAndZeroLengthLineAreDrawn) {
    DrawLineRgba(10, 40, 60, 40, 0, 255, 0, 0, 255);  // thickness 0 draws as 1
    DrawLineRgba(200, 200, 200, 200, 4, 0, 255, 0, 255);
    // A band from y 39.5 to 40.5: exactly one row of pixel centres lies on it.
    int red_rows = 0;
    // Both edges of the band fall exactly on pixel centres, those of rows 39 and 40. Which of the
    // two is filled is up to the rasteriser, so the test counts rows and does not name one.
    for (int y = 36; y <= 44; ++y) red_rows += BackPixel(30, y) == Rgb{255, 0, 0} ? 1 : 0;
    EXPECT_EQ(red_rows, 1);
    // A line without length becomes a square as wide as its thickness: 198 to 202 both ways, so
    // the diagonal pixels 198 to 201 are lit.
    for (int d = -2; d <= 1; ++d) EXPECT_EQ(BackPixel(200 + d, 200 + d), (Rgb{0, 255, 0})) << d;
    EXPECT_EQ(BackPixel(202, 200), (Rgb{0, 0, 0}));
}

TEST_F(CanvasDrawingTest, HalfTransparentWhiteBlendsInLinearLight) {
    DrawLineRgba(300, 300, 340, 300, 6, 255, 255, 255, 128);
    const Rgb blended = BackPixel(320, 300);
    // 128/255 of linear white over black, encoded as sRGB again: 187.6.
    const double linear = 128.0 / 255.0;
    const double encoded = 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    EXPECT_NEAR(blended[0], encoded * 255.0, 1.0);
    // Mixing the sRGB bytes directly would give 128, so this value tells the two ways of blending
    // apart.
    EXPECT_NEAR(blended[0], 188, 1);
    EXPECT_EQ(blended[0], blended[1]);
    EXPECT_EQ(blended[0], blended[2]);
}

TEST_F(CanvasDrawingTest, RectanglesClampWidthButNotHeight) {
    DrawRectRgba(100, 100, 50, 30, 0, 0, 255);
    EXPECT_EQ(BackPixel(100, 100), (Rgb{0, 0, 255}));
    EXPECT_EQ(BackPixel(149, 129), (Rgb{0, 0, 255}));
    EXPECT_EQ(BackPixel(150, 110), (Rgb{0, 0, 0}));
    EXPECT_EQ(BackPixel(120, 130), (Rgb{0, 0, 0}));
    // A negative width counts as 0. Both neighbours of x = 300 are checked, so a rectangle drawn
    // to the left would be noticed too.
    DrawRectRgba(300, 100, -5, 30, 255, 0, 0);  // nothing visible
    EXPECT_EQ(BackPixel(299, 110), (Rgb{0, 0, 0}));
    EXPECT_EQ(BackPixel(300, 110), (Rgb{0, 0, 0}));
    // Covers y 80 to 100. The negative height turns the winding of the triangles round, so culling
    // by winding would make the shape vanish.
    DrawRectRgba(400, 100, 10, -20, 0, 255, 0);  // draws upwards
    EXPECT_EQ(BackPixel(405, 85), (Rgb{0, 255, 0}));
    EXPECT_EQ(BackPixel(405, 101), (Rgb{0, 0, 0}));
}

TEST_F(CanvasDrawingTest, RoundedRectangleIs44HighWithCornersOfRadius10) {
    DrawRoundedRectRgba(100, 200, 100, 255, 128, 0);
    EXPECT_EQ(BackPixel(150, 200), (Rgb{255, 128, 0}));
    EXPECT_EQ(BackPixel(150, 243), (Rgb{255, 128, 0}));
    EXPECT_EQ(BackPixel(150, 244), (Rgb{0, 0, 0}));
    // At row 222, half the height down, the shape reaches its full width from 100 to 200; only
    // near the corners is it narrower.
    EXPECT_EQ(BackPixel(100, 222), (Rgb{255, 128, 0}));
    EXPECT_EQ(BackPixel(199, 222), (Rgb{255, 128, 0}));
    EXPECT_EQ(BackPixel(200, 222), (Rgb{0, 0, 0}));
    // The corners are cut: the very corner pixels stay background.
    EXPECT_EQ(BackPixel(100, 200), (Rgb{0, 0, 0}));
    EXPECT_EQ(BackPixel(199, 243), (Rgb{0, 0, 0}));
    // Width 1 is a plain 1 x 44 bar.
    DrawRoundedRectRgba(300, 200, 1, 0, 255, 255);
    EXPECT_EQ(BackPixel(300, 200), (Rgb{0, 255, 255}));
    EXPECT_EQ(BackPixel(300, 243), (Rgb{0, 255, 255}));
    EXPECT_EQ(BackPixel(301, 220), (Rgb{0, 0, 0}));
}

TEST_F(CanvasDrawingTest, EndFramePresentsAndTheNextFrameStartsClean) {
    DrawRectRgba(0, 0, 1000, 700, 255, 255, 255);
    EndFrame();
    BeginFrame(0, 0, 0);
    // The pixel was white in the frame just presented, so it is black only if BeginFrame clears
    // the buffer.
    EXPECT_EQ(BackPixel(500, 350), (Rgb{0, 0, 0}));
}

// Part two: anti-aliased shapes, clips, transforms, images, batches and saved frames.

// The linear-light value of an sRGB byte.
double Linear(int value) {
    const double c = value / 255.0;
    // Bytes up to 10 fall on the straight piece. For byte 188 the power piece gives about 0.503,
    // close to half of full light.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The same lookup as BackPixel on a frame already in hand, so a loop over many pixels costs one
// read-back.
Rgb PixelOf(const frame_pixels& frame, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
    return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
}

using inside_test = std::function<bool(double, double)>;

// The share of the box covered by the shape, sampled on a 12 x 12 grid.
double Covered(const inside_test& inside, double left, double top, double right, double bottom) {
    constexpr int n = 12;
    int hits = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Samples lie at the centres of the grid cells, so an edge along the border of the box
            // does not hit a sample. A result of exactly 0 or 1 means that no sample or every
            // sample was inside.
            hits += inside(left + (right - left) * (i + 0.5) / n, top + (bottom - top) * (j + 0.5) / n) ? 1 : 0;
        }
    }
    return static_cast<double>(hits) / (n * n);
}

// The predicate takes positions in window pixels with y down, where pixel (x, y) spans x to x + 1.
// The right and bottom of the box are exclusive.
struct primitive_case {
    std::string name;
    std::function<void()> draw;  // in white on black
    inside_test inside;
    std::array<int, 4> box;  // left, top, right, bottom pixels to check
};

// Degrees from 0 to 360, clockwise on the screen because y points down, as the pie's angles run.
// Straight up, (0, -1), gives -90 from atan2 and 270 here.
double Angle(double dx, double dy) {
    double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// Measures to the endless line through both points and reports separately whether the foot of the
// perpendicular lies on the segment. Callers need both to describe a band with square ends. The
// two points must differ, or the division is by zero.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by, bool* within) {
    const double dx = bx - ax, dy = by - ay;
    const double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    *within = t >= 0.0 && t <= 1.0;
    const double cx = ax + t * dx, cy = ay + t * dy;
    return std::hypot(px - cx, py - cy);
}

std::vector<primitive_case> PrimitiveCases() {
    // Static, so the lambdas can use it without a capture and it still exists when they run after
    // this function has returned.
    static constexpr rgba_colour white{255, 255, 255, 255};
    // A bar from y 20 to 35 with three teeth below it at x 20..30, 40..55 and 70..80. The lambdas
    // copy the points, since they run after these locals are gone.
    const std::vector<point_2d> comb = {{20, 20}, {80, 20}, {80, 60}, {70, 60}, {70, 35}, {55, 35},
                                        {55, 60}, {40, 60}, {40, 35}, {30, 35}, {30, 60}, {20, 60}};
    const std::vector<point_2d> l_path = {{20, 30}, {90, 30}, {90, 90}};
    return {
        {"rectangle at fractions", [] { FillRect(20.5f, 20.25f, 40.0f, 20.5f, white); },
         [](double x, double y) { return x >= 20.5 && x <= 60.5 && y >= 20.25 && y <= 40.75; }, {15, 15, 65, 45}},
        {"circle", [] { FillCircle(60.0f, 60.0f, 30.5f, white); },
         [](double x, double y) { return std::hypot(x - 60.0, y - 60.0) <= 30.5; }, {25, 25, 95, 95}},
        {"ellipse", [] { FillEllipse(70.0f, 50.0f, 45.0f, 20.0f, white); },
         [](double x, double y) { return std::pow((x - 70) / 45, 2) + std::pow((y - 50) / 20, 2) <= 1.0; },
         {20, 25, 120, 75}},
        {"pie", [] { FillPie(60.0f, 60.0f, 40.0f, 30.0f, 240.0f, white); },
         [](double x, double y) {
             const double a = Angle(x - 60, y - 60);
             // The second angle is a sweep: 30 + 240 ends at 270, straight up.
             return std::hypot(x - 60, y - 60) <= 40 && a >= 30 && a <= 270;
         },
         {15, 15, 105, 105}},
        {"rounded rectangle", [] { FillRoundedRect(20.0f, 20.0f, 80.0f, 50.0f, 15.0f, white); },
         [](double x, double y) {
             // Clamping finds the nearest point of the inner rectangle, the outline drawn in by
             // the radius of 15. Near a corner that is the centre of the corner's arc, so the
             // distance test rounds it.
             const double cx = std::clamp(x, 35.0, 85.0), cy = std::clamp(y, 35.0, 55.0);
             return x >= 20 && x <= 100 && y >= 20 && y <= 70 && std::hypot(x - cx, y - cy) <= 15.0;
         },
         {15, 15, 105, 75}},
        {"concave polygon", [comb] { FillPolygon(comb, white); },
         [](double x, double y) {
             if (x < 20 || x > 80 || y < 20 || y > 60) return false;
             if (y <= 35) return true;
             return x <= 30 || (x >= 40 && x <= 55) || x >= 70;
         },
         {15, 15, 85, 65}},
        {"circle outline", [] { StrokeCircle(60.0f, 60.0f, 35.0f, 6.0f, white); },
         [](double x, double y) { return std::fabs(std::hypot(x - 60, y - 60) - 35.0) <= 3.0; }, {15, 15, 105, 105}},
        {"arc", [] { StrokeArc(60.0f, 60.0f, 35.0f, 0.0f, 90.0f, 6.0f, white); },
         [](double x, double y) {
             // A sweep from 0 to 90 degrees is the quarter to the lower right. The ends are cut
             // square, so they lie exactly on the two axes through the centre.
             return std::fabs(std::hypot(x - 60, y - 60) - 35.0) <= 3.0 && x >= 60 && y >= 60;
         },
         {15, 15, 105, 105}},
        {"polyline with a round join", [l_path] { StrokePolyline(l_path, 8.0f, line_join::round, white); },
         [](double x, double y) {
             bool first = false, second = false;
             const double d1 = SegmentDistance(x, y, 20, 30, 90, 30, &first);
             const double d2 = SegmentDistance(x, y, 90, 30, 90, 90, &second);
             // Each band is 4 to either side of its segment. The disc about the corner fills the
             // notch that the two square ends leave on the outer side.
             return (first && d1 <= 4) || (second && d2 <= 4) || std::hypot(x - 90, y - 30) <= 4;
         },
         {10, 20, 100, 100}},
        {"polyline with a mitre join", [l_path] { StrokePolyline(l_path, 8.0f, line_join::mitre, white); },
         [](double x, double y) {
             // The mitre extends both bands to the outer corner (94, 26). At a right angle it is
             // only 1.41 times the thickness, far below the limit at which it would turn into a
             // bevel.
             return (x >= 20 && x <= 94 && y >= 26 && y <= 34) || (x >= 86 && x <= 94 && y >= 26 && y <= 90);
         },
         {10, 20, 100, 100}},
        {"polyline with a bevel join", [l_path] { StrokePolyline(l_path, 8.0f, line_join::bevel, white); },
         [](double x, double y) {
             const bool bands = (x >= 20 && x <= 90 && y >= 26 && y <= 34) || (x >= 86 && x <= 94 && y >= 30 && y <= 90);
             // The corner's triangle between the outer ends (90, 26), (94, 30) and the inner corner.
             const bool corner = x >= 86 && y <= 34 && x <= 94 && y >= 26 && (x - 90) - (y - 26) <= 0.0;
             // The last condition is the line from (90, 26) to (94, 30). The point (93, 27) gives
             // 3 - 1 = 2 and is cut off, while (91, 29) gives 1 - 3 = -2 and stays.
             return bands || corner;
         },
         {10, 20, 100, 100}},
    };
}

// Anti-aliased edges: a pixel whose neighbourhood the shape covers wholly or not at all is exact
// (255 or 0); a pixel on an edge has, in linear light, the share of it the shape covers, within
// 0.15 (the edge's coverage ramp runs across the pixel's centre, not its area, and curves are
// chords that stray up to a tenth of a pixel).
TEST_F(CanvasDrawingTest, PrimitivesCoverTheirEdgesAndFillTheirInteriorsExactly) {
    for (const primitive_case& c : PrimitiveCases()) {
        BeginFrame(0, 0, 0);
        c.draw();
        const frame_pixels frame = ReadFramePixels();
        int edge_pixels = 0;
        for (int y = c.box[1]; y < c.box[3]; ++y) {
            for (int x = c.box[0]; x < c.box[2]; ++x) {
                const int value = PixelOf(frame, x, y)[0];
                // Looks 0.75 of a pixel beyond the pixel on each side. The coverage ramp and the
                // chords' stray can change pixels near an edge, so exact values are demanded only
                // where the edge is farther off than that.
                const double around = Covered(c.inside, x - 0.75, y - 0.75, x + 1.75, y + 1.75);
                if (around == 1.0) {
                    // Assertions end the test at the first wrong pixel, where a misplaced shape
                    // would otherwise report thousands.
                    ASSERT_EQ(value, 255) << c.name << " inside at " << x << ", " << y;
                } else if (around == 0.0) {
                    ASSERT_EQ(value, 0) << c.name << " outside at " << x << ", " << y;
                } else {
                    ++edge_pixels;
                    // Coverage scales linear light, so the byte is decoded before it is compared
                    // with the share of the pixel itself, without the margin.
                    ASSERT_NEAR(Linear(value), Covered(c.inside, x, y, x + 1, y + 1), 0.15)
                        << c.name << " edge at " << x << ", " << y;
                }
            }
        }
        // Guards against a case that proves nothing: with a box that misses the outline, the loop
        // would hardly test an edge.
        EXPECT_GT(edge_pixels, 20) << c.name;

    }
}

TEST_F(CanvasDrawingTest, TranslucentRectanglesBlendInLinearLight) {
    FillRect(10, 10, 20, 20, {255, 255, 255, 128});
    FillRect(40, 10, 20, 20, {255, 0, 0, 255});
    FillRect(40, 10, 20, 20, {0, 0, 255, 64});
    EXPECT_NEAR(BackPixel(20, 20)[0], 188, 1);
    const Rgb mixed = BackPixel(50, 20);
    // Blue at 64/255 covers a quarter of the red: 0.749 of the red remains and 0.251 of blue is
    // added. The tolerance takes up the rounding to bytes.
    EXPECT_NEAR(Linear(mixed[0]), 1.0 - 64.0 / 255.0, 0.01);
    EXPECT_NEAR(Linear(mixed[2]), 64.0 / 255.0, 0.01);
}

TEST_F(CanvasDrawingTest, FirstShapesGiveTheSamePixelsBatchedAndOneByOne) {
    const auto scene = [] {
        for (int i = 0; i < 24; ++i) {
            // The thickness runs through 0 to 5, so the zero that draws as 1 is included. Alpha
            // goes from 60 to 244 and the lines cross, so a change in their order would alter the
            // pixels.
            DrawLineRgba(100 + i * 7, 100, 300 - i * 5, 300 + i * 3, i % 6, 255 - i * 9, i * 10, 128, 60 + i * 8);
        }
        // The height falls from 7 through 0 to -2, which puts empty and upward rectangles into the
        // comparison.
        for (int i = 0; i < 10; ++i) DrawRectRgba(400 + i * 13, 100 + i * 11, 9 + i, 7 - i, i * 25, 200, 50);
        DrawRoundedRectRgba(400, 300, 150, 30, 160, 220);
        // Narrower than two corners of radius 10.
        DrawRoundedRectRgba(400, 360, 15, 230, 60, 20);
        DrawLineRgba(600, 600, 600, 600, 5, 255, 255, 0, 255);
    };
    const batching_comparison compared = CompareBatchedWithOneByOne(scene);
    // Two black frames would agree as well, so the scene must have lit a good many pixels.
    EXPECT_GT(compared.lit, 10000u);
    EXPECT_EQ(compared.differing, 0u);
}

// Text between shapes shares their draws when batched: the glyphs come from the window's atlas
// and the shapes sample its full-coverage texel. Neither may change a pixel.
TEST_F(CanvasDrawingTest, TextAmongShapesGivesTheSamePixelsBatchedAndOneByOne) {
    const auto scene = [] {
        DrawRectRgba(20, 20, 400, 120, 40, 60, 70);
        DrawTextStyled("Loss: 0.0123 / gradient updates", 30, 30, 150, 139, 169, 169);
        DrawRoundedRectRgba(30, 60, 180, 60, 110, 200);
        DrawTextStyled("Train / Space", 45, 71, 100, 221, 233, 230);
        DrawTextStyled("Big 28 px", 230, 70, 330, 255, 200, 40);
        // The literal is split before the b because a hex escape takes in every hex digit that
        // follows, and b is one.
        DrawTextStyled("a\xC3\xA9" "b\tc\x80", 230, 110, 300, 255, 255, 255);  // "?" for each non-ASCII sequence
        DrawLineRgba(20, 35, 420, 55, 3, 229, 124, 168, 150);                 // across the text
        FillRect(100, 25, 120, 30, {0, 128, 255, 100});                       // translucent, over text
        FillCircle(380, 100, 25.5f, {103, 213, 183, 200});                    // anti-aliased edges
        DrawTextStyled("over the circle", 340, 95, 250, 20, 20, 20);
        // The clip changes while shapes and text are waiting. What came before must be drawn
        // uncut, and the text inside must be cut in both renderings.
        PushClipRect(20, 160, 150, 40);
        DrawTextStyled("cut at the clip's right edge", 30, 165, 330, 255, 255, 255);
        PopClip();
        PushTransform();
        Translate(500, 300);
        DrawTextStyled("moved", 0, 0, 330, 200, 255, 200);
        DrawRectRgba(0, 30, 60, 4, 255, 255, 255);
        PopTransform();
        DrawTextStyled("", 10, 10, 100, 255, 0, 0);
        // Shapes and text alternate here in two sizes, the pattern in which sharing a draw has the
        // most chances to mix up order or texture.
        for (int i = 0; i < 12; ++i) {
            DrawRectRgba(30 + 40 * i, 400, 30, 30, 20 * i, 255 - 20 * i, 128);
            DrawTextStyled(std::to_string(i * 7), 33 + 40 * i, 405, i % 2 == 0 ? 100 : 250, 255, 255, 255);
        }
    };
    const batching_comparison compared = CompareBatchedWithOneByOne(scene);
    EXPECT_GT(compared.lit, 20000u);
    EXPECT_EQ(compared.differing, 0u);
}

TEST_F(CanvasDrawingTest, NestedClipsIntersectForShapesImagesAndText) {
    PushClipRect(100, 100, 200, 100);
    PushClipRect(250, 50, 200, 100);  // together: x 250..300, y 100..150
    FillRect(0, 0, 1000, 700, {255, 255, 255, 255});
    std::vector<std::uint8_t> green(4 * 4 * 4, 0);
    // Starting at 1 in steps of 4, this sets green and, two bytes on, alpha. Red and blue stay 0,
    // so the image is opaque green.
    for (std::size_t i = 1; i < green.size(); i += 4) green[i] = green[i + 2] = 255;
    const canvas_image image = CreateImageRgba(4, 4, green.data());
    // Spans 290..310 by 140..160 and so lies across the lower right corner of the clip: only its
    // first 10 by 10 pixels may show.
    DrawImage(image, 290, 140, 20, 20, 255, image_filter::nearest);
    EXPECT_EQ(BackPixel(260, 120), (Rgb{255, 255, 255}));
    EXPECT_EQ(BackPixel(250, 100), (Rgb{255, 255, 255}));
    EXPECT_EQ(BackPixel(299, 149), (Rgb{0, 255, 0}));
    // The first four points lie just outside one edge each. The next two are inside the image but
    // beyond the clip, and the last is inside the first clip only.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{249, 120}, {300, 120}, {260, 99}, {260, 150},
                                                              {305, 145}, {295, 155}, {150, 120}}) {
        EXPECT_EQ(BackPixel(x, y), (Rgb{0, 0, 0})) << x << ", " << y;
    }
    PopClip();
    PopClip();
    // Text is cut at the clip's edge too.
    PushClipRect(0, 400, 530, 100);
    DrawTextStyled("MMMMMMMMMMMM", 500, 420, 330, 255, 255, 255);
    PopClip();
    const frame_pixels frame = ReadFramePixels();
    int inked_left = 0, inked_right = 0;
    for (int y = 420; y < 460; ++y) {
        // The conditional picks one of the two counters itself, so the addition goes to whichever
        // side of the clip's edge x lies on.
        for (int x = 500; x < 700; ++x) (x < 530 ? inked_left : inked_right) += PixelOf(frame, x, y)[0] > 0 ? 1 : 0;
    }
    // Without ink on the left, the empty right side would say nothing about clipping.
    EXPECT_GT(inked_left, 20);
    EXPECT_EQ(inked_right, 0);
    ReleaseImage(image);
}

TEST_F(CanvasDrawingTest, TransformsApplyLastNamedFirstToShapesAndText) {
    PushTransform();
    Translate(100, 100);
    Scale(2, 2);  // scales first: the square of 10 covers 100..120
    FillRect(0, 0, 10, 10, {255, 255, 255, 255});
    PopTransform();
    PushTransform();
    Scale(2, 2);
    // The corner (0, 0) goes to (100, 100) and is then doubled to (200, 200). The side of 10
    // doubles as well.
    Translate(100, 100);  // moves first: 200..220
    FillRect(0, 0, 10, 10, {255, 0, 0, 255});
    PopTransform();
    EXPECT_EQ(BackPixel(119, 119), (Rgb{255, 255, 255}));
    EXPECT_EQ(BackPixel(120, 110), (Rgb{0, 0, 0}));
    EXPECT_EQ(BackPixel(219, 219), (Rgb{255, 0, 0}));
    EXPECT_EQ(BackPixel(221, 210), (Rgb{0, 0, 0}));
    // A quarter turn about a point keeps whole pixels whole.
    Rotate(90, 500, 100);  // (500..540, 100..110) turns to (490..500, 100..140)
    FillRect(500, 100, 40, 10, {0, 0, 255, 255});
    ResetTransform();
    // The far corner of the turned rectangle: (540, 110) goes to (490, 140), so the last pixel
    // inside is (490, 139).
    EXPECT_EQ(BackPixel(490, 139), (Rgb{0, 0, 255}));
    EXPECT_EQ(BackPixel(495, 100), (Rgb{0, 0, 255}));
    EXPECT_EQ(BackPixel(500, 105), (Rgb{0, 0, 0}));
    EXPECT_EQ(BackPixel(489, 120), (Rgb{0, 0, 0}));
    // Text follows the transform's move.
    Translate(300, 300);
    DrawTextStyled("MMMM", 0, 0, 330, 255, 255, 255);
    ResetTransform();
    const frame_pixels frame = ReadFramePixels();
    int moved = 0, home = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 80; ++x) {
            moved += PixelOf(frame, 300 + x, 300 + y)[0] > 0 ? 1 : 0;
            home += PixelOf(frame, x, 600 + y)[0] > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(moved, 50);
    EXPECT_EQ(home, 0);
}

// Red changes with the column and green with the row, so an image that is shifted, mirrored or
// mixed up between channels does not match. Up to 16 columns and 9 rows red and green fit a byte
// without wrapping; the largest red is 15 * 16 + 3 = 243.
std::vector<std::uint8_t> Pattern(int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 16 + 3), static_cast<std::uint8_t>(y * 30 + 1),
                                     static_cast<std::uint8_t>((x * 37 + y * 91) % 256), 255});
        }
    }
    return rgba;
}

TEST_F(CanvasDrawingTest, ImagesDrawExactlyAtOneToOneAndAtWholeScalesWithNearestFiltering) {
    const std::vector<std::uint8_t> pixels = Pattern(16, 8);
    const canvas_image image = CreateImageRgba(16, 8, pixels.data());
    DrawImage(image, 10, 20, 16, 8, 255, image_filter::nearest);
    DrawImage(image, 100, 20, 48, 24, 255, image_filter::nearest);
    DrawImageRegion(image, {4, 2, 4, 4}, 200, 20, 4, 4, 255, image_filter::nearest);
    const frame_pixels frame = ReadFramePixels();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * 16 + x) * 4;
            const Rgb texel{pixels[at], pixels[at + 1], pixels[at + 2]};
            ASSERT_EQ(PixelOf(frame, 10 + x, 20 + y), texel) << x << ", " << y;
            // At three times the size each texel fills a block of 3 by 3: k % 3 walks its columns
            // and k / 3 its rows.
            for (int k = 0; k < 9; ++k) ASSERT_EQ(PixelOf(frame, 100 + 3 * x + k % 3, 20 + 3 * y + k / 3), texel);
            if (x >= 4 && x < 8 && y >= 2 && y < 6) {
                // The region starts at texel (4, 2), which therefore lands on (200, 20).
                ASSERT_EQ(PixelOf(frame, 200 + x - 4, 20 + y - 2), texel);
            }
        }
    }
    // First pixel right of the region's copy: the texels beyond the region must not spill over.
    EXPECT_EQ(PixelOf(frame, 204, 20), (Rgb{0, 0, 0}));
}

TEST_F(CanvasDrawingTest, LinearFilteringAndImageAlphaMixInLinearLight) {
    // A checker of single black and white pixels, halved: each pixel mixes two of each.
    std::vector<std::uint8_t> checker;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
            checker.insert(checker.end(), {v, v, v, 255});
        }
    }
    const canvas_image image = CreateImageRgba(8, 8, checker.data());
    // Each target pixel's centre falls on the corner shared by four texels, so linear filtering
    // weighs each of them at a quarter.
    DrawImage(image, 300, 20, 4, 4, 255, image_filter::linear);
    std::vector<std::uint8_t> white(2 * 2 * 4, 255);
    const canvas_image solid = CreateImageRgba(2, 2, white.data());
    DrawImage(solid, 320, 20, 4, 4, 128, image_filter::nearest);
    std::vector<std::uint8_t> half(2 * 2 * 4, 255);
    for (std::size_t i = 3; i < half.size(); i += 4) half[i] = 128;
    // The image drawn at 320 uses the same texture and must keep the old opaque texels. With the
    // new ones its alpha would be halved twice and read about 137, not 188.
    UpdateImageRgba(solid, half.data());
    DrawImage(solid, 340, 20, 4, 4, 255, image_filter::linear);
    const frame_pixels frame = ReadFramePixels();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Rgb mixed = PixelOf(frame, 300 + x, 20 + y);
            EXPECT_NEAR(mixed[0], 188, 1) << x << ", " << y;  // linear 0.5, not the byte 128
            EXPECT_EQ(mixed[0], mixed[1]);
            EXPECT_NEAR(PixelOf(frame, 320 + x, 20 + y)[0], 188, 1);
            EXPECT_NEAR(PixelOf(frame, 340 + x, 20 + y)[0], 188, 1);
        }
    }
}

TEST_F(CanvasDrawingTest, SavedFramesLoadBackAsTheSamePixels) {
    const std::vector<std::uint8_t> pixels = Pattern(16, 8);
    const canvas_image image = CreateImageRgba(16, 8, pixels.data());
    DrawImage(image, 10, 20, 160, 80, 255, image_filter::nearest);
    FillCircle(500, 300, 80, {200, 120, 40, 255});
    const frame_pixels drawn = ReadFramePixels();
    const std::string path = (std::filesystem::temp_directory_path() / "nevrane_saved_frame.png").string();
    SaveFramePng(path);
    const canvas_image saved = LoadImageFile(path);
    // The file can go at once, because the image keeps its pixels without it.
    std::filesystem::remove(path);
    EXPECT_EQ(saved.width, drawn.width);
    EXPECT_EQ(saved.height, drawn.height);
    BeginFrame(0, 0, 0);
    // At its own size from the corner, each saved pixel meets exactly one screen pixel, so nearest
    // filtering mixes nothing and the comparison can be exact.
    DrawImage(saved, 0, 0, static_cast<float>(saved.width), static_cast<float>(saved.height), 255,
              image_filter::nearest);
    const frame_pixels again = ReadFramePixels();
    ASSERT_EQ(again.rgba.size(), drawn.rgba.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.rgba.size(); i += 4) {
        differing += std::equal(drawn.rgba.begin() + i, drawn.rgba.begin() + i + 3, again.rgba.begin() + i) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0u);
    // A path that cannot be written must raise an error, not quietly lose the picture.
    EXPECT_THROW(SaveFramePng("/nonexistent-directory/frame.png"), kelm_runtime_exception);
}

}  // namespace
}  // namespace nevrane
