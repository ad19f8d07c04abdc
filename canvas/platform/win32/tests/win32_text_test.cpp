// GDI text on a real WGL context, read back from the back buffer. (Frames and shapes are the
// shared drawing suite, canvas/tests/drawing_suite.cpp.)
#include "nevrane/canvas/canvas.h"
#include "canvas/platform/win32/gdi_text_face.h"
#include "canvas/platform/win32/tests/win32_test_support.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nevrane {
namespace {

// Columns and rows of the lit pixels in a box: (left, top, right, bottom), or all -1.
struct ink_box {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool operator==(const ink_box&) const = default;
};

// Takes the box from the top left, while glReadPixels wants its lowest row: with y0 70, height 80
// and a client height of 700, reading starts at row 550.
ink_box InkBox(int x0, int y0, int width, int height, int client_height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, client_height - y0 - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ink_box box;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // Read bottom-up: row 0 is the lowest.
            const unsigned char* p = &pixels[(static_cast<std::size_t>(row) * width + column) * 4];
            // Red alone is enough because the tests draw white on black; values below 128, such as
            // faint smoothed edges, do not count as ink.
            if (p[0] < 128) continue;
            const int x = x0 + column;
            // Turns the row back to top-left coordinates: in that same box, row 0 is y 149 and row
            // 79 is y 70.
            const int y = y0 + height - 1 - row;
            // The minimums must treat -1 as unset, or they would stay there; the maximums grow
            // from -1 without a check.
            box.left = box.left < 0 ? x : std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = box.top < 0 ? y : std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

class Win32TextTest : public Win32CanvasTest {
protected:
    void SetUp() override {
        Win32CanvasTest::SetUp();
        OpenTestWindow("text");
        BeginFrame(0, 0, 0);
    }

    ink_box Drawn(const std::string& text, int size) {
        // Clears to black first, so the box holds only this text and not an earlier call's.
        BeginFrame(0, 0, 0);
        DrawTextStyled(text, 100, 100, size, 255, 255, 255);
        // The box begins 10 pixels left of the text's origin and 30 above it, so ink slightly
        // outside is still found. The last argument is the client height the flip relies on.
        return InkBox(90, 70, 400, 80, 700);
    }
};

TEST_F(Win32TextTest, EveryFaceBuildsItsGlyphLists) {
    canvas_window* window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    for (std::size_t i = 0; i < window->faces.size(); ++i) {
        ASSERT_NE(window->faces[i], nullptr);
        // Faces and kTextFaceStyles share their index, so a failure names the style that did not
        // build.
        EXPECT_TRUE(window->faces[i]->usable())
            << kTextFaceStyles[i].pixel_height << " px " << kTextFaceStyles[i].weight;
    }
}

TEST_F(Win32TextTest, CapitalsSitOnTheBaselineOfTheirSizeClass) {
    struct size_case {
        int size;
        int baseline;  // from the text's top edge
    };
    for (const size_case c : {size_case{100, 12}, size_case{250, 16}, size_case{330, 23}}) {
        const ink_box box = Drawn("HEH", c.size);
        // Without ink all edges are -1, and the comparisons below would mean nothing.
        ASSERT_GE(box.left, 0) << c.size;
        // For size 100 the baseline is 12 below the top edge, so the last lit row is 100 + 12 - 1
        // = 111.
        EXPECT_EQ(box.bottom, 100 + c.baseline - 1) << c.size << ": the last lit row is just above the baseline";
        EXPECT_GE(box.top, 100 - 2) << c.size << ": glyph tops lie at about the text's top edge";
        EXPECT_NEAR(box.left, 100, 3) << c.size;
    }
}

TEST_F(Win32TextTest, LargerSizeClassesDrawLargerGlyphs) {
    const ink_box small = Drawn("HEH", 100);
    const ink_box medium = Drawn("HEH", 250);
    const ink_box large = Drawn("HEH", 330);
    EXPECT_LT(small.bottom - small.top, medium.bottom - medium.top);
    EXPECT_LT(medium.bottom - medium.top, large.bottom - large.top);
}

TEST_F(Win32TextTest, SpacesAdvanceThePen) {
    const ink_box joined = Drawn("HH", 250);
    const ink_box spaced = Drawn("H H", 250);
    const ink_box two_spaces = Drawn("H  H", 250);
    EXPECT_GT(spaced.right - spaced.left, joined.right - joined.left + 2);
    EXPECT_GT(two_spaces.right, spaced.right);
}

TEST_F(Win32TextTest, NonAsciiSequencesDrawAsOneQuestionMarkEach) {
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape before it.
    const ink_box accented = Drawn(
        "a\xC3\xA9"
        "b",
        250);
    const ink_box question = Drawn("a?b", 250);
    EXPECT_EQ(accented, question);
    EXPECT_NE(Drawn("a\tb", 250), Drawn("a b", 250)) << "a tab is not white space";
}

// With no lit pixel the box keeps its starting values, which equal a fresh ink_box.
TEST_F(Win32TextTest, EmptyTextDrawsNothing) { EXPECT_EQ(Drawn("", 250), ink_box{}); }

TEST(GdiTextFace, GlyphListsNeedAFontAndADeviceContext) {
    EXPECT_EQ(BuildGlyphLists(nullptr, nullptr), 0u);
    HFONT font = CreateFace(20, 700);
    ASSERT_NE(font, nullptr);
    // A real font does not make up for the missing device context: the result is still 0, meaning
    // no lists.
    EXPECT_EQ(BuildGlyphLists(nullptr, font), 0u);
    DeleteObject(font);
}

}  // namespace
}  // namespace nevrane
