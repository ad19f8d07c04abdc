// Batches, transforms, clips, images and frame read-back as the shared logic hands them to the
// platform, on the platform double.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"
#include "nevrane/runtime/runtime_error.h"
#include "canvas/draw/draw_batch.h"
#include "canvas/draw/srgb_colour.h"
#include "canvas/images/image_codec.h"
#include "canvas/tests/fake_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace nevrane {
namespace {

// Runs the public drawing calls against a platform double and checks what that double recorded:
// batches, single quads, scissor settings and textures. SetUp opens a window and begins a black
// frame, so a test body starts inside a frame. Shapes wait in a batch until something sends them
// on, such as the end of the frame, a read-back, a clip change or batching being switched off. A
// test therefore makes one of those calls before it looks at the recorded batches. One test drives
// a batch object directly, without the public calls.
class DrawingStateTest : public ::testing::Test {
protected:
    fake_platform_scope scope;
    // Must stay below scope: members are initialised in the order of declaration, and this
    // reference is taken from scope.
    fake_platform& platform = scope.platform();

    void SetUp() override {
        platform.vertex_arrays = true;
        OpenWindow("t", 0);
        BeginFrame(0, 0, 0);
    }

    // The tolerance leaves room for float rounding, since a rotated position passes through a sine
    // and a cosine.
    static void ExpectAt(const batch_vertex& v, float x, float y) {
        EXPECT_NEAR(v.x, x, 1e-4);
        EXPECT_NEAR(v.y, y, 1e-4);
    }

    // Returns an empty text when the call does not throw. A search for the expected message then
    // finds nothing, so a missing error fails the test just as a wrong message does.
    std::string ErrorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const kelm_runtime_exception& error) {
            return error.what();
        }
        return "";
    }
};

TEST_F(DrawingStateTest, FirstShapesShareOneBatchUntilTheFrameEnds) {
    DrawRectRgba(10, 20, 30, 40, 128, 0, 0);
    DrawLineRgba(0, 0, 10, 0, 2, 0, 255, 0, 128);
    DrawRoundedRectRgba(0, 0, 100, 1, 2, 3);
    // Both lists must still be empty here: the three shapes wait together, and only the end of the
    // frame hands them over.
    EXPECT_TRUE(platform.batches.empty());
    EXPECT_TRUE(platform.quads.empty());
    EndFrame();
    ASSERT_EQ(platform.batches.size(), 1u);
    const auto& v = platform.batches[0].vertices;
    // Two triangles for the rectangle, two for the line and a fan of 36 for the rounded rectangle:
    // 6 + 6 + 108 = 120 vertices. The indices below follow from it: the line starts at 6 and the
    // fan at 12.
    ASSERT_EQ(v.size(), 6u + 6u + 36u * 3u);
    // The quad's split: (0, 1, 2) and (0, 2, 3).
    ExpectAt(v[0], 10, 20);
    ExpectAt(v[1], 40, 20);
    ExpectAt(v[2], 40, 60);
    ExpectAt(v[3], 10, 20);
    ExpectAt(v[5], 10, 60);
    // Vertices carry linear light, so the colour byte goes through the sRGB curve, while alpha is
    // only divided by 255.
    EXPECT_FLOAT_EQ(v[0].r, SrgbToLinear(128));
    EXPECT_FLOAT_EQ(v[0].a, 1.0f);
    EXPECT_FLOAT_EQ(v[6].a, 128.0f / 255.0f);
    // The fan's triangles all start at its centre.
    ExpectAt(v[12], 50, 22);
    ExpectAt(v[15], 50, 22);
}

TEST_F(DrawingStateTest, UnbatchedFirstShapesGoOneByOneAfterWhatWaits) {
    FillRect(0, 0, 5, 5, {1, 2, 3, 255});
    SetBatchedDrawing(false);
    EXPECT_EQ(platform.batches.size(), 1u);  // flushed when batching stopped
    DrawRectRgba(10, 20, 30, 40, 128, 0, 0);
    // With batching off the rectangle goes out at once as a quad of its own. The earlier fill had
    // to go first, or the later shape would end up beneath it.
    ASSERT_EQ(platform.quads.size(), 1u);
    EXPECT_EQ(platform.colour_forms.back(), "floats");
}

TEST_F(DrawingStateTest, BatchesFlushWhenTheTextureOrFilterChanges) {
    std::vector<std::uint8_t> pixels(2 * 2 * 4, 255);
    const canvas_image image = CreateImageRgba(2, 2, pixels.data());
    FillRect(0, 0, 5, 5, {1, 2, 3, 255});
    DrawImage(image, 0, 0, 4, 4, 255, image_filter::nearest);
    DrawImage(image, 8, 0, 4, 4, 255, image_filter::nearest);  // same state: same batch
    DrawImage(image, 8, 0, 4, 4, 255, image_filter::linear);
    // Has the same state as the first fill but cannot join it, because the images drawn in between
    // must stay below this one.
    FillRect(0, 0, 5, 5, {1, 2, 3, 255});
    ReadFramePixels();  // reads after drawing what waits
    ASSERT_EQ(platform.batches.size(), 4u);
    EXPECT_EQ(platform.batches[0].texture, 0u);
    EXPECT_EQ(platform.batches[1].texture, platform.textures.begin()->first);
    // Two images of six vertices each share this batch.
    EXPECT_EQ(platform.batches[1].vertices.size(), 12u);
    EXPECT_EQ(platform.batches[2].filter, texture_filter::linear);
    EXPECT_EQ(platform.batches[3].texture, 0u);
}

