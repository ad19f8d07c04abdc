// The colour path and the exact geometry each shape hands to OpenGL, on the platform double.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/draw/shapes.h"
#include "canvas/draw/srgb_colour.h"
#include "canvas/tests/fake_platform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nevrane {
namespace {

// Draws shapes, lines and text into a window on the fake platform and checks the colours, corner
// points and pen positions it recorded. Each draw appends to those lists, so tests either index by
// the order of their draws or clear the lists between steps. Clearing srgb_framebuffer on the
// window switches colours from decoded linear floats to plain bytes. Coordinates are pixels with y
// growing downwards, and the order of the corners is checked along with their positions.
class ShapesTest : public ::testing::Test {
protected:
    fake_platform_scope scope;
    fake_platform& platform = scope.platform();

    void SetUp() override { OpenWindow("t", 0); }
    canvas_window& Window() { return *CurrentWindow(); }

    static void ExpectCorners(const std::vector<canvas_point>& actual, const std::vector<canvas_point>& expected) {
        // Fatal, so that a short list ends the helper before the loop indexes past its end.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_FLOAT_EQ(actual[i].x, expected[i].x) << "corner " << i;
            EXPECT_FLOAT_EQ(actual[i].y, expected[i].y) << "corner " << i;
        }
    }
};

TEST(SrgbTable, DecodesTheSrgbCurve) {
    const auto& table = SrgbToLinearTable();
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_NEAR(table[1], 0.000303527, 1e-9);
    // 10/255 is about 0.0392, below the curve's switch at 0.04045; 11/255, about 0.0431, is
    // already on the power part.
    EXPECT_NEAR(table[10], 10.0 / 255.0 / 12.92, 1e-9);  // still on the linear segment
    EXPECT_NEAR(table[128], 0.2158605, 1e-7);
    EXPECT_EQ(table[255], 1.0f);
    // Strictly rising, so no two byte values collapse into the same linear value.
    for (int i = 1; i < 256; ++i) EXPECT_LT(table[static_cast<std::size_t>(i - 1)], table[static_cast<std::size_t>(i)]);
    EXPECT_EQ(SrgbToLinear(-4), 0.0f);
    EXPECT_EQ(SrgbToLinear(300), 1.0f);
}

TEST_F(ShapesTest, ColoursGoAsLinearFloatsWithSrgbAndAsClampedBytesWithout) {
    SetColorRgba(128, 128, 128, 255);
    SetColorRgba(1, 2, 3, 300);
    // Switches the path midway: recordings 0 and 1 are floats, 2 to 4 are bytes.
    Window().srgb_framebuffer = false;
    SetColorRgba(128, 128, 128, 255);
    SetColorRgba(-5, 300, 7, 400);
    SetColorRgba(1, 2, 3, -9);  // a negative alpha is taken as 0
    ASSERT_EQ(platform.colours.size(), 5u);
    EXPECT_EQ(platform.colour_forms[0], "floats");
    EXPECT_NEAR(platform.colours[0][0], 0.2159, 1e-4);
    EXPECT_EQ(platform.colours[0][3], 1.0f);
    EXPECT_EQ(platform.colours[1][3], 1.0f);
    EXPECT_EQ(platform.colour_forms[2], "bytes");
    EXPECT_EQ(platform.colours[2], (std::vector<float>{128, 128, 128, 255}));
    EXPECT_EQ(platform.colours[3], (std::vector<float>{0, 255, 7, 255}));
    EXPECT_EQ(platform.colours[4], (std::vector<float>{1, 2, 3, 0}));
}

TEST_F(ShapesTest, ClearColorChannelNormalisesOnlyValuesAboveOne) {
    EXPECT_EQ(ClearColorChannel(1), SrgbToLinear(1));
    EXPECT_EQ(ClearColorChannel(255), 1.0f);
    Window().srgb_framebuffer = false;
    // On this path 1 already means full intensity, while 2 is a byte step of about 0.008. With an
    // sRGB framebuffer, as above, 1 is decoded as a byte. Values outside the range clamp, so -7
    // gives 0 and 1000 gives 1.
    const std::vector<std::pair<int, float>> cases = {{1, 1.0f},  {0, 0.0f},          {-7, 0.0f},  {255, 1.0f},
                                                      {51, 0.2f}, {2, 2.0f / 255.0f}, {1000, 1.0f}};
    for (const auto& [value, expected] : cases) EXPECT_FLOAT_EQ(ClearColorChannel(value), expected) << value;
}

