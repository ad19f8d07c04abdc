#pragma once
// Valid records of each kind for tests; each test changes the fields it is about.
#include <cstdint>
#include <string>

#include "nevrane/retained/resources/resource_records.h"

namespace nevrane::samples {

inline paint_resource paint(const std::string& id) { return {id, 255, 128, 0, 255, 6, 1, 90}; }

// A ready image whose payload spells its pixels in lower-case hexadecimal.
inline image_resource ready_image(const std::string& id, std::int32_t generation, std::int32_t width = 1,
                                  std::int32_t height = 1) {
    const std::int32_t size = width * height * 4;
    return {id,
            "image",
            generation,
            width,
            height,
            size,
            "bgra8-hex",
            "srgb",
            "straight",
            "ready",
            true,
            "c-" + id,
            std::string(static_cast<std::size_t>(size) * 2, 'a'),
            "net"};
}

inline image_resource placeholder_image(const std::string& id, std::int32_t generation) {
    return {id, "image", generation, 0, 0, 0, "bgra8-hex", "srgb", "straight", "loading", false, "c-" + id, "", "net"};
}

// "sha256:" and 64 digits, the last ones taken from `tail` so that ids can differ.
inline std::string digest_id(const std::string& tail = "") {
    std::string digits(64, '0');
    digits.replace(64 - tail.size(), tail.size(), tail);
    return "sha256:" + digits;
}

inline glyph_alpha_resource glyph(const std::string& id, std::int32_t width = 1, std::int32_t height = 1) {
    const std::int32_t size = width * height;
    return {id,    width, height, width, size, "a8-unorm-hex", std::string(static_cast<std::size_t>(size) * 2, 'f'),
            "font"};
}

inline clip_resource clip(const std::string& id) { return {id, -4, 10, 200, 80, 12}; }

inline transform_resource transform(const std::string& id) { return {id, 10, -20, 100, 150, 45000}; }

}  // namespace nevrane::samples
