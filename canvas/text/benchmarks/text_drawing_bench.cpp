// Building the ten window faces, and drawing a frame's worth of text (30 runs of 20 characters)
// from the glyph atlas against the same glyphs drawn as 1-bit glBitmap display lists.
#include "canvas/platform/freetype/freetype_text_face.h"
#include "canvas/text/tests/glx_test_window.h"
#include "canvas/text/text_runs.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nevrane {
namespace {

// Set by main for as long as the benchmarks run; the frame helpers use it without a check.
glx_test_window* window = nullptr;

// Five heights, each built at weights 400 and 700, make the ten faces.
constexpr int face_heights[] = {12, 13, 15, 20, 28};
constexpr int frame_runs = 30;
constexpr int run_length = 20;
constexpr int drawn_height = 20;

void build_ten_faces(std::vector<std::unique_ptr<text_face>>& faces) {
    faces.clear();
    for (const int height : face_heights) {
        faces.push_back(create_freetype_text_face(height, 400));
        faces.push_back(create_freetype_text_face(height, 700));
    }
    // Waits for OpenGL work the faces may have queued, so that it counts towards building them.
    glFinish();
}

// Registered first, so it pays for setting up fontconfig and FreeType as a window's first
// opening does.
void BM_BuildTenFacesFirstInProcess(benchmark::State& state) {
    std::vector<std::unique_ptr<text_face>> faces;
    for (auto _ : state) build_ten_faces(faces);
}
// A single iteration, because a second would find the libraries set up and pull the average down.
// The order of the BENCHMARK lines matters: one that builds a face earlier would take over the
// setup cost.
BENCHMARK(BM_BuildTenFacesFirstInProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BuildTenFaces(benchmark::State& state) {
    std::vector<std::unique_ptr<text_face>> faces;
    for (auto _ : state) {
        build_ten_faces(faces);
        // Destroying the faces is kept out of the time; the clear at the start of the next build
        // then finds an empty vector.
        state.PauseTiming();
        faces.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildTenFaces)->Unit(benchmark::kMillisecond);

// Each run is a 20-character window on the pool, starting 7 characters after the previous one and
// wrapping at its end, so runs differ but repeat exactly between benchmarks. The pool must stay
// within codes 32 to 127, the range bitmap_lists covers.
std::vector<std::string> frame_texts() {
    std::vector<std::string> texts;
    const std::string pool = "Loss 0.0123 | step 4096 | w1 -0.731 h2 0.18 [pause] (R) reset; sample #3 ~ OK!";
    for (int i = 0; i < frame_runs; ++i) {
        std::string text;
        for (int j = 0; j < run_length; ++j) text.push_back(pool[(i * 7 + j) % pool.size()]);
        texts.push_back(text);
    }
    return texts;
}

// Lays the runs out in three columns and ten rows: run 4 goes to (340, 90), and the last row sits
// at 570, inside the 700-pixel window. The callback draws one run, so both benchmarks share
// everything else.
void draw_frame(const std::vector<std::string>& texts, const std::function<void(int, int, const std::string&)>& draw) {
    window->clear(0.1f, 0.1f, 0.12f);
    glColor4ub(230, 230, 240, 255);
    for (int i = 0; i < frame_runs; ++i) draw(20 + (i % 3) * 320, 30 + (i / 3) * 60, texts[i]);
    glFinish();
}

// Bright pixels of the last frame: both ways of drawing must have drawn comparable text.
double ink_pixels() {
    const auto pixels = window->read_pixels();
    double count = 0;
    // Steps over four bytes a pixel and looks at red alone. The background is about 26 and full
    // ink 230, so 128 parts them; faint edges of smoothed glyphs are left out.
    for (std::size_t i = 0; i < pixels.size(); i += 4) count += pixels[i] > 128 ? 1 : 0;
    return count;
}

// The cost of an empty frame, to be subtracted from the two text benchmarks when comparing them.
void BM_FrameClearOnly(benchmark::State& state) {
    for (auto _ : state) {
        window->clear(0.1f, 0.1f, 0.12f);
        glFinish();
    }
}
BENCHMARK(BM_FrameClearOnly)->Unit(benchmark::kMillisecond);

void BM_FrameTextFromAtlas(benchmark::State& state) {
    auto face = create_freetype_text_face(drawn_height, 400);
    if (!face->usable()) {
        state.SkipWithError("no usable face");
        return;
    }
    const auto texts = frame_texts();
    for (auto _ : state) {
        draw_frame(texts, [&](int x, int y, const std::string& text) {
            draw_text_runs(*face, static_cast<float>(x), static_cast<float>(y), text);
        });
    }
    // Items are characters, 600 a frame, which makes the reported rate one of characters per
    // second.
    state.SetItemsProcessed(state.iterations() * frame_runs * run_length);
    state.counters["ink_pixels"] = ink_pixels();
}
BENCHMARK(BM_FrameTextFromAtlas)->Unit(benchmark::kMillisecond);

// The comparison: the same font file and pixel size, rendered 1-bit into one display list per
// character, drawn with a raster position and one glCallLists per run.
class bitmap_lists {
public:
    // Needs a current OpenGL context. On failure base_ stays 0, which usable() reports and the
    // destructor respects.
    explicit bitmap_lists(int pixel_height) {
        const std::string file = freetype_text_face_file(pixel_height, 400);
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        if (file.empty() || FT_Init_FreeType(&library) != 0) return;
        if (FT_New_Face(library, file.c_str(), 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, pixel_height) == 0) {
            base_ = glGenLists(96);
            GLint alignment = 4;
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            // The rows copied below are packed to whole bytes without padding. glBitmap reads them
            // under this setting while the list is compiled, so the old value can be restored
            // after the loop.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            for (int code = 32; code < 128; ++code) {
                // The list is made even when the character fails to load; it then stays empty and
                // draws nothing, and later codes keep their places.
                glNewList(base_ + code - 32, GL_COMPILE);
                if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
                    const FT_GlyphSlot slot = face->glyph;
                    const FT_Bitmap& bitmap = slot->bitmap;
                    // One bit a pixel, rounded up to bytes: a width of 13 takes 2. FreeType's own
                    // pitch can be larger, so source and copy step by different amounts.
                    const int row_bytes = (static_cast<int>(bitmap.width) + 7) / 8;
                    std::vector<GLubyte> bottom_up(static_cast<std::size_t>(row_bytes) * bitmap.rows);
                    for (unsigned row = 0; row < bitmap.rows; ++row) {
                        const unsigned char* source = bitmap.buffer + static_cast<std::size_t>(row) * bitmap.pitch;
                        // FreeType's rows come top first here and glBitmap wants the bottom one
                        // first: of three rows, row 0 is copied to place 2.
                        std::copy_n(source, row_bytes, bottom_up.data() + (bitmap.rows - 1 - row) * row_bytes);
                    }
                    // The origin puts the baseline inside the bitmap: 12 rows with a top of 9
                    // leave 3 below it. The advance is in 64ths of a pixel, so 640 moves the
                    // raster position by 10, where the next character's list starts.
                    glBitmap(static_cast<GLsizei>(bitmap.width), static_cast<GLsizei>(bitmap.rows),
                             static_cast<GLfloat>(-slot->bitmap_left),
                             static_cast<GLfloat>(static_cast<int>(bitmap.rows) - slot->bitmap_top),
                             static_cast<GLfloat>(slot->advance.x / 64), 0, bottom_up.data());
                }
                glEndList();
            }
            glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        }
        // The lists hold their own copies of the bitmaps, so the font can go. The face belongs to
        // the library and is released before it.
        if (face != nullptr) FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    ~bitmap_lists() {
        if (base_ != 0) glDeleteLists(base_, 96);
    }
    // A copy would delete the same lists a second time.
    bitmap_lists(const bitmap_lists&) = delete;
    bitmap_lists& operator=(const bitmap_lists&) = delete;

    bool usable() const { return base_ != 0; }

    void draw(int x, int baseline, const std::string& text) const {
        glRasterPos2f(static_cast<float>(x), static_cast<float>(baseline));
        // Character codes serve directly as list offsets: 'A', code 65, calls base_ + 33, the list
        // compiled for it. Codes outside 32 to 127 would reach lists that aren't this object's.
        glListBase(base_ - 32);
        glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    }

private:
    GLuint base_ = 0;
};

void BM_FrameTextFromBitmapLists(benchmark::State& state) {
    const bitmap_lists lists(drawn_height);
    if (!lists.usable()) {
        state.SkipWithError("no font for the bitmap lists");
        return;
    }
    const auto texts = frame_texts();
    for (auto _ : state) {
        draw_frame(texts, [&](int x, int y, const std::string& text) { lists.draw(x, y, text); });
    }
    state.SetItemsProcessed(state.iterations() * frame_runs * run_length);
    state.counters["ink_pixels"] = ink_pixels();
}
BENCHMARK(BM_FrameTextFromBitmapLists)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nevrane

int main(int argc, char** argv) {
    // Comes before any benchmark, since they all draw in its context, and outlives them because it
    // is destroyed when main returns.
    nevrane::glx_test_window window(1000, 700);
    if (!window.failure().empty()) {
        std::fprintf(stderr, "text_drawing_bench: %s\n", window.failure().c_str());
        return 1;
    }
    nevrane::window = &window;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    nevrane::window = nullptr;
    return 0;
}
