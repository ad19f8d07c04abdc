// Shaped text through the canvas against the floor of bare OpenGL.
//
// BM_ParagraphInAtlas: a paragraph of about 2 000 glyphs whose glyphs are already in the window's
// atlas, drawn frame after frame with FillText, one call a wrapped line; and the same glyph quads
// (same texture, positions and colour) built each frame into one vertex array and drawn by bare
// OpenGL 1.1 with the same sRGB and blending state. The frames alternate so a busy machine slows
// both alike; each ends with its swap and glFinish; medians are reported.
// BM_FirstDrawOfANewSize: the same paragraph at a size not drawn before: shaping, rendering the
// glyphs and uploading them to the atlas.
// BM_NotesAtlasMemory: the atlas a text editor's window fills (an 800 x 600 page of mixed text at
// one size, a bold title): pages, glyphs and texture bytes.
// Needs an X server in DISPLAY.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"
#include "nevrane/canvas/text.h"
#include "canvas/draw/srgb_colour.h"
#include "canvas/draw/window_drawing.h"
#include "canvas/text/shaped_line.h"
#include "canvas/window/canvas_runtime.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace nevrane {
namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 700;
constexpr int kFrames = 40;
constexpr float kSize = 13.0f;
constexpr rgba_colour kInk{230, 232, 240, 255};

// Builds the same text on every run. The step of 7 shares no factor with 16, so all sixteen words
// turn up before one repeats: shaped, line, fox, AVATAR and so on. Each eleventh word ends a
// sentence, and the text passes 2300 bytes by less than one word.
std::string Paragraph() {
    const std::string words[] = {"shaped", "text", "glyphs", "atlas", "kerning", "AVATAR", "wrap", "line",
                                 "Tokyo", "caret", "offline", "baseline", "quick", "brown", "fox", "jumps"};
    std::string text;
    for (int i = 0; text.size() < 2300; ++i) text += words[(i * 7) % 16] + (i % 11 == 10 ? ". " : " ");
    return text;
}

struct placed_lines {
    std::vector<std::string> texts;
    std::vector<float> tops;
};

// Wraps once and keeps each line's text and top, so that the canvas and the bare drawing work from
// the same line breaks. The width leaves a margin of 20 on both sides of the window; with a line
// height of 16 the tops run 20, 36, 52.
placed_lines Wrapped(const std::string& text, float size) {
    const text_font font{size, text_weight::regular};
    const text_layout layout = LayoutText(text, font, kWidth - 40.0f);
    placed_lines lines;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        lines.texts.push_back(text.substr(layout.lines[i].begin, layout.lines[i].end - layout.lines[i].begin));
        lines.tops.push_back(20.0f + static_cast<float>(i) * layout.metrics.line_height);
    }
    return lines;
}

void CanvasParagraph(const placed_lines& lines, float size) {
    BeginFrame(12, 14, 18);
    for (std::size_t i = 0; i < lines.texts.size(); ++i) {
        FillText(lines.texts[i], 20.0f, lines.tops[i], {size, text_weight::regular}, kInk);
    }
    EndFrame();
}

// The quads the canvas draws for the paragraph, read from its atlas: what bare OpenGL draws.
struct bare_vertex {
    // The order of these floats is free, but BareParagraph takes its pointers from x, u and r, so
    // each of those groups must stay contiguous.
    float x, y, u, v, r, g, b, a;
};
struct bare_quads {
    std::vector<bare_vertex> vertices;
    std::uint32_t texture = 0;
    std::size_t glyphs = 0;
};

