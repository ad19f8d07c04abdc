/*
 * Draws text through the FreeType face into a GLX window and judges it by the pixels read back:
 * where ink starts and ends, how much there is, and whether two strips match. The fixture shares
 * one window across its tests, and makes it current and black before each, so the red channel of
 * white text reads as coverage. Comparisons draw both versions into one frame with baselines 100
 * rows apart. The final test needs no window and checks which font files are picked.
 */
#include "canvas/platform/freetype/freetype_text_face.h"
#include "canvas/text/tests/glx_test_window.h"
#include "canvas/text/text_runs.h"

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace nevrane {
namespace {

constexpr int window_width = 640;
constexpr int window_height = 240;

// Where ink landed in one region of the read-back window (white text on black).
struct ink {
    // Inclusive rows, both -1 when nothing reached the threshold. coverage also counts pixels
    // below it, so it can be positive while any() is false.
    int top = -1;
    int bottom = -1;
    long coverage = 0;
    bool any() const { return top >= 0; }
};

class FreetypeTextFace : public ::testing::Test {
protected:
    // The context outlives each test, so OpenGL state such as blending carries over into the next
    // one.
    static void SetUpTestSuite() { window = new glx_test_window(window_width, window_height); }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }

    void SetUp() override {
        // If the window could not be opened, each test stops here before any OpenGL call.
        ASSERT_TRUE(window->failure().empty()) << window->failure();
        window->make_current();
        window->clear(0, 0, 0);
    }

    static void draw(text_face& face, int x, int baseline, const std::string& text) {
        glColor4ub(255, 255, 255, 255);
        draw_text_runs(face, static_cast<float>(x), static_cast<float>(baseline), text);
    }

    // Rows with red at or above the threshold inside [x0, x1) x [y0, y1).
    static ink ink_in(const std::vector<unsigned char>& pixels, int x0, int y0, int x1, int y1, int threshold = 128) {
        ink found;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Four bytes a pixel, top row first: x 320, y 170 starts at (170 * 640 + 320) * 4
                // = 436480.
                const int red = pixels[(static_cast<std::size_t>(y) * window_width + x) * 4];
                found.coverage += red;
                if (red < threshold) continue;
                if (found.top < 0) found.top = y;
                found.bottom = y;
            }
        }
        return found;
    }

    static glx_test_window* window;
};

glx_test_window* FreetypeTextFace::window = nullptr;

struct size_case {
    int size;         // the DrawTextStyled size argument
    int face_pixels;  // the face it draws with
};
// Only the baseline offset is looked up from the size argument; the face heights are written out
// here and have to agree with the size classes.
constexpr size_case sizes[] = {{100, 15}, {300, 20}, {330, 28}};

TEST_F(FreetypeTextFace, GlyphsHangFromTheTopEdgeAndSitOnTheBaseline) {
    const int y = 40;
    for (const size_case& c : sizes) {
        for (const int weight : {400, 700}) {
            SCOPED_TRACE(testing::Message() << c.face_pixels << " px, weight " << weight);
            window->clear(0, 0, 0);
            auto face = create_freetype_text_face(c.face_pixels, weight);
            ASSERT_TRUE(face->usable());
            const int baseline = y + text_size_class_for(c.size).baseline_offset;
            // Three strings in three columns, split at x 180 and 440, so that each can be measured
            // alone.
            draw(*face, 20, baseline, "H");
            draw(*face, 200, baseline, "Hdlfkb|([Tj");
            draw(*face, 450, baseline, "gpqy");
            const auto pixels = window->read_pixels();

            const ink capital = ink_in(pixels, 0, 0, 180, window_height);
            ASSERT_TRUE(capital.any());
            // The baseline is the edge below the last row of the letter: with the baseline at 52,
            // the lowest inked row is 51.
            EXPECT_EQ(capital.bottom, baseline - 1) << "the H stands on the baseline";
            EXPECT_GE(capital.top, y);
            // Keeps capitals from coming out too small: at 15 pixels the H may start at most 5
            // rows below y.
            EXPECT_LE(capital.top, y + c.face_pixels / 3);

            // The lower threshold of 64 also counts rows where thin strokes are only partly
            // covered.
            const ink tallest = ink_in(pixels, 180, 0, 440, window_height, 64);
            EXPECT_GE(tallest.top, y - 1) << "ascenders stay inside the text's top edge";
            EXPECT_LE(tallest.top, y + 3) << "ascenders reach the text's top edge";

            const ink descenders = ink_in(pixels, 440, 0, window_width, window_height, 64);
            EXPECT_GT(descenders.bottom, baseline);
            // The text may fill its pixel height, plus two rows for descenders.
            EXPECT_LE(descenders.bottom, y + c.face_pixels + 2);
        }
    }
}

