// What the frame and the shapes put into the framebuffer, read back exactly. One suite, built
// into the tests of every backend and run there on a real window and context of that system.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"
#ifdef _WIN32
#include "canvas/platform/win32/tests/win32_test_support.h"
#else
#include "canvas/platform/x11/tests/x11_test_support.h"
#endif

#include <array>
#include <cmath>

namespace nevrane {
namespace {

#ifdef _WIN32
using native_canvas_test = Win32CanvasTest;
#else
using native_canvas_test = X11CanvasTest;
#endif

using Rgb = std::array<int, 3>;

class CanvasDrawingTest : public native_canvas_test {
protected:
    void SetUp() override {
        native_canvas_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        OpenWindow("drawing", 0);
        BeginFrame(0, 0, 0);
    }

    // Through the canvas's own read-back, which draws whatever waits in the batch first.
    Rgb BackPixel(int x, int y) {
        const frame_pixels frame = ReadFramePixels();
        const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
    }
};

TEST_F(CanvasDrawingTest, ClearAndOpaqueColoursReadBackAsTheSrgbBytesGiven) {
    for (const Rgb clear : {Rgb{10, 11, 13}, Rgb{17, 27, 34}}) {
        BeginFrame(clear[0], clear[1], clear[2]);
        EXPECT_EQ(BackPixel(500, 350), clear);
    }
    for (const int level : {1, 37, 128, 200, 254}) {
        DrawRectRgba(0, 0, 4, 4, level, 255 - level, level / 2);
        EXPECT_EQ(BackPixel(1, 1), (Rgb{level, 255 - level, level / 2})) << level;
    }
}

TEST_F(CanvasDrawingTest, HorizontalLineCoversItsThicknessAndNotItsEnds) {
    DrawLineRgba(10, 20, 110, 20, 4, 255, 255, 255, 255);
    for (int y = 16; y <= 23; ++y) {
        const bool inside = y >= 18 && y <= 21;
        EXPECT_EQ(BackPixel(60, y)[0], inside ? 255 : 0) << "row " << y;
    }
    EXPECT_EQ(BackPixel(10, 20)[0], 255);
    EXPECT_EQ(BackPixel(109, 20)[0], 255);
    EXPECT_EQ(BackPixel(9, 20)[0], 0);
    EXPECT_EQ(BackPixel(110, 20)[0], 0);
}

TEST_F(CanvasDrawingTest, ThinLineAndZeroLengthLineAreDrawn) {
    DrawLineRgba(10, 40, 60, 40, 0, 255, 0, 0, 255);  // thickness 0 draws as 1
    DrawLineRgba(200, 200, 200, 200, 4, 0, 255, 0, 255);
    // A band from y 39.5 to 40.5: exactly one row of pixel centres lies on it.
    int red_rows = 0;
    for (int y = 36; y <= 44; ++y) red_rows += BackPixel(30, y) == Rgb{255, 0, 0} ? 1 : 0;
    EXPECT_EQ(red_rows, 1);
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
    DrawRectRgba(300, 100, -5, 30, 255, 0, 0);  // nothing visible
    EXPECT_EQ(BackPixel(299, 110), (Rgb{0, 0, 0}));
    EXPECT_EQ(BackPixel(300, 110), (Rgb{0, 0, 0}));
    DrawRectRgba(400, 100, 10, -20, 0, 255, 0);  // draws upwards
    EXPECT_EQ(BackPixel(405, 85), (Rgb{0, 255, 0}));
    EXPECT_EQ(BackPixel(405, 101), (Rgb{0, 0, 0}));
}

TEST_F(CanvasDrawingTest, RoundedRectangleIs44HighWithCornersOfRadius10) {
    DrawRoundedRectRgba(100, 200, 100, 255, 128, 0);
    EXPECT_EQ(BackPixel(150, 200), (Rgb{255, 128, 0}));
    EXPECT_EQ(BackPixel(150, 243), (Rgb{255, 128, 0}));
    EXPECT_EQ(BackPixel(150, 244), (Rgb{0, 0, 0}));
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
    EXPECT_EQ(BackPixel(500, 350), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace nevrane