// Shapes each line again and looks its glyphs up in the window's atlas, turning them into
// triangles. Only one texture name is kept, so the result stands for the whole paragraph as long
// as its glyphs share one atlas page.
bare_quads QuadsOf(const placed_lines& lines, float size) {
    bare_quads quads;
    canvas_window& window = RequireOpenWindow("benchmark");
    window_drawing& drawing = DrawingOf(window);
    text_shaping& engine = TextShaping();
    const float ascent = engine.metrics(size, false).ascent;
    // Vertex colours are linear because the sRGB framebuffer encodes them when they are written;
    // the clear colour in BareParagraph is converted for the same reason.
    const float r = SrgbToLinear(kInk.r), g = SrgbToLinear(kInk.g), b = SrgbToLinear(kInk.b);
    for (std::size_t i = 0; i < lines.texts.size(); ++i) {
        const auto line = shape_line(lines.texts[i], {size, text_weight::regular});
        float pen = 20.0f;
        // The baseline is put on a whole pixel so that glyph rows meet pixel rows: a top of 20
        // with an ascent of 12.4 gives 32.
        const float baseline = std::round(lines.tops[i] + ascent);
        for (const shaped_glyph& glyph : line->glyphs) {
            const atlas_glyph* placed =
                drawing.text_glyphs.find_or_add(Platform(), drawing.batch, engine, glyph.face, glyph.glyph, size);
            // Counted before the test for a bitmap, so a space adds to the glyph count though it
            // yields no quad.
            ++quads.glyphs;
            if (placed != nullptr && placed->texture != 0) {
                quads.texture = placed->texture;
                // Only the drawn position is rounded; the pen keeps its fraction, so errors don't
                // add up along the line. With advances of 7.3 from 20, the next glyphs land on 27
                // and 35, from 27.3 and 34.6.
                const float x0 = std::round(pen + glyph.offset_x) + placed->left;
                const float y0 = baseline - placed->top;
                const float x1 = x0 + placed->width, y1 = y0 + placed->height;
                const bare_vertex c[4] = {{x0, y0, placed->s0, placed->t0, r, g, b, 1},
                                          {x1, y0, placed->s1, placed->t0, r, g, b, 1},
                                          {x1, y1, placed->s1, placed->t1, r, g, b, 1},
                                          {x0, y1, placed->s0, placed->t1, r, g, b, 1}};
                // Two triangles share the diagonal from corner 0 to corner 2, so each glyph costs
                // six vertices.
                for (const int k : {0, 1, 2, 0, 2, 3}) quads.vertices.push_back(c[k]);
            }
            // Moves on for glyphs without a quad too; otherwise the word after a space would close
            // up against the one before.
            pen += glyph.advance;
        }
    }
    return quads;
}