TEST_F(ShapesTest, LinesAreQuadsAlongTheSegmentWithSquareEnds) {
    DrawLineRgba(10, 20, 110, 20, 4, 1, 2, 3, 4);
    // Half the thickness, 2, is laid along the normal (0, 1). The corners are start plus normal,
    // end plus normal, end minus normal, start minus normal. The ends stay at x 10 and 110, so
    // nothing sticks out past the segment.
    ExpectCorners(platform.quads.at(0), {{10, 22}, {110, 22}, {110, 18}, {10, 18}});
    DrawLineRgba(0, 0, 3, 4, 10, 1, 2, 3, 4);  // length 5: normal (-4, 3) / 5 * 5
    ExpectCorners(platform.quads.at(1), {{-4, 3}, {-1, 7}, {7, 1}, {4, -3}});
}

TEST_F(ShapesTest, NonPositiveThicknessDrawsOnePixelWide) {
    for (const int thickness : {0, -3}) {
        platform.quads.clear();
        // A width of 1 puts half a pixel on either side of x = 10.
        DrawLineRgba(10, 20, 10, 60, thickness, 0, 0, 0, 255);
        ExpectCorners(platform.quads.at(0), {{9.5f, 20}, {9.5f, 60}, {10.5f, 60}, {10.5f, 20}});
    }
}

TEST_F(ShapesTest, ZeroLengthLineIsASquareAroundThePoint) {
    // No direction can be derived from a length of 0, so the square is built from the point
    // itself, 2 pixels each way.
    DrawLineRgba(50, 50, 50, 50, 4, 0, 0, 0, 255);
    ExpectCorners(platform.quads.at(0), {{48, 48}, {52, 48}, {52, 52}, {48, 52}});
}

TEST_F(ShapesTest, RectanglesClampTheWidthOnlyAndAreOpaque) {
    DrawRectRgba(5, 6, -5, 10, 1, 2, 3);
    // The width of -5 becomes 0, and the collapsed quad is still sent. The negative height below
    // passes through: 6 - 10 = -4.
    ExpectCorners(platform.quads.at(0), {{5, 6}, {5, 6}, {5, 16}, {5, 16}});
    DrawRectRgba(5, 6, 7, -10, 1, 2, 3);
    ExpectCorners(platform.quads.at(1), {{5, 6}, {12, 6}, {12, -4}, {5, -4}});
    EXPECT_EQ(platform.colours.at(0)[3], 1.0f);
}

TEST_F(ShapesTest, CornerTableRunsClockwiseFromTopRight) {
    // Sines of 0 to 90 degrees in steps of 11.25. Reading them backwards gives the cosines, so
    // each quarter starts where the one before it ended: corner 0 runs from (0, -1) to (1, 0), and
    // corner 1 goes on from there.
    const std::vector<float> magnitudes = {0,        0.19509f, 0.382683f, 0.55557f, 0.707107f,
                                           0.83147f, 0.92388f, 0.980785f, 1};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(kCornerTable[0][i].x, magnitudes[i]);
        EXPECT_FLOAT_EQ(kCornerTable[0][i].y, -magnitudes[8 - i]);
        EXPECT_FLOAT_EQ(kCornerTable[1][i].x, magnitudes[8 - i]);
        EXPECT_FLOAT_EQ(kCornerTable[1][i].y, magnitudes[i]);
        EXPECT_FLOAT_EQ(kCornerTable[2][i].x, -magnitudes[i]);
        EXPECT_FLOAT_EQ(kCornerTable[2][i].y, magnitudes[8 - i]);
        EXPECT_FLOAT_EQ(kCornerTable[3][i].x, -magnitudes[8 - i]);
        EXPECT_FLOAT_EQ(kCornerTable[3][i].y, -magnitudes[i]);
    }
}

