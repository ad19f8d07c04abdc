#pragma once
// Key texts of retained resources: the lookup keys the key indexes file entries under, and the
// versioned canonical keys that spell out every field of a record. Every text inside a key is
// length-prefixed, so no escaping is needed and "|" or ":" inside a text cannot forge a key.
#include <cstdint>
#include <string>

#include "nevrane/retained/resources/resource_records.h"

namespace nevrane {

// "<byte length>:<text>", for example "3:abc" and "0:".
std::string length_prefixed(const std::string& text);

// "<kind length>:<kind>:<id length>:<id>:<number>", for example "5:paint:3:abc:0".
std::string resource_lookup_key(const std::string& kind, const std::string& id, std::int32_t number);

std::string paint_key(const paint_resource& paint);
std::string image_key(const image_resource& image);
std::string glyph_key(const glyph_alpha_resource& glyph);
std::string clip_key(const clip_resource& clip);
std::string transform_key(const transform_resource& transform);

// The same keys appended to `out`, so that a caller comparing many keys can reuse one buffer.
void append_paint_key(std::string& out, const paint_resource& paint);
void append_image_key(std::string& out, const image_resource& image);
void append_glyph_key(std::string& out, const glyph_alpha_resource& glyph);
void append_clip_key(std::string& out, const clip_resource& clip);
void append_transform_key(std::string& out, const transform_resource& transform);

}  // namespace nevrane
