#pragma once
// Image files in and out: PNG and JPEG bytes decoded to RGBA pixels, and RGBA pixels encoded as
// PNG. Each build brings its own implementation (the system's libraries, or the system's codecs);
// nothing here touches OpenGL or a window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nevrane {

// The largest side an image may have: what the textures of the contexts here hold.
inline constexpr int kMaxImageSide = 16384;

// Width x height pixels of 4 bytes (red, green, blue, straight alpha), top row first.
struct rgba_pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

struct image_decoding {
    bool ok = false;
    rgba_pixels image;
    std::string error;  // what was wrong, when not ok: "truncated PNG data", ...
};

enum class image_format { unknown, png, jpeg };

// Tells the format from the first bytes.
image_format sniff_image_format(const std::uint8_t* bytes, std::size_t size);

// Decodes PNG or JPEG bytes; never throws for bad input.
image_decoding decode_image(const std::uint8_t* bytes, std::size_t size);
// The format decoders on their own (the dispatcher above calls them).
image_decoding decode_png(const std::uint8_t* bytes, std::size_t size);
image_decoding decode_jpeg(const std::uint8_t* bytes, std::size_t size);

// Encodes opaque or translucent RGBA pixels as a PNG file's bytes; false with a reason in error.
bool encode_png(const rgba_pixels& image, std::vector<std::uint8_t>& file_bytes, std::string& error);

}  // namespace nevrane
