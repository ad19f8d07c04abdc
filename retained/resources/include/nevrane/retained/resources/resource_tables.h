#pragma once
// The store's per-kind resource tables: one growable column per record field, row r of every
// column belonging to the same resource. Rows are appended on publish and read back as records.
#include <cstdint>
#include <string>
#include <vector>

#include "nevrane/retained/resources/resource_records.h"

namespace nevrane {

struct paint_table {
    std::vector<std::string> id;
    std::vector<std::int32_t> red, green, blue, alpha, radius, borderWidth, opacity;

    std::int32_t row_count() const { return static_cast<std::int32_t>(id.size()); }
    void append(paint_resource paint);
    paint_resource at_row(std::int32_t row) const;
    void clear();
};

struct image_table {
    std::vector<std::string> id, kind;
    std::vector<std::int32_t> generation, width, height, sizeBytes;
    std::vector<std::string> format, colorSpace, alphaMode, state;
    std::vector<bool> resident;
    std::vector<std::string> contentIdentity, payload, source;

    std::int32_t row_count() const { return static_cast<std::int32_t>(id.size()); }
    void append(image_resource image);
    image_resource at_row(std::int32_t row) const;
    void clear();
};

struct glyph_alpha_table {
    std::vector<std::string> id;
    std::vector<std::int32_t> width, height, stride, sizeBytes;
    std::vector<std::string> format, payload, source;

    std::int32_t row_count() const { return static_cast<std::int32_t>(id.size()); }
    void append(glyph_alpha_resource glyph);
    // The format column is not read: the only admitted format is written back instead.
    glyph_alpha_resource at_row(std::int32_t row) const;
    void clear();
};

struct clip_table {
    std::vector<std::string> id;
    std::vector<std::int32_t> x, y, width, height, radius;

    std::int32_t row_count() const { return static_cast<std::int32_t>(id.size()); }
    void append(clip_resource clip);
    clip_resource at_row(std::int32_t row) const;
    void clear();
};

struct transform_table {
    std::vector<std::string> id;
    std::vector<std::int32_t> translateX, translateY, scaleX, scaleY, rotation;

    std::int32_t row_count() const { return static_cast<std::int32_t>(id.size()); }
    void append(transform_resource transform);
    transform_resource at_row(std::int32_t row) const;
    void clear();
};

}  // namespace nevrane