TEST_F(FreetypeTextFace, BoldIsHeavierThanRegular) {
    for (const size_case& c : sizes) {
        SCOPED_TRACE(c.face_pixels);
        auto regular = create_freetype_text_face(c.face_pixels, 400);
        auto bold = create_freetype_text_face(c.face_pixels, 700);
        draw(*regular, 10, 40, "Hamburgefonstiv 0123");
        draw(*bold, 10, 140, "Hamburgefonstiv 0123");
        const auto pixels = window->read_pixels();
        // Row 100 separates the two lines, whose baselines are at 40 and 140.
        const ink light = ink_in(pixels, 0, 0, window_width, 100);
        const ink heavy = ink_in(pixels, 0, 100, window_width, window_height);
        ASSERT_GT(light.coverage, 0);
        // Asks for more than 15 percent extra ink: 10000 for regular requires over 11500 for bold.
        // Regular outlines returned unthickened for weight 700 would fail.
        EXPECT_GT(heavy.coverage, light.coverage * 115 / 100);
        // SetUp clears only once per test, so ink from this size would otherwise add to the next.
        window->clear(0, 0, 0);
    }
}

// Two strips of the window hold the same pixels.
bool same_strips(const std::vector<unsigned char>& pixels, int first_top, int second_top, int rows) {
    // Compares all four channels across the full window width. Both strips must lie inside the
    // window: 100 rows from row 100 end at 200 of 240.
    const std::size_t row_bytes = static_cast<std::size_t>(window_width) * 4;
    for (int row = 0; row < rows; ++row) {
        for (std::size_t i = 0; i < row_bytes; ++i) {
            if (pixels[(first_top + row) * row_bytes + i] != pixels[(second_top + row) * row_bytes + i]) return false;
        }
    }
    return true;
}

TEST_F(FreetypeTextFace, NonAsciiSequenceDrawsAQuestionMark) {
    auto face = create_freetype_text_face(20, 400);
    // The two escaped bytes are one UTF-8 character and must give one question mark. draw_run
    // replaces byte by byte, so the sequence has to be collapsed before it; two marks would shift
    // " ok" and the strips would differ.
    draw(*face, 10, 40, "caf\xC3\xA9 ok");
    draw(*face, 10, 140, "caf? ok");
    const auto pixels = window->read_pixels();
    EXPECT_TRUE(same_strips(pixels, 0, 100, 100));
    // Rules out a match between two blank strips.
    EXPECT_TRUE(ink_in(pixels, 0, 0, window_width, 100).any());
}

TEST_F(FreetypeTextFace, RunsContinueWhereThePreviousRunEnded) {
    auto face = create_freetype_text_face(15, 400);
    // The pen is set once, so the second run lands correctly only if the first stored where it
    // ended.
    face->set_pen(10, 40);
    glColor4ub(255, 255, 255, 255);
    face->draw_run(reinterpret_cast<const unsigned char*>("Hello,"), 6);
    face->draw_run(reinterpret_cast<const unsigned char*>(" World"), 6);
    draw(*face, 10, 140, "Hello, World");
    const auto pixels = window->read_pixels();
    EXPECT_TRUE(same_strips(pixels, 0, 100, 100));
    EXPECT_TRUE(ink_in(pixels, 0, 0, window_width, 100).any());
}

TEST_F(FreetypeTextFace, DrawsInTheCurrentColour) {
    auto face = create_freetype_text_face(28, 700);
    glColor4ub(255, 0, 0, 255);
    draw_text_runs(*face, 10, 60, "HIM");
    const auto pixels = window->read_pixels();
    int strongest = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // On black, pure red text leaves green and blue at 0 even on half-covered edges.
        ASSERT_EQ(pixels[i + 1], 0);
        ASSERT_EQ(pixels[i + 2], 0);
        strongest = std::max<int>(strongest, pixels[i]);
    }
    EXPECT_EQ(strongest, 255) << "full coverage inside the stems";
}

