// Shaped text in the framebuffer, read back: where the ink lies at two sizes, that it blends in
// linear light like the shapes, and that bad input draws what the header promises. Built into
// the tests of a backend whose text engine is in place, on a real window and context.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"
#include "nevrane/canvas/text.h"
#include "nevrane/runtime/runtime_error.h"
#ifdef _WIN32
#include "canvas/platform/win32/tests/win32_test_support.h"
#else
#include "canvas/platform/x11/tests/x11_test_support.h"
#endif

#include <algorithm>
#include <string>

namespace nevrane {
namespace {

#ifdef _WIN32
using native_canvas_test = Win32CanvasTest;
#else
using native_canvas_test = X11CanvasTest;
#endif

// The box around every pixel whose red channel is not 0, and the largest red value.
struct ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inclusive
    int brightest = 0;
    bool any() const { return right >= 0; }
};

ink InkOf(const frame_pixels& frame, int x0, int y0, int x1, int y1) {
    ink found;
    for (int y = std::max(y0, 0); y < std::min(y1, frame.height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, frame.width); ++x) {
            const int red = frame.rgba[(static_cast<std::size_t>(y) * frame.width + x) * 4];
            if (red == 0) continue;
            found.left = std::min(found.left, x);
            found.right = std::max(found.right, x);
            found.top = std::min(found.top, y);
            found.bottom = std::max(found.bottom, y);
            found.brightest = std::max(found.brightest, red);
        }
    }
    return found;
}

class TextDrawingTest : public native_canvas_test {
protected:
    void SetUp() override {
        native_canvas_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        OpenWindow("text", 0);
        BeginFrame(0, 0, 0);
    }
};

TEST_F(TextDrawingTest, OneLineAtTwoSizesLiesWhereItsMetricsSay) {
    const std::string text = "Hello";
    for (const float size : {16.0f, 48.0f}) {
        BeginFrame(0, 0, 0);
        const text_font font{size, text_weight::regular};
        const text_extent extent = MeasureText(text, font);
        FillText(text, 40.0f, 100.0f, font, {255, 255, 255, 255});
        const ink drawn = InkOf(ReadFramePixels(), 0, 0, 1000, 700);
        ASSERT_TRUE(drawn.any()) << size;
        const int baseline = 100 + static_cast<int>(extent.metrics.ascent + 0.5f);
        // "H" and "l" stand on the baseline and rise about 0.7 em above it; nothing descends.
        EXPECT_EQ(drawn.bottom, baseline - 1) << size;
        EXPECT_NEAR(baseline - drawn.top, 0.73f * size, 0.1f * size) << size;
        EXPECT_GE(drawn.top, 100) << size;
        EXPECT_NEAR(drawn.left, 40, 0.15f * size) << size;
        EXPECT_NEAR(drawn.right + 1, 40 + extent.width, 0.15f * size) << size;
        // Stems are wider than a pixel: some pixels are fully covered and exactly white.
        EXPECT_EQ(drawn.brightest, 255) << size;
    }
}

TEST_F(TextDrawingTest, TranslucentTextBlendsInLinearLight) {
    FillText("H", 40.0f, 100.0f, {64.0f, text_weight::bold}, {255, 0, 0, 128});
    const ink drawn = InkOf(ReadFramePixels(), 0, 0, 300, 300);
    ASSERT_TRUE(drawn.any());
    // Half of full red in linear light reads back as 188, not 128 (188 for 128/255 alpha).
    EXPECT_EQ(drawn.brightest, 188);
}

TEST_F(TextDrawingTest, MixedScriptsDrawAndRefusedInputDrawsNothing) {
    FillText("Hi \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82", 20.0f, 20.0f, {24.0f},
             {255, 255, 255, 255});
    const ink mixed = InkOf(ReadFramePixels(), 0, 0, 1000, 100);
    ASSERT_TRUE(mixed.any());
    EXPECT_NEAR(mixed.right + 1 - mixed.left, MeasureText("Hi \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82", {24.0f}).width, 6.0f);

    BeginFrame(0, 0, 0);
    for (const float size : {0.0f, 100000.0f}) FillText("Hello", 20.0f, 200.0f, {size}, {255, 255, 255, 255});
    FillText("Hello", 20.0f, 200.0f, {24.0f}, {255, 255, 255, 0});
    FillText("", 20.0f, 200.0f, {24.0f}, {255, 255, 255, 255});
    EXPECT_FALSE(InkOf(ReadFramePixels(), 0, 0, 1000, 700).any());

    // Invalid UTF-8 draws one replacement character per bad byte, the valid rest as usual.
    const std::string broken = std::string("A\xC3") + "(";
    FillText(broken.substr(0, 2), 20.0f, 300.0f, {24.0f}, {255, 255, 255, 255});
    const ink replacement = InkOf(ReadFramePixels(), 0, 280, 1000, 360);
    ASSERT_TRUE(replacement.any());
    EXPECT_NEAR(replacement.right + 1 - replacement.left, MeasureText("A\xEF\xBF\xBD", {24.0f}).width, 4.0f);
}

TEST_F(TextDrawingTest, AMegabyteLineAndManySizesDrawWithoutFailing) {
    FillText(std::string(1 << 20, 'w'), 0.0f, 10.0f, {12.0f}, {255, 255, 255, 255});
    // More sizes than the atlas holds at once: the pages are emptied and filled anew.
    for (int size = 100; size <= 400; size += 4) {
        FillText("WMgjQ@", 0.0f, 100.0f, {static_cast<float>(size), text_weight::bold}, {255, 255, 255, 255});
    }
    const ink drawn = InkOf(ReadFramePixels(), 0, 0, 1000, 700);
    EXPECT_LE(drawn.left, 2);
    EXPECT_EQ(drawn.brightest, 255);
    EndFrame();
}

TEST_F(TextDrawingTest, FillTextNeedsAnOpenWindow) {
    CloseAllWindows();
    EXPECT_THROW(FillText("a", 0, 0, {16.0f}, {0, 0, 0, 255}), kelm_runtime_exception);
    // Measuring needs none.
    EXPECT_GT(MeasureText("a", {16.0f}).width, 0.0f);
}

}  // namespace
}  // namespace nevrane
