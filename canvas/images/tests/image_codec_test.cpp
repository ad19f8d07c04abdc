// Decoding a table of good, truncated and corrupt PNG and JPEG bytes, made here with the same
// libraries' encoders, and the PNG encoder's round trip.
#include "canvas/images/image_codec.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace nevrane {
namespace {

using bytes = std::vector<std::uint8_t>;

// Red grows across and green down: in a 7 x 5 image, pixel (3, 2) gets 3 * 255 / 6 = 127 and 2 *
// 255 / 4 = 127, with alpha 5 when translucent. The max keeps a side of 1 from dividing by zero.
rgba_pixels Gradient(int width, int height, bool translucent) {
    rgba_pixels image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.bytes.insert(image.bytes.end(),
                               {static_cast<std::uint8_t>(x * 255 / std::max(width - 1, 1)),
                                static_cast<std::uint8_t>(y * 255 / std::max(height - 1, 1)), 128,
                                static_cast<std::uint8_t>(translucent ? (x + y) % 256 : 255)});
        }
    }
    return image;
}

// A failed encode marks the test failed but lets it run on with whatever is in file.
bytes Png(const rgba_pixels& image) {
    bytes file;
    std::string error;
    EXPECT_TRUE(encode_png(image, file, error)) << error;
    return file;
}

bytes Jpeg(const rgba_pixels& image) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, the library allocates one with malloc and grows it as needed; it is
    // freed below once its bytes are copied.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 4;
    // The fourth byte of each pixel is skipped, as JPEG stores no alpha.
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which both moves the row and ends the loop.
        JSAMPROW row = const_cast<std::uint8_t*>(image.bytes.data()) + info.next_scanline * image.width * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    bytes file(buffer, buffer + size);
    std::free(buffer);
    return file;
}

// The CRC-32 that PNG chunks carry, one bit at a time. The subtraction gives a mask of all ones
// when the low bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The PNG with its header's width replaced (checksum made right again).
bytes WithPngWidth(bytes file, std::uint32_t width) {
    // Signature (8), length (4), "IHDR" (4), then the width.
    for (int i = 0; i < 4; ++i) file[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    // The checksum covers the type (4) and the header data (13) but not the length: 17 bytes from
    // offset 12, so it is stored at 29. Both numbers are big-endian; a width of 20000 is 00 00 4E
    // 20.
    const std::uint32_t crc = Crc32(file.data() + 12, 17);
    for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return file;
}

// size must not exceed the file's own.
bytes Prefix(const bytes& file, std::size_t size) { return bytes(file.begin(), file.begin() + size); }

// XOR with a nonzero value is sure to change the byte; the caller's file stays intact because this
// works on a copy.
bytes Flipped(bytes file, std::size_t at) {
    file[at] ^= 0x5A;
    return file;
}

TEST(ImageCodec, DecodesGoodFilesExactlyForPngAndCloselyForJpeg) {
    const rgba_pixels translucent = Gradient(7, 5, true);
    // Pointer and size come from two separate encodings, which are equal for equal pixels; both
    // temporaries live until the call returns.
    const image_decoding png = decode_image(Png(translucent).data(), Png(translucent).size());
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.image.width, 7);
    EXPECT_EQ(png.image.height, 5);
    EXPECT_EQ(png.image.bytes, translucent.bytes);

    const rgba_pixels opaque = Gradient(16, 8, false);
    const bytes jpeg_file = Jpeg(opaque);
    const image_decoding jpeg = decode_image(jpeg_file.data(), jpeg_file.size());
    ASSERT_TRUE(jpeg.ok) << jpeg.error;
    // Stops the test here on a mismatch, as the loop indexes both arrays by one size.
    ASSERT_EQ(jpeg.image.bytes.size(), opaque.bytes.size());
    // Lossy, with the colour sampled at half resolution: close on average, never far off.
    double total = 0.0;
    for (std::size_t i = 0; i < opaque.bytes.size(); ++i) {
        const int difference = std::abs(jpeg.image.bytes[i] - opaque.bytes[i]);
        EXPECT_LE(difference, 24) << i;
        total += difference;
    }
    // The mean includes the alpha bytes, which are 255 on both sides.
    EXPECT_LT(total / static_cast<double>(opaque.bytes.size()), 4.0);
}

TEST(ImageCodec, RefusesTruncatedCorruptAndUnknownBytesWithAReason) {
    const bytes png = Png(Gradient(40, 30, true));
    const bytes jpeg = Jpeg(Gradient(40, 30, false));
    struct bad_case {
        std::string name;
        bytes file;
        std::string reason;  // a part of the error text
    };
    // Where the expected reason is just the format's name, either truncated or corrupt will do.
    // Cutting 14 bytes removes the 12-byte end chunk and half of the 4-byte pixel checksum. Byte
    // 20 is the first of the height, so flipping it breaks the header checksum. Byte 3 of the JPEG
    // lies just past the three that identify it, so the file still reaches the JPEG decoder.
    const std::vector<bad_case> cases = {
        {"empty", {}, "empty"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG or JPEG"},
        {"png signature only", Prefix(png, 8), "PNG"},
        {"png cut in the header", Prefix(png, 20), "PNG"},
        {"png cut in the pixels", Prefix(png, png.size() / 2), "truncated PNG"},
        {"png cut in the last checksum", Prefix(png, png.size() - 14), "truncated PNG"},
        {"png header checksum", Flipped(png, 20), "corrupt PNG"},
        {"png pixel data", Flipped(png, png.size() / 2), "PNG"},
        {"png too wide", WithPngWidth(png, 20000), "larger than 16384"},
        {"png zero wide", WithPngWidth(png, 0), "PNG"},
        {"jpeg start only", Prefix(jpeg, 3), "JPEG"},
        {"jpeg cut in the header", Prefix(jpeg, 100), "JPEG"},
        {"jpeg cut in the pixels", Prefix(jpeg, jpeg.size() * 2 / 3), "truncated JPEG"},
        {"jpeg marker", Flipped(jpeg, 3), "JPEG"},
    };
    for (const bad_case& c : cases) {
        // The empty case may pass a null pointer with size 0; the size tests in sniff_image_format
        // keep it from being read.
        const image_decoding result = decode_image(c.file.data(), c.file.size());
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.name << ": " << result.error;
        // Holds even for files that fail after some rows were decoded.
        EXPECT_TRUE(result.image.bytes.empty()) << c.name;
    }
}

TEST(ImageCodec, TellsFormatsFromTheirFirstBytes) {
    const bytes png = Png(Gradient(2, 2, false));
    const bytes jpeg = Jpeg(Gradient(2, 2, false));
    EXPECT_EQ(sniff_image_format(png.data(), png.size()), image_format::png);
    EXPECT_EQ(sniff_image_format(jpeg.data(), jpeg.size()), image_format::jpeg);
    // One byte short of each signature: 7 of 8 here, 2 of 3 below.
    EXPECT_EQ(sniff_image_format(png.data(), 7), image_format::unknown);
    EXPECT_EQ(sniff_image_format(jpeg.data(), 2), image_format::unknown);
}

}  // namespace
}  // namespace nevrane
