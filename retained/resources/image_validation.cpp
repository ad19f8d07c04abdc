/*
 * Validates an image record in two stages: the fields common to every state, then the rules of its
 * state. A ready image must carry pixels of exactly the declared size, while the other admitted
 * states must carry none. The first failing test decides the message.
 */
#include "retained/resources/range_checks.h"
#include "nevrane/retained/resources/resource_validation.h"
#include "nevrane/retained/resources/text_checks.h"
#include "nevrane/runtime/format_message.h"

namespace nevrane {
namespace {

// Whole-text, case-sensitive comparison: "sRGB" does not match "srgb".
bool one_of(const std::string& text, std::initializer_list<const char*> admitted) {
    for (const char* candidate : admitted) {
        if (text == candidate) return true;
    }
    return false;
}

std::string validate_ready_image(const image_resource& i) {
    if (!i.resident) return format_message("render image {0} ready state requires resident pixels", {i.id});
    // At the largest dimensions 512 * 512 * 4 is 1048576, so these bounds alone enforce the byte
    // limit named in the size message.
    if (!within(i.width, 1, 512) || !within(i.height, 1, 512)) {
        return format_message("render image {0} dimensions must be within 1..512", {i.id});
    }
    // Both dimensions are at most 512 here, so the products stay far inside 32 bits.
    if (i.width * i.height * 4 != i.sizeBytes) {
        return format_message("render image {0} byte size must equal width*height*4 within 1048576 bytes", {i.id});
    }
    // A 2 x 1 image has 8 bytes and needs 16 digits. The size already equals a positive product,
    // so the cast cannot turn a negative into a huge length.
    if (static_cast<std::size_t>(i.sizeBytes) * 2 != i.payload.size()) {
        return format_message("render image {0} BGRA8 hex payload length must equal sizeBytes*2", {i.id});
    }
    // The only test that reads the whole payload runs last, when its length is known to be at most
    // 2097152 digits.
    if (!is_hex_text(i.payload)) {
        return format_message("render image {0} BGRA8 payload contains a non-hexadecimal byte", {i.id});
    }
    return {};
}

}  // namespace

std::string validate_image(const image_resource& i) {
    if (i.id.empty() || i.id.size() > 64 || i.contentIdentity.empty() || i.contentIdentity.size() > 64 ||
        i.source.empty()) {
        return "render image requires id/content identity of at most 64 bytes and a source";
    }
    if (i.kind != "image") return format_message("render image {0} requires kind=image, received {1}", {i.id, i.kind});
    // A record left at its default generation of 0 is refused.
    if (i.generation <= 0) return format_message("render image {0} requires a positive generation", {i.id});
    if (i.format != "bgra8-hex") {
        return format_message("render image {0} format {1} is unsupported; admitted format is bgra8-hex",
                              {i.id, i.format});
    }
    if (!one_of(i.colorSpace, {"srgb", "linear-srgb", "display-p3", "rec2020"})) {
        return format_message(
            "render image {0} colorSpace {1} is unsupported; admitted named SDR spaces are srgb, linear-srgb, "
            "display-p3, and rec2020",
            {i.id, i.colorSpace});
    }
    if (i.alphaMode != "straight") return format_message("render image {0} requires alphaMode=straight", {i.id});
    // Unknown states end here, so whatever passes the ready branch below is loading, empty or
    // error.
    if (!one_of(i.state, {"ready", "loading", "empty", "error"})) {
        return format_message("render image {0} has unsupported state {1}", {i.id, i.state});
    }
    if (i.state == "ready") return validate_ready_image(i);
    // A placeholder may still state its dimensions: a loading image of 64 x 64 passes with no
    // pixels, and the 512 limit is applied only to ready images.
    if (i.resident || i.sizeBytes != 0 || !i.payload.empty() || i.width < 0 || i.height < 0) {
        return format_message("render image {0} placeholder state requires nonresident empty payload metadata", {i.id});
    }
    return {};
}

}  // namespace nevrane
