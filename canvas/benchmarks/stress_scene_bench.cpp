// The stress scene: 20 000 opaque rectangles of 2 to 38 pixels, 2 000 translucent thick lines,
// 1 000 text runs and 500 images of 32 x 32 in a 1000 x 700 window on the sRGB framebuffer.
//
// BM_StressShapes draws the scene's shapes (rectangles and lines) three ways, frame after frame in
// turn so a busy machine slows all alike: through the canvas; as the same triangles in bare
// OpenGL 1.1 vertex arrays with the same sRGB and blending state (the floor); and through SDL2's
// accelerated renderer in a process and window of its own (when built with SDL2). BM_StressScene times the
// whole scene through the canvas and each of its parts alone. Every frame ends with its buffer
// swap and glFinish: the software renderer's work belongs to the frame. Medians are reported.
// Needs an X server in DISPLAY.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"
#include "canvas/draw/srgb_colour.h"
#include "canvas/window/canvas_runtime.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <benchmark/benchmark.h>

#ifdef NEVRANE_BENCH_SDL2
#include <SDL2/SDL.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace nevrane {
namespace {

// Generates a repeatable scene, then feeds it to interchangeable drawing callables that TimeFrame
// runs and measures one at a time. The canvas and the bare OpenGL path share one window and
// context, while the SDL2 path runs in a forked child that receives one-byte requests over a pipe
// and sends back its own measured times. The child has to be forked before this process opens its
// window. Both benchmarks run unmeasured warm-up frames first, collect one list of milliseconds
// per callable, and publish medians as counters.
constexpr int kWidth = 1000;
constexpr int kHeight = 700;
constexpr int kFramesEach = 40;

// Colour channels are sRGB values from 0 to 255. There is no alpha, so each path supplies full
// opacity itself.
struct rect_item {
    int x, y, w, h, r, g, b;
};
struct line_item {
    int x1, y1, x2, y2, t, r, g, b, a;
};
struct text_item {
    std::string text;
    int x, y, size, r, g, b;
};
// The sprite is an index from 0 to 3 into the strip that MakeSprites builds.
struct image_item {
    float x, y;
    int sprite;
};

struct stress_scene {
    std::vector<rect_item> rects;
    std::vector<line_item> lines;
    std::vector<text_item> texts;
    std::vector<image_item> images;
};

// A fixed pseudo-random sequence: the same scene on every run.
class sequence {
public:
    // Both bounds are inclusive and low must not exceed high: next(2, 38) takes the remainder by
    // 37, 0 to 36, and adds 2. The state wraps modulo 2^64, which is defined for unsigned
    // arithmetic. The shift drops the low 33 bits because the low bits of such a generator repeat
    // after short periods.
    int next(int low, int high) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return low + static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(high - low + 1));
    }

private:
    std::uint64_t state_ = 23;
};

const stress_scene& Scene() {
    static const stress_scene scene = [] {
        stress_scene s;
        // The whole scene comes from this one sequence, so adding, removing or reordering a draw
        // changes every item after it and makes timings incomparable with earlier runs.
        sequence random;
        for (int i = 0; i < 20000; ++i) {
            const int w = random.next(2, 38), h = random.next(2, 38);
            // Braced initialisers are evaluated left to right, so the draws happen in a fixed
            // order; ordinary function arguments would not promise that. Subtracting w and h from
            // the bounds keeps each rectangle inside the window.
            s.rects.push_back({random.next(0, kWidth - w), random.next(0, kHeight - h), w, h, random.next(0, 255),
                               random.next(0, 255), random.next(0, 255)});
        }
        for (int i = 0; i < 2000; ++i) {
            // The ends are drawn independently, so nothing prevents a line of zero length;
            // LineCorners handles that case.
            s.lines.push_back({random.next(0, kWidth), random.next(0, kHeight), random.next(0, kWidth),
                               random.next(0, kHeight), random.next(2, 8), random.next(0, 255), random.next(0, 255),
                               random.next(0, 255), random.next(40, 200)});
        }
        const int sizes[3] = {100, 300, 330};
        for (int i = 0; i < 1000; ++i) {
            // The number makes each string different, so no run repeats another's text within a
            // frame. The three sizes take turns.
            s.texts.push_back({"text run " + std::to_string(i), random.next(0, kWidth - 120), random.next(0, kHeight - 30),
                               sizes[i % 3], random.next(100, 255), random.next(100, 255), random.next(100, 255)});
        }
        for (int i = 0; i < 500; ++i) {
            s.images.push_back({static_cast<float>(random.next(0, kWidth - 32)),
                                static_cast<float>(random.next(0, kHeight - 32)), i % 4});
        }
        return s;
    }();
    return scene;
}

