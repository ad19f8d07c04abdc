// Keys are written field by field into one buffer: lookups build one per resource, reference
// and owner of every request, and prepared work builds every canonical key twice.
#include "nevrane/retained/resources/resource_keys.h"

#include "retained/resources/key_text.h"

namespace nevrane {

// The length counts bytes and is written before the text, so a reader of the key knows where the
// text ends whatever characters it holds.
std::string length_prefixed(const std::string& text) {
    std::string out;
    // Twelve extra bytes hold the longest 32-bit decimal, eleven characters with its sign, and the
    // colon.
    out.reserve(text.size() + 12);
    key_text(out).prefixed(text);
    return out;
}

std::string resource_lookup_key(const std::string& kind, const std::string& id, std::int32_t number) {
    std::string out;
    // 36 covers the worst case: two ten-digit lengths with their colons take 22, the two
    // separators 2 and a signed number 11, which makes 35.
    out.reserve(kind.size() + id.size() + 36);
    key_text(out).prefixed(kind).raw(":").prefixed(id).raw(":").number(number);
    return out;
}

// The key layouts read as one line of fields each, wrapped by hand.
// clang-format off
void append_paint_key(std::string& out, const paint_resource& p) {
    // Fields are told apart by position alone, so their order is part of the key. The opening
    // literal keeps a paint and a clip with equal ids from sharing a key.
    key_text(out).raw("paint-v1").then_prefixed(p.id).then_number(p.red).then_number(p.green).then_number(p.blue)
        .then_number(p.alpha).then_number(p.radius).then_number(p.borderWidth).then_number(p.opacity);
}

void append_image_key(std::string& out, const image_resource& i) {
    // resident goes out as a bare true or false behind its own separator; neither word can hold a
    // bar, so it needs no length.
    key_text(out).raw("image-v1").then_prefixed(i.id).then_prefixed(i.kind).then_number(i.generation)
        .then_number(i.width).then_number(i.height).then_number(i.sizeBytes).then_prefixed(i.format)
        .then_prefixed(i.colorSpace).then_prefixed(i.alphaMode).then_prefixed(i.state).raw("|").flag(i.resident)
        .then_prefixed(i.contentIdentity).then_prefixed(i.payload).then_prefixed(i.source);
}

void append_glyph_key(std::string& out, const glyph_alpha_resource& g) {
    key_text(out).raw("glyph-v1").then_prefixed(g.id).then_number(g.width).then_number(g.height)
        .then_number(g.stride).then_number(g.sizeBytes).then_prefixed(g.format).then_prefixed(g.payload)
        .then_prefixed(g.source);
}

void append_clip_key(std::string& out, const clip_resource& c) {
    key_text(out).raw("clip-v1").then_prefixed(c.id).then_number(c.x).then_number(c.y).then_number(c.width)
        .then_number(c.height).then_number(c.radius);
}

void append_transform_key(std::string& out, const transform_resource& t) {
    key_text(out).raw("transform-v1").then_prefixed(t.id).then_number(t.translateX).then_number(t.translateY)
        .then_number(t.scaleX).then_number(t.scaleY).then_number(t.rotation);
}
// clang-format on

namespace {

template <typename Record>
std::string key_of(const Record& record, std::size_t texts, void (*append)(std::string&, const Record&)) {
    std::string out;
    // 96 is an estimate for the tag, separators, lengths and numbers. Seven eleven-character
    // numbers with their bars already take 84, so extreme values can make the string grow again,
    // which changes the cost but not the bytes.
    out.reserve(texts + 96);
    append(out, record);
    return out;
}

}  // namespace

std::string paint_key(const paint_resource& p) { return key_of(p, p.id.size(), &append_paint_key); }

std::string image_key(const image_resource& i) {
    // All nine texts are summed because the payload can outweigh the other fields; a text left out
    // here would cost a reallocation and leave the key the same.
    const std::size_t texts = i.id.size() + i.kind.size() + i.format.size() + i.colorSpace.size() + i.alphaMode.size() +
                              i.state.size() + i.contentIdentity.size() + i.payload.size() + i.source.size();
    return key_of(i, texts, &append_image_key);
}

std::string glyph_key(const glyph_alpha_resource& g) {
    return key_of(g, g.id.size() + g.format.size() + g.payload.size() + g.source.size(), &append_glyph_key);
}

std::string clip_key(const clip_resource& c) { return key_of(c, c.id.size(), &append_clip_key); }
std::string transform_key(const transform_resource& t) { return key_of(t, t.id.size(), &append_transform_key); }

}  // namespace nevrane
