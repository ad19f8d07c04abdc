#pragma once
// The five retained resource records. Plain values: owned byte-string texts, signed 32-bit
// numbers; two records are equal when every field is equal, the identity included.
#include <cstdint>
#include <string>

namespace nevrane {

struct paint_resource {
    std::string id;
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    std::int32_t alpha = 0;
    std::int32_t radius = 0;
    std::int32_t borderWidth = 0;
    std::int32_t opacity = 0;

    friend bool operator==(const paint_resource&, const paint_resource&) = default;
};

struct image_resource {
    std::string id;
    std::string kind;
    std::int32_t generation = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t sizeBytes = 0;
    std::string format;
    std::string colorSpace;
    std::string alphaMode;
    std::string state;
    bool resident = false;
    std::string contentIdentity;
    std::string payload;  // BGRA8 bytes as hexadecimal digits, rows of `width` pixels
    std::string source;

    friend bool operator==(const image_resource&, const image_resource&) = default;
};

struct glyph_alpha_resource {
    std::string id;  // "sha256:" and 64 hexadecimal digits
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
    std::int32_t sizeBytes = 0;
    std::string format;
    std::string payload;  // A8 coverage bytes as hexadecimal digits
    std::string source;

    friend bool operator==(const glyph_alpha_resource&, const glyph_alpha_resource&) = default;
};

struct clip_resource {
    std::string id;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t radius = 0;

    friend bool operator==(const clip_resource&, const clip_resource&) = default;
};

struct transform_resource {
    std::string id;
    std::int32_t translateX = 0;
    std::int32_t translateY = 0;
    std::int32_t scaleX = 0;
    std::int32_t scaleY = 0;
    std::int32_t rotation = 0;

    friend bool operator==(const transform_resource&, const transform_resource&) = default;
};

}  // namespace nevrane