// Draws the prepared quads with the canvas window's context current, which the caller sees to. It
// sets the projection, blending and texture state itself on every frame, since a canvas frame
// comes in between.
void BareParagraph(const bare_quads& quads, GLXDrawable drawable) {
    // Static so that its capacity survives between frames: after the first one, the copy is timed
    // but no allocation is.
    static std::vector<bare_vertex> vertices;
    vertices.assign(quads.vertices.begin(), quads.vertices.end());  // built each frame, as the canvas does
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped to make y grow downwards from the top-left corner, matching the
    // positions QuadsOf computes.
    glOrtho(0.0, kWidth, kHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(SrgbToLinear(12), SrgbToLinear(14), SrgbToLinear(18), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, quads.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The three pointers start at different fields of the first vertex and share one stride. They
    // refer to client memory, so the vector must not change before glDrawArrays has read it.
    glVertexPointer(2, GL_FLOAT, sizeof(bare_vertex), &vertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(bare_vertex), &vertices[0].u);
    glColorPointer(4, GL_FLOAT, sizeof(bare_vertex), &vertices[0].r);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glXSwapBuffers(glXGetCurrentDisplay(), drawable);
}

template <typename Frame>
double TimeFrame(Frame frame) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    // OpenGL may queue work and return early; waiting here charges the frame for its own drawing
    // and keeps it from spilling into the next measurement.
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, leaving the caller's samples in order. An even count takes the upper of the
// two middle values: of 40 samples, the 21st smallest.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// On false the state already carries the error, and the benchmark must return without entering its
// loop. The display is looked for before any window is opened.
bool OpenBenchmarkWindow(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X server in DISPLAY");
        return false;
    }
    OpenWindow("shaped text", 0);
    if (CurrentWindow() == nullptr || !CurrentWindow()->srgb_framebuffer || !TextShaping().available()) {
        state.SkipWithError("no canvas window on an sRGB framebuffer, or no fonts");
        return false;
    }
    return true;
}

void BM_ParagraphInAtlas(benchmark::State& state) {
    if (!OpenBenchmarkWindow(state)) return;
    const placed_lines lines = Wrapped(Paragraph(), kSize);
    const auto drawable = static_cast<GLXDrawable>(CurrentWindow()->surface);
    const auto canvas = [&lines] { CanvasParagraph(lines, kSize); };
    canvas();  // fills the atlas
    // Must follow the first canvas frame, so that the lookups find glyphs already placed.
    const bare_quads quads = QuadsOf(lines, kSize);
    const auto bare = [&quads, drawable] {
        RequireOpenWindow("benchmark");  // the canvas window's context
        BareParagraph(quads, drawable);
    };
    // Untimed rounds let both ways of drawing settle before samples are taken.
    for (int i = 0; i < 3; ++i) {
        canvas();
        bare();
    }
    std::vector<double> canvas_ms, bare_ms;
    for (auto _ : state) {
        canvas_ms.push_back(TimeFrame(canvas));
        bare_ms.push_back(TimeFrame(bare));
        // The reported time is that of the pair, in seconds: 3 ms and 1 ms give 0.004. The
        // separate costs appear only in the counters.
        state.SetIterationTime((canvas_ms.back() + bare_ms.back()) / 1000.0);
    }
    state.counters["glyphs"] = static_cast<double>(quads.glyphs);
    state.counters["lines"] = static_cast<double>(lines.texts.size());
    state.counters["canvas_ms"] = Median(canvas_ms);
    state.counters["bare_gl_ms"] = Median(bare_ms);
    // Above 1 the canvas is the slower one; 1.5 means half as much time again as bare OpenGL.
    state.counters["canvas_over_bare"] = Median(canvas_ms) / Median(bare_ms);
    CloseAllWindows();
}

void BM_FirstDrawOfANewSize(benchmark::State& state) {
    if (!OpenBenchmarkWindow(state)) return;
    const std::string text = Paragraph();
    CanvasParagraph(Wrapped(text, kSize), kSize);  // fonts and faces opened once
    float size = 14.0f;
    std::vector<double> first_ms;
    for (auto _ : state) {
        // The first timed size is 14.5 and the twentieth 24.0. None equals the 13 of the warm-up,
        // so no earlier frame has put these glyphs in the atlas.
        size += 0.5f;  // never drawn before
        // Wrapping happens inside the timed call because laying out the text is part of what a new
        // size costs.
        first_ms.push_back(TimeFrame([&text, size] { CanvasParagraph(Wrapped(text, size), size); }));
        state.SetIterationTime(first_ms.back() / 1000.0);
    }
    state.counters["first_draw_ms"] = Median(first_ms);
    CloseAllWindows();
}

void BM_NotesAtlasMemory(benchmark::State& state) {
    if (!OpenBenchmarkWindow(state)) return;
    const std::string page =
        "Notes\nShopping: bread, milk, coffee (2 kg) & apples.\nMeeting at 10:30 with Åsa, José and Zoë.\n"
        "Arabic: \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85\n"
        "Hindi: \xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 "
        "\xE0\xA4\xA6\xE0\xA5\x81\xE0\xA4\xA8\xE0\xA4\xBF\xE0\xA4\xAF\xE0\xA4\xBE\n" + Paragraph();
    std::size_t pages = 0, glyphs = 0, bytes = 0;
    for (auto _ : state) {
        BeginFrame(250, 250, 248);
        FillText("My notes", 20.0f, 10.0f, {22.0f, text_weight::bold}, {20, 20, 30, 255});
        const text_layout layout = LayoutText(page, {16.0f}, 760.0f);
        // Stops at 30 lines, about what a page shows; text further down would put glyphs in the
        // atlas that the editor's window never needed.
        for (std::size_t i = 0; i < layout.lines.size() && i < 30; ++i) {
            const text_line& line = layout.lines[i];
            FillText(page.substr(line.begin, line.end - line.begin), 20.0f,
                     50.0f + static_cast<float>(i) * layout.metrics.line_height, {16.0f}, {20, 20, 30, 255});
        }
        const glyph_atlas& atlas = DrawingOf(RequireOpenWindow("benchmark")).text_glyphs;
        pages = atlas.pages();
        glyphs = atlas.glyphs();
        bytes = atlas.texture_bytes();
        EndFrame();
    }
    state.counters["atlas_pages"] = static_cast<double>(pages);
    state.counters["atlas_glyphs"] = static_cast<double>(glyphs);
    state.counters["atlas_bytes"] = static_cast<double>(bytes);
    CloseAllWindows();
}

// The iteration count is fixed, so the medians rest on 40 pairs of frames however long each takes.
// Manual time makes the library use the value passed to SetIterationTime instead of its own clock.
BENCHMARK(BM_ParagraphInAtlas)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDrawOfANewSize)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotesAtlasMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nevrane

BENCHMARK_MAIN();
