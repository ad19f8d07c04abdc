// Image bytes from anywhere: decoding never crashes, and an accepted image has a size within the
// limits and exactly the bytes that size needs.
#include "canvas/images/image_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nevrane::image_decoding result = nevrane::decode_image(data, size);
    if (result.ok) {
        const auto& image = result.image;
        if (image.width < 1 || image.height < 1 || image.width > nevrane::kMaxImageSide ||
            image.height > nevrane::kMaxImageSide) {
            std::abort();
        }
        if (image.bytes.size() != static_cast<std::size_t>(image.width) * image.height * 4) std::abort();
        if (!result.error.empty()) std::abort();
    } else if (result.error.empty()) {
        std::abort();
    }
    return 0;
}
