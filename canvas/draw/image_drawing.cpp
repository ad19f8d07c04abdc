// Images: decoded into RGBA, uploaded as one texture each into the window's context (as sRGB
// texels where the framebuffer converts, so filtering and blending see linear light), drawn as
// textured quads through the batch.
#include "nevrane/canvas/drawing.h"
#include "canvas/draw/batched_geometry.h"
#include "canvas/images/image_codec.h"
#include "canvas/window/canvas_runtime.h"
#include "nevrane/runtime/runtime_error.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace nevrane {

namespace {

// CreateImageRgba calls this before Upload, so a zero, negative or oversized side is refused
// before a texture is asked for.
void RequireSize(const char* operation, int width, int height) {
    canvas_require(width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide,
                   std::string(operation) + ": image size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is outside 1.." + std::to_string(kMaxImageSide));
}

// No length comes with rgba, so the caller answers for its size: four bytes a pixel, 24 for a 2 x
// 3 image.
canvas_image Upload(canvas_window& window, const char* operation, int width, int height, const std::uint8_t* rgba,
                    const std::string& name) {
    window_drawing& drawing = DrawingOf(window);
    image_texture image;
    image.width = width;
    image.height = height;
    // Kept with the texture so that UpdateImageRgba later sends pixels in the same format.
    image.srgb = window.srgb_framebuffer;
    image.texture = Platform().create_texture(width, height, image.srgb, rgba);
    // Checked before an id is taken, so a failed upload leaves no entry in drawing.images.
    canvas_require(image.texture != 0, std::string(operation) + ": no texture could be made for " + name);
    const std::int32_t id = NextImageId();
    drawing.images[id] = image;
    return {id, width, height};
}

// The window is required before the decoding, so no work is spent on an image that has nowhere to
// go. The decoded pixels live until Upload has returned, which keeps the pointer into them good.
canvas_image LoadDecoded(const char* operation, const std::uint8_t* bytes, std::size_t size, const std::string& name) {
    canvas_window& window = RequireOpenWindow(operation);
    const image_decoding decoded = decode_image(bytes, size);
    canvas_require(decoded.ok, std::string(operation) + " failed for \"" + name + "\": " + decoded.error);
    return Upload(window, operation, decoded.image.width, decoded.image.height, decoded.image.bytes.data(),
                  "\"" + name + "\"");
}

// Looks only in this window's record, so an id that belongs to another window is refused. The
// reference points into that record and must not be used after the entry is erased.
image_texture& FindImage(canvas_window& window, const canvas_image& image, const char* operation) {
    window_drawing& drawing = DrawingOf(window);
    const auto found = drawing.images.find(image.id);
    canvas_require(found != drawing.images.end(),
                   std::string(operation) + ": image " + std::to_string(image.id) + " is not loaded in this window");
    return found->second;
}

void AddImageQuad(canvas_window& window, const image_texture& texture, float sx0, float sy0, float sx1, float sy1,
                  float x, float y, float width, float height, int alpha, image_filter filter) {
    window_drawing& drawing = DrawingOf(window);
    canvas_platform& platform = Platform();
    const float a = static_cast<float>(std::clamp(alpha, 0, 255)) / 255.0f;
    // Returns before the batch is touched, so an invisible image does not force a flush by
    // changing the texture.
    if (a <= 0.0f) return;
    // A different texture or filter flushes what waits; images drawn in turn from two textures
    // therefore cost a draw call each, while repeats of one image share a call.
    drawing.batch.use(platform, texture.texture,
                      filter == image_filter::linear ? texture_filter::linear : texture_filter::nearest);
    const affine_transform& t = drawing.transform;
    // Source pixels become fractions of the texture: columns 32 to 64 of a texture 128 wide give
    // 0.25 to 0.5.
    const float u0 = sx0 / static_cast<float>(texture.width), u1 = sx1 / static_cast<float>(texture.width);
    const float v0 = sy0 / static_cast<float>(texture.height), v1 = sy1 / static_cast<float>(texture.height);
    const canvas_point corners[4] = {t.apply(x, y), t.apply(x + width, y), t.apply(x + width, y + height),
                                     t.apply(x, y + height)};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
    batch_vertex* v = drawing.batch.extend(platform, 6);
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        // White leaves the texels' own colours unchanged, and only the alpha fades the image: 128
        // gives about 0.5.
        v[i] = {corners[k].x, corners[k].y, us[k], vs[k], 1.0f, 1.0f, 1.0f, a};
    }
}

}  // namespace

