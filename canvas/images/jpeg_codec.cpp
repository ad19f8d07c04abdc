// JPEG through libjpeg-turbo. The library reports fatal errors through a callback that must not
// return; it jumps back to the one frame below that holds nothing needing destruction between
// the jump's setting and its landing.
#include "canvas/images/image_codec.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace nevrane {

namespace {

struct jpeg_failure {
    jpeg_error_mgr manager;
    std::jmp_buf landing;
    char message[JMSG_LENGTH_MAX];
    int warnings;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    auto* failure = reinterpret_cast<jpeg_failure*>(info->err);
    failure->manager.format_message(info, failure->message);
    std::longjmp(failure->landing, 1);
}

// Warnings (corrupt data the library skips over, data that ends early) are remembered: the
// image they leave is not what the file was meant to hold.
void OnJpegMessage(j_common_ptr info, int level) {
    auto* failure = reinterpret_cast<jpeg_failure*>(info->err);
    if (level >= 0) return;  // trace messages
    if (failure->warnings++ == 0) failure->manager.format_message(info, failure->message);
}

// Decodes into out; returns false with failure->message set. Kept free of C++ objects with
// destructors so the jump leaves nothing behind.
bool DecodeInto(const std::uint8_t* bytes, std::size_t size, jpeg_failure* failure, rgba_pixels* out,
                bool* too_large) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&failure->manager);
    failure->manager.error_exit = OnJpegError;
    failure->manager.emit_message = OnJpegMessage;
    failure->warnings = 0;
    failure->message[0] = '\0';
    if (setjmp(failure->landing) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width > static_cast<JDIMENSION>(kMaxImageSide) ||
        info.image_height > static_cast<JDIMENSION>(kMaxImageSide)) {
        *too_large = true;
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Grey, YCbCr and RGB files come out as RGBA; CMYK files are refused by the library.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out->width = static_cast<int>(info.output_width);
    out->height = static_cast<int>(info.output_height);
    out->bytes.resize(static_cast<std::size_t>(out->width) * out->height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->bytes.data() + static_cast<std::size_t>(info.output_scanline) * out->width * 4;
        jpeg_read_scanlines(&info, &row, 1);
        if (failure->warnings > 0) break;
    }
    if (failure->warnings == 0) jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return failure->warnings == 0;
}

}  // namespace

image_decoding decode_jpeg(const std::uint8_t* bytes, std::size_t size) {
    image_decoding result;
    jpeg_failure failure;
    bool too_large = false;
    if (DecodeInto(bytes, size, &failure, &result.image, &too_large)) {
        result.ok = true;
        return result;
    }
    result.image = {};
    if (too_large) {
        result.error = "image is larger than " + std::to_string(kMaxImageSide) + " pixels a side";
        return result;
    }
    const std::string text = failure.message[0] != '\0' ? failure.message : "unknown error";
    const bool truncated = text.find("Premature end") != std::string::npos ||
                           text.find("end of file") != std::string::npos ||
                           text.find("Empty input") != std::string::npos;
    const bool unsupported = text.find("Unsupported") != std::string::npos;
    result.error = (truncated     ? "truncated JPEG data ("
                    : unsupported ? "unsupported JPEG image ("
                                  : "corrupt JPEG data (") +
                   text + ")";
    return result;
}

}  // namespace nevrane