TEST_F(FreetypeTextFace, KeepsTheSeparateAlphaFactorsOfATranslucentWindowsFrame) {
    // A translucent window's frame blends alpha with its own factors, for premultiplied output.
    auto face = create_freetype_text_face(15, 400);
    glEnable(GL_BLEND);
    // The alpha factors differ from the colour ones on purpose: a glBlendFunc call inside the face
    // would set both pairs alike, and the source alpha would read GL_SRC_ALPHA.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draw(*face, 10, 40, "alpha");
    GLint source_alpha = 0, target_alpha = 0, source = 0;
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &source_alpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &target_alpha);
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source_alpha, GL_ONE);
    EXPECT_EQ(target_alpha, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    // Gives alpha the same factors as colour again, since later tests run in this context.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(FreetypeTextFace, LeavesTheCanvasStateAsItFoundIt) {
    auto face = create_freetype_text_face(15, 400);
    GLuint other_texture = 0;
    glGenTextures(1, &other_texture);
    // With a texture of its own bound, the test notices a face that merely resets the binding to
    // 0.
    glBindTexture(GL_TEXTURE_2D, other_texture);
    // Both blending states are tried with different factors, because a face that forced one fixed
    // state would still pass with that one.
    for (const bool blending : {true, false}) {
        SCOPED_TRACE(blending);
        if (blending) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ZERO);
        }
        draw(*face, 10, 40, "state");
        GLint source = 0, target = 0, bound = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &target);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(glIsEnabled(GL_BLEND), blending ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(source, blending ? GL_SRC_ALPHA : GL_ONE);
        EXPECT_EQ(target, blending ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
        EXPECT_EQ(static_cast<GLuint>(bound), other_texture);
    }
    glDeleteTextures(1, &other_texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // An untextured shape right after text keeps its exact colour.
    glColor4ub(10, 200, 30, 255);
    glBegin(GL_QUADS);
    glVertex2f(300, 150);
    glVertex2f(340, 150);
    glVertex2f(340, 190);
    glVertex2f(300, 190);
    glEnd();
    const auto pixels = window->read_pixels();
    // The centre of the square. Its alpha of 255 makes blending leave the colour exact, so a
    // difference would come from texturing left on.
    const std::size_t at = (170u * window_width + 320u) * 4;
    EXPECT_EQ(pixels[at], 10);
    EXPECT_EQ(pixels[at + 1], 200);
    EXPECT_EQ(pixels[at + 2], 30);
}

TEST_F(FreetypeTextFace, ImpossibleFacesAreUnusableAndDrawNothing) {
    // 0 and -3 fall below the range build accepts, and 100000 lies above its limit of 256.
    for (const int pixels : {0, -3, 100000}) {
        auto face = create_freetype_text_face(pixels, 400);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->usable()) << pixels;
        draw(*face, 10, 40, "nothing");
    }
    // Only the build runs without a context. It is made current again before the pixels are read
    // and before the face is destroyed.
    window->release_current();
    auto without_context = create_freetype_text_face(15, 400);
    window->make_current();
    EXPECT_FALSE(without_context->usable());
    // With a threshold of 1, a single faint pixel is enough to fail.
    EXPECT_FALSE(ink_in(window->read_pixels(), 0, 0, window_width, window_height, 1).any());
}

TEST(FreetypeTextFaceFont, SegoeUiResolvesToOpenSansWhenInstalled) {
    const std::string regular = freetype_text_face_file(15, 400);
    const std::string bold = freetype_text_face_file(15, 700);
    // Printed and recorded ahead of the assertions, so a failing run still shows what was picked.
    std::cout << "fontconfig picked " << regular << " and " << bold << "\n";
    RecordProperty("regular_font", regular);
    RecordProperty("bold_font", bold);
    ASSERT_FALSE(regular.empty());
    ASSERT_FALSE(bold.empty());
    const std::filesystem::path open_sans = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf";
    // Comes after the checks for empty names: some font must be found on every machine, while the
    // exact files are compared only where Open Sans is present.
    if (!std::filesystem::exists(open_sans)) GTEST_SKIP() << "Open Sans is not installed";
    EXPECT_EQ(std::filesystem::path(regular).filename(), "OpenSans-Regular.ttf");
    EXPECT_EQ(std::filesystem::path(bold).filename(), "OpenSans-Bold.ttf");
}

}  // namespace
}  // namespace nevrane