// Texture 0 stands for untextured triangles. They may take on the glyph page of the text around
// them, but an image or a second page forces a new draw. In the first case five triangles end up
// in one draw of 15 vertices under page 7, even though the first was added before any page was
// named.
TEST_F(DrawingStateTest, UntexturedTrianglesShareAGlyphPagesDrawButNoImagesOrOtherPages) {
    constexpr std::uint32_t kShape = 0, kPage = 7, kOtherPage = 8, kImage = 9;
    struct step_case {
        const char* name;
        std::vector<std::uint32_t> steps;  // one triangle each
        std::vector<std::pair<std::uint32_t, std::size_t>> drawn;  // texture and vertex count
    };
    const std::vector<step_case> cases = {
        {"shapes before and after text", {kShape, kPage, kShape, kPage, kShape}, {{kPage, 15}}},
        {"two pages", {kPage, kShape, kOtherPage}, {{kPage, 6}, {kOtherPage, 3}}},
        {"an image between", {kPage, kImage, kShape}, {{kPage, 3}, {kImage, 3}, {kShape, 3}}},
        {"shapes then an image", {kShape, kImage}, {{kShape, 3}, {kImage, 3}}},
    };
    for (const step_case& c : cases) {
        // The cases share one platform double, so the draws of the case before must go.
        platform.batches.clear();
        draw_batch batch;
        for (const std::uint32_t texture : c.steps) {
            if (texture == kPage || texture == kOtherPage) {
                batch.use_glyph_page(platform, texture);
            } else {
                batch.use(platform, texture, texture_filter::nearest);
            }
            batch.extend(platform, 3);
        }
        // The last batch is still waiting after the loop and would be missing from the count
        // without this.
        batch.flush(platform);
        ASSERT_EQ(platform.batches.size(), c.drawn.size()) << c.name;
        for (std::size_t i = 0; i < c.drawn.size(); ++i) {
            EXPECT_EQ(platform.batches[i].texture, c.drawn[i].first) << c.name << " " << i;
            EXPECT_EQ(platform.batches[i].vertices.size(), c.drawn[i].second) << c.name << " " << i;
        }
    }
    // A frame's start forgets the page: its first shapes are untextured again.
    draw_batch batch;
    batch.use_glyph_page(platform, kPage);
    batch.discard();
    batch.use(platform, kShape, texture_filter::nearest);
    EXPECT_EQ(batch.texture(), kShape);
}

TEST_F(DrawingStateTest, TransformsActLastNamedFirstAndPopBack) {
    Translate(100, 0);
    Rotate(90);  // (10, 0) turns to (0, 10), then moves to (100, 10)
    PushTransform();
    Scale(2, 3, 5, 5);  // about (5, 5): (10, 0) goes to (15, -10) first
    // The transform is applied when the shape is added, not when the batch is drawn: both
    // rectangles lie in one batch although their transforms differ.
    DrawRectRgba(10, 0, 1, 1, 0, 0, 0);
    PopTransform();
    DrawRectRgba(10, 0, 1, 1, 0, 0, 0);
    // The one saved transform has been popped already, so a second pop must fail.
    EXPECT_NE(ErrorOf([] { PopTransform(); }).find("PopTransform without a matching PushTransform"),
              std::string::npos);
    EndFrame();
    const auto& v = platform.batches.at(0).vertices;
    ExpectAt(v[0], 100 - (-10), 15);  // rotated (15, -10) is (10, 15)
    // The second rectangle starts at vertex 6. Its corner shows that the scale is gone while the
    // move and the rotation made before the push remain.
    ExpectAt(v[6], 100, 10);
}

TEST_F(DrawingStateTest, NestedClipsIntersectAndPopBack) {
    canvas_window& window = *CurrentWindow();
    FillRect(0, 0, 5, 5, {1, 2, 3, 255});
    PushClipRect(10, 20, 100, 50);
    EXPECT_EQ(platform.batches.size(), 1u);  // what waited was drawn unclipped
    PushClipRect(50, 0, 100, 40);
    PopClip();
    PopClip();
    ASSERT_EQ(platform.scissors.size(), 4u);
    const int h = window.client_height;
    // Each entry holds on or off, then left, bottom, width and height. The bottom is counted from
    // the window's lower edge: a clip from y 20 to 70 starts at h - 70.
    EXPECT_EQ(platform.scissors[0], (std::vector<int>{1, 10, h - 70, 100, 50}));
    // The overlap of x 10..110 with 50..150 is 50..110, and that of y 20..70 with 0..40 is 20..40:
    // 60 wide and 20 high.
    EXPECT_EQ(platform.scissors[1], (std::vector<int>{1, 50, h - 40, 60, 20}));
    EXPECT_EQ(platform.scissors[2], platform.scissors[0]);
    EXPECT_EQ(platform.scissors[3][0], 0);
    EXPECT_NE(ErrorOf([] { PopClip(); }).find("PopClip without a matching PushClipRect"), std::string::npos);
    // A rotated clip is the box around the rotated rectangle.
    Rotate(45, 100, 100);
    // The square is centred on the pivot, so its corners end up half a diagonal, 14.14, away. The
    // box runs from 85.86 to 114.14, which rounds to 86..114, a side of 28.
    PushClipRect(90, 90, 20, 20);
    const auto& last = platform.scissors.back();
    EXPECT_EQ(last[1], 86);
    EXPECT_EQ(last[3], 28);
    // A new frame starts without clip or transform.
    BeginFrame(0, 0, 0);
    // The rotated clip was never popped, so it is the new frame that turns the scissor off.
    EXPECT_EQ(platform.scissors.back()[0], 0);
}