// Four 32 x 32 sprites side by side, with translucent edges.
canvas_image MakeSprites() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Distance from the centre of the sprite's own 32-pixel cell. Pixel (16, 16) is about
            // 0.7 away and gets alpha 255; (0, 15) is about 15.5 away and gets 96. The colour
            // terms stay within a byte: x * 2 reaches 254, y * 8 reaches 248 and 255 - x goes down
            // to 128.
            const double d = std::hypot(x % 32 - 15.5, y - 15.5);
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 8),
                                     static_cast<std::uint8_t>(255 - x), static_cast<std::uint8_t>(d < 15 ? 255 : 96)});
        }
    }
    return CreateImageRgba(128, 32, rgba.data());
}

void CanvasShapes() {
    const stress_scene& s = Scene();
    // Rectangles go first so the translucent lines blend over them; the other two paths keep the
    // same order.
    for (const rect_item& r : s.rects) DrawRectRgba(r.x, r.y, r.w, r.h, r.r, r.g, r.b);
    for (const line_item& l : s.lines) DrawLineRgba(l.x1, l.y1, l.x2, l.y2, l.t, l.r, l.g, l.b, l.a);
}

void CanvasTexts() {
    for (const text_item& t : Scene().texts) DrawTextStyled(t.text, t.x, t.y, t.size, t.r, t.g, t.b);
}

void CanvasImages(const canvas_image& sprites) {
    for (const image_item& i : Scene().images) {
        // Sprite 3 starts at x = 96 in the strip. Source and target are both 32 x 32, so nothing
        // is scaled.
        DrawImageRegion(sprites, {i.sprite * 32, 0, 32, 32}, i.x, i.y, 32, 32, 255, image_filter::nearest);
    }
}

template <typename Draw>
void CanvasFrame(Draw draw) {
    // The same background colour is used by the bare and SDL2 frames.
    BeginFrame(12, 14, 18);
    draw();
    EndFrame();
}

// A line's quadrilateral as the canvas makes it.
void LineCorners(const line_item& l, float corners[8]) {
    const float dx = static_cast<float>(l.x2 - l.x1), dy = static_cast<float>(l.y2 - l.y1);
    const float length = std::sqrt(dx * dx + dy * dy);
    const float h = static_cast<float>(l.t) * 0.5f;
    // A zero-length line has no direction, so the normal falls back to (h, 0), which avoids a
    // division by zero and collapses the quadrilateral to no area. Otherwise (100, 100) to (200,
    // 100) with thickness 4 has the normal (0, 2) and gives (100, 102), (200, 102), (200, 98) and
    // (100, 98).
    const float nx = length > 0 ? -dy / length * h : h, ny = length > 0 ? dx / length * h : 0;
    const float x1 = static_cast<float>(l.x1), y1 = static_cast<float>(l.y1);
    const float x2 = static_cast<float>(l.x2), y2 = static_cast<float>(l.y2);
    const float c[8] = {x1 + nx, y1 + ny, x2 + nx, y2 + ny, x2 - nx, y2 - ny, x1 - nx, y1 - ny};
    std::copy(c, c + 8, corners);
}

// The floor: the same triangles, built each frame, drawn from one vertex array.
struct bare_vertex {
    // Position and colour are interleaved as six floats, and the two array pointers below depend
    // on this layout and stride.
    float x, y, r, g, b, a;
};

