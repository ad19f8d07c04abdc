// A frame of a playground-sized scene through the canvas, against the same primitives issued as
// bare OpenGL calls in the same window; and the time from opening a window to its first frame.
// Needs an X server in DISPLAY. Frame times are reported as medians over the frames.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/draw/shapes.h"
#include "canvas/draw/srgb_colour.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace nevrane {
namespace {

// Builds one fixed scene on first use and hands it to two drawing routines, one calling the canvas
// and one issuing immediate-mode OpenGL, so both frames carry identical coordinates and colours.
// The comparison opens a window, warms both paths up, then times them in pairs and turns the two
// lists of milliseconds into medians. The bare routine has no context of its own: it draws in
// whichever context the canvas left current, so a canvas window must be open first. The opening
// benchmark instead resets the runtime and opens a fresh window in each iteration.
constexpr int kFrames = 300;

struct rect_item {
    int x, y, w, h, r, g, b;
};
struct line_item {
    int x1, y1, x2, y2, t, r, g, b, a;
};
// Carries no height or corner radius: the bare drawing uses 44 and 10, and those must agree with
// what the canvas draws for the two to stay comparable.
struct rounded_item {
    int x, y, w, r, g, b;
};

// 576 squares of 11 x 11, 400 one-pixel rows, 20 thick lines and 7 rounded rectangles.
struct scene {
    std::vector<rect_item> rects;
    std::vector<line_item> lines;
    std::vector<rounded_item> rounded;
};

// A function-local static, so the lists are built once and each later call returns the same
// object. The comparison's warm-up frames make that first call, which keeps the building out of
// its timed frames.
const scene& Scene() {
    static const scene s = [] {
        scene built;
        for (int row = 0; row < 24; ++row) {
            for (int column = 0; column < 24; ++column) {
                // Cells step by 12 but squares are 11 wide, leaving a one-pixel gap. The last
                // column starts at 600 + 23 * 12 = 876, and red peaks at 40 + 23 * 8 = 224, inside
                // the 0 to 255 range.
                built.rects.push_back({600 + column * 12, 120 + row * 12, 11, 11, 40 + row * 8, 60 + column * 7, 150});
            }
        }
        // The y offset repeats after 100 rows, so 450 to 549 is covered four times and later rows
        // overdraw earlier ones.
        for (int i = 0; i < 400; ++i) built.rects.push_back({36, 450 + i % 100, 400 + i % 50, 1, 30, 34, 40 + i % 60});
        // x1 runs from 100 to 290 while x2 stays 300, so no line has zero length. The bare drawing
        // divides by that length without a check.
        for (int i = 0; i < 20; ++i)
            built.lines.push_back({100 + i * 10, 200, 300, 260 + i * 7, 2 + i % 5, 220, 90, 60, 90 + i * 8});
        for (int i = 0; i < 7; ++i) built.rounded.push_back({36 + i * 115, 572, 102, 38, 44, 52});
        return built;
    }();
    return s;
}

void DrawSceneThroughCanvas() {
    BeginFrame(12, 14, 18);
    const scene& s = Scene();
    for (const rect_item& r : s.rects) DrawRectRgba(r.x, r.y, r.w, r.h, r.r, r.g, r.b);
    for (const line_item& l : s.lines) DrawLineRgba(l.x1, l.y1, l.x2, l.y2, l.t, l.r, l.g, l.b, l.a);
    for (const rounded_item& r : s.rounded) DrawRoundedRectRgba(r.x, r.y, r.w, r.r, r.g, r.b);
    EndFrame();
}

void BareColour(int r, int g, int b, int a) {
    // Red, green and blue go from sRGB to linear before blending; alpha is a blend weight, not a
    // colour, so it is only scaled to 0 to 1.
    glColor4f(SrgbToLinear(r), SrgbToLinear(g), SrgbToLinear(b), static_cast<float>(a) / 255.0f);
}

void DrawSceneWithBareOpenGl(GLXDrawable drawable) {
    // The state the bare drawing relies on is set again in each frame, because canvas frames run
    // in between in the same context.
    glViewport(0, 0, 1000, 700);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is 700 and top is 0, which puts the origin at the top left with y growing downwards,
    // as the scene's coordinates expect.
    glOrtho(0.0, 1000.0, 700.0, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(SrgbToLinear(12), SrgbToLinear(14), SrgbToLinear(18), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const scene& s = Scene();
    for (const rect_item& r : s.rects) {
        BareColour(r.r, r.g, r.b, 255);
        const float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
        glBegin(GL_QUADS);
        glVertex2f(x, y);
        glVertex2f(x + static_cast<float>(r.w), y);
        glVertex2f(x + static_cast<float>(r.w), y + static_cast<float>(r.h));
        glVertex2f(x, y + static_cast<float>(r.h));
        glEnd();
    }
    for (const line_item& l : s.lines) {
        const float dx = static_cast<float>(l.x2 - l.x1), dy = static_cast<float>(l.y2 - l.y1);
        const float length = std::sqrt(dx * dx + dy * dy);
        const float h = static_cast<float>(l.t) * 0.5f;
        // The line's normal scaled to half its thickness. For the first line, (100, 200) to (300,
        // 260) with thickness 2, the length is about 208.8 and the offset about (-0.29, 0.96),
        // added on one side and subtracted on the other.
        const float nx = -dy / length * h, ny = dx / length * h;
        BareColour(l.r, l.g, l.b, l.a);
        glBegin(GL_QUADS);
        glVertex2f(static_cast<float>(l.x1) + nx, static_cast<float>(l.y1) + ny);
        glVertex2f(static_cast<float>(l.x2) + nx, static_cast<float>(l.y2) + ny);
        glVertex2f(static_cast<float>(l.x2) - nx, static_cast<float>(l.y2) - ny);
        glVertex2f(static_cast<float>(l.x1) - nx, static_cast<float>(l.y1) - ny);
        glEnd();
    }
    for (const rounded_item& r : s.rounded) {
        const float x = static_cast<float>(r.x), y = static_cast<float>(r.y), w = static_cast<float>(r.w);
        const float radius = 10.0f;
        // Arc centres in the order top right, bottom right, bottom left, top left, which has to
        // match the corner order of kCornerTable. The first item, x 36, y 572 and width 102, gives
        // (128, 582), (128, 606), (46, 606) and (46, 582).
        const std::array<std::array<float, 2>, 4> centres = {{{x + w - radius, y + radius},
                                                              {x + w - radius, y + 44 - radius},
                                                              {x + radius, y + 44 - radius},
                                                              {x + radius, y + radius}}};
        BareColour(r.r, r.g, r.b, 255);
        glBegin(GL_TRIANGLE_FAN);
        glVertex2f(x + w * 0.5f, y + 22.0f);
        for (std::size_t corner = 0; corner < 4; ++corner) {
            for (const canvas_point& unit : kCornerTable[corner]) {
                glVertex2f(centres[corner][0] + unit.x * radius, centres[corner][1] + unit.y * radius);
            }
        }
        // Repeats the first rim vertex, since a triangle fan does not close itself and would leave
        // a wedge open.
        glVertex2f(centres[0][0] + kCornerTable[0][0].x * radius, centres[0][1] + kCornerTable[0][0].y * radius);
        glEnd();
    }
    glFlush();
    glXSwapBuffers(glXGetCurrentDisplay(), drawable);
}

// On false the state is already marked as skipped, so the caller only has to return.
bool OpenBenchmarkWindow(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X server in DISPLAY");
        return false;
    }
    OpenWindow("frame benchmark", 0);
    if (!CurrentWindowStillOpen()) {
        state.SkipWithError("no canvas window");
        return false;
    }
    return true;
}

// Takes a copy, so sorting leaves the caller's order alone. It needs at least one value; for an
// even count it picks the upper middle, index 150 of 300.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Frame>
double TimeFrame(Frame frame) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    glFinish();  // the software renderer's work belongs to the frame
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Canvas and bare frames alternate, so a busy machine slows both alike. Each iteration is one
// pair; the counters give the median of each kind and the canvas's overhead over bare OpenGL.
void BM_CanvasAgainstBareOpenGl(benchmark::State& state) {
    if (!OpenBenchmarkWindow(state)) return;
    const auto drawable = static_cast<GLXDrawable>(CurrentWindow()->surface);
    const auto bare = [drawable] { DrawSceneWithBareOpenGl(drawable); };
    for (int i = 0; i < 10; ++i) {  // warm the renderer up
        DrawSceneThroughCanvas();
        bare();
    }
    std::vector<double> canvas_ms;
    std::vector<double> bare_ms;
    for (auto _ : state) {
        const double canvas = TimeFrame(DrawSceneThroughCanvas);
        const double plain = TimeFrame(bare);
        canvas_ms.push_back(canvas);
        bare_ms.push_back(plain);
        // Manual time is in seconds, so the pair's milliseconds are divided by 1000.
        state.SetIterationTime((canvas + plain) / 1000.0);
    }
    const double canvas_median = Median(canvas_ms);
    const double bare_median = Median(bare_ms);
    state.counters["canvas_median_ms"] = canvas_median;
    state.counters["bare_median_ms"] = bare_median;
    // Medians of 1.2 and 1.0 ms give 20; a negative figure means the canvas was faster.
    state.counters["overhead_pct"] = (canvas_median / bare_median - 1.0) * 100.0;
    CloseAllWindows();
}

// Opening a window (context, faces) through to its first presented frame.
void BM_OpenWindowToFirstFrame(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X server in DISPLAY");
        return;
    }
    std::vector<double> milliseconds;
    for (auto _ : state) {
        reset_runtime_for_testing();
        const auto start = std::chrono::steady_clock::now();
        OpenWindow("first frame", 0);
        DrawSceneThroughCanvas();
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        // Closing the window falls outside both the paused timer and the start and end readings.
        state.PauseTiming();
        CloseAllWindows();
        state.ResumeTiming();
        const double elapsed = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(elapsed);
        milliseconds.push_back(elapsed * 1000.0);
    }
    // Read before the sort, while the front is still the first opening of the run.
    state.counters["first_ms"] = milliseconds.front();
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
}

// The fixed iteration count guarantees Median 300 samples of each kind, and manual time makes the
// library report the values given to SetIterationTime.
BENCHMARK(BM_CanvasAgainstBareOpenGl)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindowToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nevrane

BENCHMARK_MAIN();
