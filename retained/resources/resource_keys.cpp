#include "retained/resources/resource_keys.h"

#include "runtime/format_message.h"
#include "runtime/value_text.h"

namespace nevrane {
namespace {

std::string byte_length(const std::string& text) {
    // Lengths are written as signed 32-bit values; every text that reaches a key is far shorter.
    return decimal_text(static_cast<std::int32_t>(text.size()));
}

}  // namespace

std::string length_prefixed(const std::string& text) {
    return format_message("{0}:{1}", {byte_length(text), text});
}

std::string resource_lookup_key(const std::string& kind, const std::string& id, std::int32_t number) {
    return format_message("{0}:{1}:{2}:{3}:{4}",
                          {byte_length(kind), kind, byte_length(id), id, decimal_text(number)});
}

std::string paint_key(const paint_resource& p) {
    return format_message("paint-v1|{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}",
                          {length_prefixed(p.id), decimal_text(p.red), decimal_text(p.green),
                           decimal_text(p.blue), decimal_text(p.alpha), decimal_text(p.radius),
                           decimal_text(p.borderWidth), decimal_text(p.opacity)});
}

std::string image_key(const image_resource& i) {
    return format_message(
        "image-v1|{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}|{8}|{9}|{10}|{11}|{12}|{13}",
        {length_prefixed(i.id), length_prefixed(i.kind), decimal_text(i.generation),
         decimal_text(i.width), decimal_text(i.height), decimal_text(i.sizeBytes),
         length_prefixed(i.format), length_prefixed(i.colorSpace), length_prefixed(i.alphaMode),
         length_prefixed(i.state), bool_text(i.resident), length_prefixed(i.contentIdentity),
         length_prefixed(i.payload), length_prefixed(i.source)});
}

std::string glyph_key(const glyph_alpha_resource& g) {
    return format_message("glyph-v1|{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}",
                          {length_prefixed(g.id), decimal_text(g.width), decimal_text(g.height),
                           decimal_text(g.stride), decimal_text(g.sizeBytes), length_prefixed(g.format),
                           length_prefixed(g.payload), length_prefixed(g.source)});
}

std::string clip_key(const clip_resource& c) {
    return format_message("clip-v1|{0}|{1}|{2}|{3}|{4}|{5}",
                          {length_prefixed(c.id), decimal_text(c.x), decimal_text(c.y),
                           decimal_text(c.width), decimal_text(c.height), decimal_text(c.radius)});
}

std::string transform_key(const transform_resource& t) {
    return format_message("transform-v1|{0}|{1}|{2}|{3}|{4}|{5}",
                          {length_prefixed(t.id), decimal_text(t.translateX), decimal_text(t.translateY),
                           decimal_text(t.scaleX), decimal_text(t.scaleY), decimal_text(t.rotation)});
}

}  // namespace nevrane