void BareShapes(GLXDrawable drawable) {
    // Static so the storage survives between frames: clear keeps the capacity, and after the first
    // warm-up frame no reallocation is timed. The scene fills it with 22 000 quadrilaterals of six
    // vertices, 132 000 in all.
    static std::vector<bare_vertex> vertices;
    vertices.clear();
    const auto quad = [](const float* c, float r, float g, float b, float a) {
        // Splits the quadrilateral along the diagonal from corner 0 to corner 2; the corners must
        // arrive in order around its edge.
        static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
        for (const int k : order) vertices.push_back({c[2 * k], c[2 * k + 1], r, g, b, a});
    };
    const stress_scene& s = Scene();
    for (const rect_item& r : s.rects) {
        const float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
        const float c[8] = {x, y, x + r.w, y, x + r.w, y + r.h, x, y + r.h};
        // The conversion is repeated in each frame, so its cost counts towards the floor.
        quad(c, SrgbToLinear(r.r), SrgbToLinear(r.g), SrgbToLinear(r.b), 1.0f);
    }
    for (const line_item& l : s.lines) {
        float c[8];
        LineCorners(l, c);
        quad(c, SrgbToLinear(l.r), SrgbToLinear(l.g), SrgbToLinear(l.b), static_cast<float>(l.a) / 255.0f);
    }
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, kWidth, kHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(SrgbToLinear(12), SrgbToLinear(14), SrgbToLinear(18), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // These point straight into the vector, and OpenGL reads it at glDrawArrays, so nothing may be
    // appended in between.
    glVertexPointer(2, GL_FLOAT, sizeof(bare_vertex), &vertices[0].x);
    glColorPointer(4, GL_FLOAT, sizeof(bare_vertex), &vertices[0].r);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    // Switched off again because the canvas draws next in this same context.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glXSwapBuffers(glXGetCurrentDisplay(), drawable);
}

#ifdef NEVRANE_BENCH_SDL2
// SDL2's accelerated renderer on a window of its own, the same shapes as geometry with
// per-vertex colours (its fastest path), on an sRGB framebuffer as well.
class sdl_renderer {
public:
    bool open() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        // Attributes only affect windows created afterwards, and the driver hint likewise has to
        // precede the renderer.
        SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        window_ = SDL_CreateWindow("SDL2 renderer", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
        if (window_ == nullptr) return false;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (renderer_ == nullptr) return false;
        // Geometry without a texture takes the renderer's blend mode, which is none by default, so
        // the lines would otherwise be drawn opaque.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer_, &info);
        name_ = info.name;
        return true;
    }
    ~sdl_renderer() {
        // The renderer belongs to the window and goes first. After a failed open either pointer
        // may still be null.
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    const std::string& name() const { return name_; }

    void frame() {
        SDL_SetRenderDrawColor(renderer_, 12, 14, 18, 255);
        SDL_RenderClear(renderer_);
        glEnable(0x8DB9);  // framebuffer sRGB, in SDL's context
        vertices_.clear();
        const auto quad = [this](const float* c, int r, int g, int b, int a) {
            static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
            const SDL_Color colour{static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b),
                                   static_cast<Uint8>(a)};
            for (const int k : order) vertices_.push_back({{c[2 * k], c[2 * k + 1]}, colour, {0, 0}});
        };
        const stress_scene& s = Scene();
        for (const rect_item& r : s.rects) {
            const float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
            const float c[8] = {x, y, x + r.w, y, x + r.w, y + r.h, x, y + r.h};
            quad(c, r.r, r.g, r.b, 255);
        }
        for (const line_item& l : s.lines) {
            float c[8];
            LineCorners(l, c);
            quad(c, l.r, l.g, l.b, l.a);
        }
        // No index array is passed, so each three consecutive vertices form a triangle.
        SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
        SDL_RenderPresent(renderer_);
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string name_;
    std::vector<SDL_Vertex> vertices_;
};

// Declared early because Serve calls it, while its definition needs the TimeFrame template further
// down.
double TimedSdlFrame(sdl_renderer& sdl);

// SDL2 in a process of its own, drawing a frame whenever asked, so its frames can take turns with
// the canvas's on equal terms: its renderer keeps its own idea of the current context, which the
// canvas's binding in the same process would upset.
class sdl_process {
public:
    bool start() {
        int requests[2], answers[2];
        if (pipe(requests) != 0 || pipe(answers) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            // Each side closes the pipe ends it does not use. Otherwise a process would hold a
            // write end of the pipe it reads from, and its read would block instead of reporting
            // the end when the other side had gone.
            close(requests[1]);
            close(answers[0]);
            Serve(requests[0], answers[1]);
            // Leaves without running the exit handlers or flushing the output buffers copied from
            // the parent.
            _exit(0);
        }
        close(requests[0]);
        close(answers[1]);
        to_child_ = requests[1];
        from_child_ = answers[0];
        char ready = 0;
        // Blocks until the child has tried to open its renderer, so its start-up never falls into
        // a frame time. A zero byte or a closed pipe both count as failure.
        return read(from_child_, &ready, 1) == 1 && ready == 1;
    }
    // The child's frame time in milliseconds, or a negative value when it has gone.
    double frame() {
        const char ask = 'f';
        double milliseconds = -1.0;
        if (write(to_child_, &ask, 1) != 1) return -1.0;
        // The double travels as raw bytes, which works because both ends are the same program.
        if (read(from_child_, &milliseconds, sizeof milliseconds) != static_cast<ssize_t>(sizeof milliseconds)) {
            return -1.0;
        }
        return milliseconds;
    }
    ~sdl_process() {
        if (pid_ <= 0) return;
        const char quit = 'q';
        static_cast<void>(write(to_child_, &quit, 1));
        close(to_child_);
        close(from_child_);
        waitpid(pid_, nullptr, 0);
    }

private:
    static void Serve(int requests, int answers) {
        // Lives in this function so that its destructor runs on return; the _exit that follows
        // would skip it.
        sdl_renderer sdl;
        const char ready = sdl.open() ? 1 : 0;
        if (write(answers, &ready, 1) != 1 || ready == 0) return;
        char ask = 0;
        // A closed pipe or any byte other than 'f' ends the loop.
        while (read(requests, &ask, 1) == 1 && ask == 'f') {
            // Measured inside the child, so the pipe round trip is not part of the result.
            const double milliseconds = TimedSdlFrame(sdl);
            if (write(answers, &milliseconds, sizeof milliseconds) != static_cast<ssize_t>(sizeof milliseconds)) return;
        }
    }

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
};
#endif

template <typename Frame>
double TimeFrame(Frame frame) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    // Waits on the context current in the calling process, so the frame must leave its own context
    // current.
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

#ifdef NEVRANE_BENCH_SDL2
double TimedSdlFrame(sdl_renderer& sdl) {
    return TimeFrame([&sdl] { sdl.frame(); });
}
#endif

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // An empty list gives 0. For 40 samples this is index 20, the upper of the two middle values.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

bool OpenBenchmarkWindow(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X server in DISPLAY");
        return false;
    }
    OpenWindow("stress scene", 0);
    // The bare path writes linear colours and relies on the framebuffer to encode them, so a
    // window without sRGB would not be comparable. The open check comes first, before
    // CurrentWindow is dereferenced.
    if (!CurrentWindowStillOpen() || !CurrentWindow()->srgb_framebuffer) {
        state.SkipWithError("no canvas window on an sRGB framebuffer");
        return false;
    }
    return true;
}

void BM_StressShapes(benchmark::State& state) {
#ifdef NEVRANE_BENCH_SDL2
    // Started before this process opens its window: the child shares none of its connections.
    sdl_process sdl;
    const bool with_sdl = sdl.start();
    if (!with_sdl) state.SetLabel("no SDL2 renderer");
#endif
    if (!OpenBenchmarkWindow(state)) return;
    const auto drawable = static_cast<GLXDrawable>(CurrentWindow()->surface);
    const auto canvas = [] { CanvasFrame(CanvasShapes); };
    const auto bare = [drawable] {
        RequireOpenWindow("benchmark");  // the canvas window's context
        BareShapes(drawable);
    };
    for (int i = 0; i < 3; ++i) {  // warm the renderers up
        canvas();
        bare();
#ifdef NEVRANE_BENCH_SDL2
        if (with_sdl) sdl.frame();
#endif
    }
    std::vector<double> canvas_ms, bare_ms, sdl_ms;
    for (auto _ : state) {
        canvas_ms.push_back(TimeFrame(canvas));
        bare_ms.push_back(TimeFrame(bare));
        double total = canvas_ms.back() + bare_ms.back();
#ifdef NEVRANE_BENCH_SDL2
        if (with_sdl) {
            sdl_ms.push_back(sdl.frame());
            total += sdl_ms.back();
        }
#endif
        // The library's own time column therefore covers a whole turn of two or three frames; the
        // counters hold the time for each path.
        state.SetIterationTime(total / 1000.0);
    }
    // Without SDL2 the list stays empty and both counters are left out. A ratio of 1.2 means the
    // canvas took 20 percent longer.
    if (!sdl_ms.empty()) {
        state.counters["sdl2_ms"] = Median(sdl_ms);
        state.counters["canvas_over_sdl2"] = Median(canvas_ms) / Median(sdl_ms);
    }
    state.counters["canvas_ms"] = Median(canvas_ms);
    state.counters["bare_gl_ms"] = Median(bare_ms);
    state.counters["canvas_over_bare"] = Median(canvas_ms) / Median(bare_ms);
    CloseAllWindows();
}



void BM_StressScene(benchmark::State& state) {
    if (!OpenBenchmarkWindow(state)) return;
    const canvas_image sprites = MakeSprites();
    const auto whole = [&sprites] {
        CanvasFrame([&sprites] {
            CanvasShapes();
            CanvasImages(sprites);
            CanvasTexts();
        });
    };
    // Measures the fixed cost of beginning, clearing and presenting. Each part below includes it
    // too, so with 2 ms here and 10 ms for the shapes, the shapes themselves take about 8 ms, and
    // the parts do not add up to the whole.
    const auto empty = [] { CanvasFrame([] {}); };
    const auto shapes = [] { CanvasFrame(CanvasShapes); };
    const auto texts = [] { CanvasFrame(CanvasTexts); };
    const auto images = [&sprites] { CanvasFrame([&sprites] { CanvasImages(sprites); }); };
    // Whole frames exercise all the parts and also build the scene, so no timed frame pays for
    // that.
    for (int i = 0; i < 3; ++i) whole();
    std::vector<double> whole_ms, empty_ms, shapes_ms, texts_ms, images_ms;
    for (auto _ : state) {
        whole_ms.push_back(TimeFrame(whole));
        empty_ms.push_back(TimeFrame(empty));
        shapes_ms.push_back(TimeFrame(shapes));
        texts_ms.push_back(TimeFrame(texts));
        images_ms.push_back(TimeFrame(images));
        // Only the whole frame counts as the iteration's time; the parts appear solely as
        // counters.
        state.SetIterationTime(whole_ms.back() / 1000.0);
    }
    state.counters["whole_ms"] = Median(whole_ms);
    state.counters["empty_frame_ms"] = Median(empty_ms);
    state.counters["shapes_ms"] = Median(shapes_ms);
    state.counters["texts_ms"] = Median(texts_ms);
    state.counters["images_ms"] = Median(images_ms);
    // Released while the window it was created under is still open.
    ReleaseImage(sprites);
    CloseAllWindows();
}

// The iteration count is fixed, so each median rests on 40 samples rather than on a number the
// library picks.
BENCHMARK(BM_StressShapes)->Iterations(kFramesEach)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StressScene)->Iterations(kFramesEach)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nevrane

BENCHMARK_MAIN();
