/*
 * Chooses a decoder by the leading bytes, never by a file name: decode_image asks
 * sniff_image_format, then passes the whole buffer on to that format's decoder or fills in an
 * error itself.
 */
#include "canvas/images/image_codec.h"

#include <cstring>

namespace nevrane {

image_format sniff_image_format(const std::uint8_t* bytes, std::size_t size) {
    static const std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size test comes first, so memcmp never reads past a short buffer; 7 bytes of a PNG give
    // unknown.
    if (size >= sizeof png_signature && std::memcmp(bytes, png_signature, sizeof png_signature) == 0) {
        return image_format::png;
    }
    // Start of image, then the first marker.
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return image_format::jpeg;
    return image_format::unknown;
}

image_decoding decode_image(const std::uint8_t* bytes, std::size_t size) {
    switch (sniff_image_format(bytes, size)) {
        case image_format::png:
            return decode_png(bytes, size);
        case image_format::jpeg:
            return decode_jpeg(bytes, size);
        case image_format::unknown:
            break;
    }
    image_decoding result;
    result.error = size == 0 ? "the file is empty" : "not a PNG or JPEG image";
    return result;
}

}  // namespace nevrane