canvas_image LoadImageFile(const std::string& path) {
    // Asked for before the file is opened, so a missing window is reported ahead of any file
    // error. LoadDecoded asks again to get the window it uploads to.
    RequireOpenWindow("LoadImageFile");
    // The path is UTF-8 on every system.
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::ifstream stream(file, std::ios::binary);
    canvas_require(stream.good(), "LoadImageFile failed for \"" + path + "\": the file cannot be opened");
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function, not a vector.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    canvas_require(!stream.bad(), "LoadImageFile failed for \"" + path + "\": the file cannot be read");
    return LoadDecoded("LoadImageFile", bytes.data(), bytes.size(), path);
}

canvas_image LoadImageMemory(const void* bytes, std::size_t size, const std::string& name) {
    static const std::uint8_t nothing = 0;
    // Null bytes count as an empty input whatever size says, and the decoder gets the address of a
    // real byte with length 0, not a null pointer.
    const auto* data = bytes != nullptr ? static_cast<const std::uint8_t*>(bytes) : &nothing;
    return LoadDecoded("LoadImageMemory", data, bytes != nullptr ? size : 0, name);
}

canvas_image CreateImageRgba(int width, int height, const std::uint8_t* rgba) {
    canvas_window& window = RequireOpenWindow("CreateImageRgba");
    RequireSize("CreateImageRgba", width, height);
    canvas_require(rgba != nullptr, "CreateImageRgba: no pixels given");
    return Upload(window, "CreateImageRgba", width, height, rgba, "an image of RGBA pixels");
}

// Width, height and format come from the stored record, not from the caller's handle, so rgba must
// hold as many pixels as the image was created with.
void UpdateImageRgba(const canvas_image& image, const std::uint8_t* rgba) {
    canvas_window& window = RequireOpenWindow("UpdateImageRgba");
    const image_texture& texture = FindImage(window, image, "UpdateImageRgba");
    canvas_require(rgba != nullptr, "UpdateImageRgba: no pixels given");
    // Draws waiting in the batch still show the old pixels.
    DrawingOf(window).batch.flush(Platform());
    Platform().update_texture(texture.texture, texture.width, texture.height, texture.srgb, rgba);
}

void ReleaseImage(const canvas_image& image) {
    // With the window gone, its images went with it: nothing is left to release.
    const canvas_window* current = CurrentWindow();
    // RequireOpenWindow is reached only when these checks pass, so releasing an image after its
    // window has closed does nothing and raises no error.
    if (current == nullptr || !current->open || current->context == native_context::none) return;
    canvas_window& window = RequireOpenWindow("ReleaseImage");
    window_drawing& drawing = DrawingOf(window);
    const auto found = drawing.images.find(image.id);
    // An id that was released already, or was never in this window, is ignored, so a second
    // release is harmless.
    if (found == drawing.images.end()) return;
    // Triangles waiting on this texture have to be drawn while it still exists. Those waiting on
    // another texture can go on waiting.
    if (drawing.batch.texture() == found->second.texture) drawing.batch.flush(Platform());
    Platform().delete_texture(found->second.texture);
    drawing.images.erase(found);
}

// Stretches the whole texture over the target rectangle, using the size in the record and not the
// one in the handle.
void DrawImage(const canvas_image& image, float x, float y, float width, float height, int alpha,
               image_filter filter) {
    canvas_window& window = RequireOpenWindow("DrawImage");
    const image_texture& texture = FindImage(window, image, "DrawImage");
    AddImageQuad(window, texture, 0.0f, 0.0f, static_cast<float>(texture.width), static_cast<float>(texture.height),
                 x, y, width, height, alpha, filter);
}

void DrawImageRegion(const canvas_image& image, const image_region& source, float x, float y, float width,
                     float height, int alpha, image_filter filter) {
    canvas_window& window = RequireOpenWindow("DrawImageRegion");
    const image_texture& texture = FindImage(window, image, "DrawImageRegion");
    // The region is cut to the texture: x = -10 with width 30 leaves columns 0 to 20. The target
    // rectangle is not cut with it, so those 20 columns fill its full width.
    const int left = std::clamp(source.x, 0, texture.width);
    const int top = std::clamp(source.y, 0, texture.height);
    // With left as the lower bound, right cannot fall before it, and a negative width counts as
    // zero.
    const int right = std::clamp(source.x + std::max(source.width, 0), left, texture.width);
    const int bottom = std::clamp(source.y + std::max(source.height, 0), top, texture.height);
    // Nothing of the region lies on the texture, or it had no area to begin with.
    if (right == left || bottom == top) return;
    AddImageQuad(window, texture, static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                 static_cast<float>(bottom), x, y, width, height, alpha, filter);
}

}  // namespace nevrane
