// PNG through libpng's simplified interface, which reports every failure (bad chunks, bad
// checksums, data that ends early) as a message instead of a jump into our frames.
#include "canvas/images/image_codec.h"

#include <png.h>

#include <cstring>

namespace nevrane {

namespace {
// Messages that say "truncated" the same way for every format.
std::string PngReason(const char* message) {
    // Falls back to a fixed text so that the reason is never blank.
    const std::string text = message != nullptr && message[0] != '\0' ? message : "unknown error";
    // Matches the wording of libpng's messages; whatever matches none of these is called corrupt.
    if (text.find("Not enough image data") != std::string::npos || text.find("end of") != std::string::npos ||
        text.find("EOF") != std::string::npos || text.find("Read Error") != std::string::npos ||
        text.find("read beyond") != std::string::npos) {
        return "truncated PNG data (" + text + ")";
    }
    return "corrupt PNG data (" + text + ")";
}
}  // namespace

image_decoding decode_png(const std::uint8_t* bytes, std::size_t size) {
    image_decoding result;
    png_image image;
    // libpng expects a zeroed structure with only the version set before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        result.error = PngReason(image.message);
        png_image_free(&image);
        return result;
    }
    // Only the header has been read here, so a tiny file claiming a huge size is refused before
    // its pixels are allocated. A side of 16384 passes, 16385 does not.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(kMaxImageSide) ||
        image.height > static_cast<png_uint_32>(kMaxImageSide)) {
        result.error = "image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                       " pixels is larger than " + std::to_string(kMaxImageSide) + " a side";
        png_image_free(&image);
        return result;
    }
    // 8-bit sRGB with straight alpha, whatever the file holds (palette, grey, 16-bit, gamma).
    image.format = PNG_FORMAT_RGBA;
    result.image.width = static_cast<int>(image.width);
    result.image.height = static_cast<int>(image.height);
    // The size macro depends on the format set above: 4 bytes a pixel, so 7 x 5 needs 140.
    result.image.bytes.resize(PNG_IMAGE_SIZE(image));
    // Stride 0 means rows packed without gaps, top first. On success this call also releases
    // libpng's own state.
    if (!png_image_finish_read(&image, nullptr, result.image.bytes.data(), 0, nullptr)) {
        result.error = PngReason(image.message);
        // Drops the rows decoded before the failure.
        result.image = {};
        png_image_free(&image);
        return result;
    }
    result.ok = true;
    return result;
}

// Encodes twice: once to learn the size, once into the buffer. The caller's bytes must hold width
// * height * 4, as libpng reads that many.
bool encode_png(const rgba_pixels& pixels, std::vector<std::uint8_t>& file_bytes, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // A macro that takes the structure and size by name and sets size without storing any output.
    if (!png_image_write_get_memory_size(image, size, 0, pixels.bytes.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    file_bytes.resize(size);
    if (!png_image_write_to_memory(&image, file_bytes.data(), &size, 0, pixels.bytes.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    // The call took size as the capacity and left the count written in it.
    file_bytes.resize(size);
    return true;
}

}  // namespace nevrane