TEST_F(ShapesTest, RoundedRectangleIsAClosedFanAroundItsCentre) {
    DrawRoundedRectRgba(100, 200, 100, 9, 8, 7);
    ASSERT_EQ(platform.fans.size(), 1u);
    const auto& fan = platform.fans[0];
    // The centre, four corners of nine points, and the first rim point again to close the fan.
    // Corner k, counted from 0, fills indices 1 + 9k to 9 + 9k.
    ASSERT_EQ(fan.size(), 38u);
    EXPECT_FLOAT_EQ(fan[0].x, 150);
    // The height is fixed at 44, so the centre lies 22 below the top.
    EXPECT_FLOAT_EQ(fan[0].y, 222);
    // Radius 10: top-right corner centre (190, 210), from (190, 200) round to (200, 210).
    EXPECT_FLOAT_EQ(fan[1].x, 190);
    EXPECT_FLOAT_EQ(fan[1].y, 200);
    EXPECT_FLOAT_EQ(fan[9].x, 200);
    EXPECT_FLOAT_EQ(fan[9].y, 210);
    // Bottom-right ends at (190, 244), bottom-left at (100, 234), top-left at (110, 200).
    EXPECT_FLOAT_EQ(fan[18].x, 190);
    EXPECT_FLOAT_EQ(fan[18].y, 244);
    EXPECT_FLOAT_EQ(fan[27].x, 100);
    EXPECT_FLOAT_EQ(fan[27].y, 234);
    EXPECT_FLOAT_EQ(fan[36].x, 110);
    EXPECT_FLOAT_EQ(fan[36].y, 200);
    EXPECT_FLOAT_EQ(fan[37].x, fan[1].x);
    EXPECT_FLOAT_EQ(fan[37].y, fan[1].y);
}

TEST_F(ShapesTest, RoundedRectangleRadiusFollowsTheWidth) {
    // Half the width, where the rectangle 100 wide had a radius of 10.
    DrawRoundedRectRgba(0, 0, 12, 0, 0, 0);  // radius 6
    EXPECT_FLOAT_EQ(platform.fans.at(0)[1].x, 6);
    EXPECT_FLOAT_EQ(platform.fans.at(0)[9].x, 12);
    EXPECT_FLOAT_EQ(platform.fans.at(0)[9].y, 6);
    DrawRoundedRectRgba(0, 0, 1, 0, 0, 0);  // radius 0.5: a plain bar
    ExpectCorners(platform.quads.at(0), {{0, 0}, {1, 0}, {1, 44}, {0, 44}});
    // Widths of 0 and below draw nothing, so the counts stay at the one fan and one quad from
    // before.
    DrawRoundedRectRgba(0, 0, 0, 0, 0, 0);
    DrawRoundedRectRgba(0, 0, -8, 0, 0, 0);
    EXPECT_EQ(platform.fans.size(), 1u);
    EXPECT_EQ(platform.quads.size(), 1u);
}

TEST_F(ShapesTest, TextUsesTheBoldFaceOfItsSizeClassAtItsBaseline) {
    // The size picks a class and is no scale: 330 gets the 28 pixel face, yet 331 gets the 20
    // pixel one. The baselines lie 12, 16 and 23 below the y of 100.
    const std::vector<std::tuple<int, std::string, int>> cases = {
        {100, "15/700", 112}, {249, "15/700", 112}, {250, "20/700", 116}, {331, "20/700", 116}, {330, "28/700", 123}};
    for (const auto& [size, face, baseline] : cases) {
        platform.face_log.events.clear();
        DrawTextStyled("ab", 10, 100, size, 1, 2, 3);
        // Fatal, as the two lines below index the first two events.
        ASSERT_GE(platform.face_log.events.size(), 2u) << size;
        EXPECT_EQ(platform.face_log.events[0], "pen " + face + " 10 " + std::to_string(baseline)) << size;
        EXPECT_EQ(platform.face_log.events[1], "run " + face + " ab") << size;
    }
    platform.colours.clear();
    platform.face_log.events.clear();
    // Empty text returns before even a colour is set.
    DrawTextStyled("", 10, 100, 100, 1, 2, 3);
    EXPECT_TRUE(platform.face_log.events.empty());
    EXPECT_TRUE(platform.colours.empty());
}

TEST_F(ShapesTest, TextFallsBackToTheRegularFaceAndUnusableFacesDrawNothing) {
    auto& faces = Window().faces;
    faces[5].reset();  // no bold 15 px face
    platform.face_log.events.clear();
    DrawTextStyled("a", 0, 0, 100, 0, 0, 0);
    ASSERT_FALSE(platform.face_log.events.empty());
    // The ten characters cover the face only and leave out the pen position.
    EXPECT_EQ(platform.face_log.events[0].substr(0, 10), "pen 15/400");
    // With the regular face gone as well, no face of this size is left to fall back to.
    faces[4].reset();
    platform.face_log.events.clear();
    platform.colours.clear();
    DrawTextStyled("a", 0, 0, 100, 0, 0, 0);
    EXPECT_TRUE(platform.face_log.events.empty());
    EXPECT_TRUE(platform.colours.empty());
}

}  // namespace
}  // namespace nevrane
