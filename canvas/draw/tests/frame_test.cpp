// Frames, the message pump, the pacing wait and the layered presentation of translucent
// windows, on the platform double.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/draw/frame.h"
#include "canvas/window/layered_output.h"
#include "canvas/draw/srgb_colour.h"
#include "canvas/tests/fake_platform.h"
#include "nevrane/runtime/task_cancellation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace nevrane {
namespace {

using ::testing::ElementsAre;

// Drives the frame functions on a fake platform that records what they do, then compares the
// recordings with exact expectations. Open makes a window and empties the platform log, so a test
// sees only the calls of its own frames. An opaque window ends a frame with a buffer swap, while
// LayeredTest opens a translucent one whose pixels go through a memory bitmap instead. Those
// bitmaps are charged to one byte total in Runtime(), which the layered tests read and also set by
// hand. Failure flags on the platform make one chosen step fail.
class FrameTest : public ::testing::Test {
protected:
    fake_platform_scope scope;
    fake_platform& platform = scope.platform();

    // Throws where an ASSERT would not compile, since gtest's fatal assertions return void and
    // this returns a reference.
    canvas_window& Open(window_kind kind = window_kind::opaque) {
        OpenCanvasWindow("t", 0, kind);
        canvas_window* window = CurrentWindow();
        if (window == nullptr) throw std::runtime_error("no window");
        platform.log.clear();
        return *window;
    }
};

TEST_F(FrameTest, BeginFrameSetsUpPixelCoordinatesAndClearsInLinearLight) {
    Open();
    BeginFrame(10, 128, 255);
    EXPECT_EQ(platform.projection_width, 1000);
    EXPECT_EQ(platform.projection_height, 700);
    EXPECT_EQ(platform.last_blend, nullptr);
    ASSERT_EQ(platform.clears.size(), 1u);
    // The comparison is exact. Blue 255 decodes to 1.0 and the last 1.0 is the opaque alpha.
    EXPECT_THAT(platform.clears[0], ElementsAre(SrgbToLinear(10), SrgbToLinear(128), 1.0f, 1.0f));
}

TEST_F(FrameTest, MinimisedWindowFramesUseAOnePixelViewport) {
    canvas_window& window = Open();
    window.client_width = 0;
    window.client_height = 0;
    BeginFrame(0, 0, 0);
    EXPECT_EQ(platform.projection_width, 1);
    EXPECT_EQ(platform.projection_height, 1);
}

TEST_F(FrameTest, EndFrameRestoresTheStateThenSwapsAnOpaqueWindow) {
    canvas_window& window = Open();
    EndFrame();
    const std::string surface = std::to_string(static_cast<std::uintptr_t>(window.surface));
    const std::string context = std::to_string(static_cast<std::uintptr_t>(window.context));
    // ElementsAre matches the whole log, so an extra call fails too. The context has to be current
    // before its state is restored, and the swap comes last.
    EXPECT_THAT(platform.log, ElementsAre("make_current " + surface + " " + context, "restore_neutral_state",
                                          "swap_buffers " + surface));
}

TEST_F(FrameTest, PumpDeliversAtMost32EventsPerCall) {
    canvas_window& window = Open();
    // 40 events are one full batch of 32 and a rest of 8, which stay queued until the second call.
    for (int i = 0; i < 40; ++i) platform.post_text(window.window, U'x');
    PumpMessages();
    EXPECT_EQ(platform.delivered_events, 32);
    EXPECT_EQ(platform.pending_events.size(), 8u);
    EXPECT_EQ(window.text.typed.size(), 32u);
    PumpMessages();
    EXPECT_EQ(platform.delivered_events, 40);
    EXPECT_EQ(window.text.typed.size(), 40u);
}

TEST_F(FrameTest, SleepCancellableSleepsInSlicesOfAtMostFiveMilliseconds) {
    SleepCancellable(16);
    // Three full slices and the remainder: 5 + 5 + 5 + 1 = 16.
    EXPECT_THAT(platform.sleeps, ElementsAre(5, 5, 5, 1));
    platform.sleeps.clear();
    SleepCancellable(0);
    SleepCancellable(-3);
    EXPECT_TRUE(platform.sleeps.empty());
}

TEST_F(FrameTest, SleepCancellableStopsBeforeSleepingWhenTheTaskIsCancelled) {
    task_record task;
    task.cancel_requested = 1;
    // Declared after the task, so it is destroyed first and the current task never points at a
    // dead record.
    current_task_scope running(&task);
    EXPECT_THROW(SleepCancellable(16), kelm_task_cancelled);
    EXPECT_TRUE(platform.sleeps.empty());
    EXPECT_EQ(task.cancelled.load(), 1);
}

TEST_F(FrameTest, RepaintBlankFillsBothBuffersWithTheBackground) {
    canvas_window& window = Open();
    RepaintBlank(window);
    // With two buffers, a single clear and swap would leave the old picture in the other one.
    EXPECT_EQ(platform.count("swap_buffers"), 2);
    ASSERT_EQ(platform.clears.size(), 2u);
    EXPECT_THAT(platform.clears[0], ElementsAre(SrgbToLinear(10), SrgbToLinear(11), SrgbToLinear(13), 1.0f));
    // Without an sRGB framebuffer nothing encodes the colour on writing, so the bytes are passed
    // as plain fractions of 255.
    window.srgb_framebuffer = false;
    platform.clears.clear();
    RepaintBlank(window);
    EXPECT_THAT(platform.clears[0], ElementsAre(10.0f / 255.0f, 11.0f / 255.0f, 13.0f / 255.0f, 1.0f));
}

TEST_F(FrameTest, RepaintBlankClearsATranslucentWindowToTransparentWithoutPresenting) {
    canvas_window& window = Open(window_kind::translucent);
    RepaintBlank(window);
    EXPECT_EQ(platform.count("swap_buffers"), 0);
    ASSERT_EQ(platform.clears.size(), 1u);
    EXPECT_THAT(platform.clears[0], ElementsAre(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(PremultiplyChannel, HoldsItsPropertiesOverEveryInput) {
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(PremultiplyChannel(static_cast<std::uint8_t>(c), 255), c);
        EXPECT_EQ(PremultiplyChannel(static_cast<std::uint8_t>(c), 0), 0);
    }
    for (int a = 0; a < 256; ++a) {
        // Starts again for each alpha, because results only have to rise with the channel while
        // the alpha is fixed.
        int previous = 0;
        for (int c = 0; c < 256; ++c) {
            const int value = PremultiplyChannel(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(a));
            // Premultiplied pixels need every channel at or below the alpha. ASSERT ends the test
            // at the first bad pair instead of reporting thousands.
            ASSERT_LE(value, a) << "c=" << c << " a=" << a;
            ASSERT_GE(value, previous) << "c=" << c << " a=" << a;
            previous = value;
        }
    }
    // Half-covered white keeps full white scaled by its coverage.
    EXPECT_EQ(PremultiplyChannel(255, 128), 128);
}

class LayeredTest : public FrameTest {
protected:
    // Runs after the FrameTest part is constructed, so the platform is already in place when the
    // window opens.
    canvas_window& window = Open(window_kind::translucent);
};

TEST_F(LayeredTest, TranslucentWindowsBlendAlphaSeparatelyAndShowWithTheirFirstFrame) {
    EXPECT_FALSE(window.visible);
    EXPECT_NE(window.blend_func_separate, nullptr);
    BeginFrame(0, 0, 0);
    EXPECT_EQ(platform.last_blend, window.blend_func_separate);

    // Premultiplied by alpha 128, blue becomes 128, green about 64 and red stays 0, while the
    // alpha itself is copied unchanged.
    platform.back_buffer_pixel = {255, 128, 0, 128};  // blue, green, red, alpha
    EndFrame();
    EXPECT_EQ(platform.count("swap_buffers"), 0);
    EXPECT_TRUE(window.layered.layered_presented);
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(platform.count("show_window"), 1);
    const auto* pixels = static_cast<const std::uint8_t*>(window.layered.pixels);
    EXPECT_EQ(pixels[0], PremultiplyChannel(255, 128));
    EXPECT_EQ(pixels[1], PremultiplyChannel(128, 128));
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[3], 128);
}

TEST_F(LayeredTest, BitmapIsReusedWhileTheSizeStaysAndReplacedWhenItChanges) {
    EndFrame();
    EndFrame();
    EXPECT_EQ(platform.bitmaps_created, 1);
    // Four bytes a pixel: 2,800,000 for this size. At half the width the total must fall to
    // 1,400,000, so the old bitmap's bytes are given back.
    EXPECT_EQ(Runtime().layered_byte_total, 1000 * 700 * 4);
    window.client_width = 500;
    EndFrame();
    EXPECT_EQ(platform.bitmaps_created, 2);
    EXPECT_EQ(platform.bitmaps.size(), 1u);
    EXPECT_EQ(Runtime().layered_byte_total, 500 * 700 * 4);
    CloseWindow(window);
    EXPECT_EQ(Runtime().layered_byte_total, 0);
    EXPECT_TRUE(platform.bitmaps.empty());
    EXPECT_EQ(platform.count("delete_layered_memory_surface"), 1);
}

TEST_F(LayeredTest, OversizedWindowIsNeverPresented) {
    // At 819,600 bytes this is smaller than the default window's bitmap, so the width rules it out
    // and not the byte budget.
    window.client_width = 2049;
    window.client_height = 100;
    EndFrame();
    EXPECT_FALSE(window.layered.layered_presented);
    EXPECT_EQ(platform.bitmaps_created, 0);
    EXPECT_EQ(platform.presents, 0);
}

TEST_F(LayeredTest, ByteBudgetCoversEveryLayeredBitmapOfTheProcess) {
    // Stands for bytes held by other windows. This window's bitmap would bring the total to one
    // byte over the budget; one byte less lands exactly on it, which is still allowed.
    Runtime().layered_byte_total = kLayeredByteBudget - 1000 * 700 * 4 + 1;
    EndFrame();
    EXPECT_FALSE(window.layered.layered_presented);
    EXPECT_EQ(platform.bitmaps_created, 0);
    Runtime().layered_byte_total -= 1;
    EndFrame();
    EXPECT_TRUE(window.layered.layered_presented);
    EXPECT_EQ(Runtime().layered_byte_total, kLayeredByteBudget);
}

TEST_F(LayeredTest, PlatformFailuresSkipTheFrameAndKeepThePreviousBitmap) {
    EndFrame();
    const native_bitmap kept = window.layered.bitmap;
    // A new size forces a new bitmap; at the old size the existing one would be reused and the
    // creation failure never reached.
    window.client_width = 400;
    platform.bitmap_fails = true;
    EndFrame();
    EXPECT_FALSE(window.layered.layered_presented);
    EXPECT_EQ(window.layered.bitmap, kept);
    EXPECT_EQ(Runtime().layered_byte_total, 1000 * 700 * 4);

    platform.bitmap_fails = false;
    platform.select_fails = true;
    EndFrame();
    EXPECT_FALSE(window.layered.layered_presented);
    EXPECT_EQ(window.layered.bitmap, kept);
    EXPECT_EQ(platform.bitmaps.size(), 1u);  // the new one was deleted again

    platform.select_fails = false;
    // Creation and selection work again here, so presenting is the only step left to fail.
    platform.present_fails = true;
    EndFrame();
    EXPECT_FALSE(window.layered.layered_presented);
}

TEST_F(LayeredTest, NoMemorySurfaceMeansNoBitmap) {
    // The bitmap count of 0 shows that the surface is obtained before any bitmap is created.
    platform.memory_surface_fails = true;
    EndFrame();
    EXPECT_FALSE(window.layered.layered_presented);
    EXPECT_EQ(platform.bitmaps_created, 0);
}

}  // namespace
}  // namespace nevrane