TEST_F(DrawingStateTest, ImagesLiveInTheirWindowUntilReleasedOrClosed) {
    std::vector<std::uint8_t> pixels(3 * 2 * 4, 7);
    const canvas_image first = CreateImageRgba(3, 2, pixels.data());
    const canvas_image second = CreateImageRgba(3, 2, pixels.data());
    EXPECT_EQ(first.width, 3);
    EXPECT_EQ(first.height, 2);
    EXPECT_NE(first.id, second.id);
    pixels.assign(pixels.size(), 9);
    UpdateImageRgba(first, pixels.data());
    // The first entry is the first image's texture, whose bytes were 7 before the update.
    EXPECT_EQ(platform.textures.begin()->second, pixels);
    ReleaseImage(first);
    ReleaseImage(first);  // nothing more
    EXPECT_EQ(platform.deleted_textures.size(), 1u);
    EXPECT_NE(ErrorOf([&] { DrawImage(first, 0, 0, 3, 2, 255, image_filter::nearest); }).find("is not loaded"),
              std::string::npos);
    EXPECT_NE(ErrorOf([] { CreateImageRgba(0, 4, nullptr); }).find("outside 1..16384"), std::string::npos);
    CloseAllWindows();
    // One deletion from the release and one from closing the window: the released image is not
    // deleted a second time.
    EXPECT_EQ(platform.deleted_textures.size(), 2u);
    EXPECT_TRUE(platform.textures.empty());
    ReleaseImage(second);  // its window is gone: nothing to do, no error
    EXPECT_EQ(platform.deleted_textures.size(), 2u);
}

TEST_F(DrawingStateTest, LoadErrorsNameTheFileAndWhatWasWrong) {
    const std::string missing = "/nonexistent/picture.png";
    EXPECT_NE(ErrorOf([&] { LoadImageFile(missing); }).find("\"" + missing + "\": the file cannot be opened"),
              std::string::npos);
    const std::uint8_t text[] = {'G', 'I', 'F', '8'};
    // The name given with the bytes serves the message here, as there is no file to name.
    EXPECT_NE(ErrorOf([&] { LoadImageMemory(text, sizeof text, "sprites.gif"); })
                  .find("LoadImageMemory failed for \"sprites.gif\": not a PNG or JPEG image"),
              std::string::npos);
    // A good file loads, with its size.
    rgba_pixels image{4, 3, std::vector<std::uint8_t>(4 * 3 * 4, 200)};
    std::vector<std::uint8_t> file;
    std::string error;
    ASSERT_TRUE(encode_png(image, file, error));
    const auto path = std::filesystem::temp_directory_path() / "nevrane_drawing_state_test.png";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the file is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    const canvas_image loaded = LoadImageFile(path.string());
    EXPECT_EQ(loaded.width, 4);
    EXPECT_EQ(loaded.height, 3);
    const std::string truncated = path.string() + ".cut";
    // A PNG signature takes 8 bytes and the header chunk 25. Cutting at 40 leaves both whole and
    // breaks off in what follows, so the file is recognised as a PNG but cannot be decoded.
    std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), 40);
    EXPECT_NE(ErrorOf([&] { LoadImageFile(truncated); }).find("LoadImageFile failed for \"" + truncated + "\": "),
              std::string::npos);
    std::filesystem::remove(path);
    std::filesystem::remove(truncated);
}

TEST_F(DrawingStateTest, FramePixelsComeTopRowFirstInRgbaOrder) {
    platform.back_buffer_pixel = {10, 20, 30, 40};  // blue, green, red, alpha
    const frame_pixels frame = ReadFramePixels();
    EXPECT_EQ(frame.width, CurrentWindow()->client_width);
    // The size leaves no room for padding between rows. The assertion stops the test before the
    // first four bytes are read from a buffer that is too short.
    ASSERT_EQ(frame.rgba.size(), static_cast<std::size_t>(frame.width) * frame.height * 4);
    EXPECT_EQ((std::vector<std::uint8_t>(frame.rgba.begin(), frame.rgba.begin() + 4)),
              (std::vector<std::uint8_t>{30, 20, 10, 40}));
}

}  // namespace
}  // namespace nevrane
