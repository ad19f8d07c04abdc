#pragma once
// Field validation of each resource kind: the empty text when the record may be admitted,
// otherwise the message of the first failing test. Pure: they read the record only.
#include <string>

#include "nevrane/retained/resources/resource_records.h"

namespace nevrane {

// Includes the id-length rule that admission applies after the field tests.
std::string validate_paint(const paint_resource& paint);
std::string validate_image(const image_resource& image);
std::string validate_glyph_alpha(const glyph_alpha_resource& glyph);
std::string validate_clip(const clip_resource& clip);
std::string validate_transform(const transform_resource& transform);

}  // namespace nevrane
