/*
 * Decodes UTF-8 into code points and records the starting byte of each, taking sequence boundaries
 * from utf8_sequence_length so that decoding and drawing split text alike.
 */
#include "canvas/text/utf8_text.h"

#include "canvas/text/text_runs.h"

namespace nevrane {

namespace {
// The payload bits of a lead byte of a sequence of this length.
constexpr unsigned char kLeadBits[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
}  // namespace

decoded_text decode_utf8(std::string_view text) {
    decoded_text decoded;
    decoded.code_points.reserve(text.size());
    decoded.byte_offsets.reserve(text.size() + 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = utf8_sequence_length(bytes, i, text.size());
        char32_t code = kReplacementCharacter;
        // A length of 1 means either ASCII or a malformed byte; only a byte below 0x80 is decoded.
        if (length > 1 || bytes[i] < 0x80) {
            // E2 82 AC goes 0x02, 0x82, 0x20AC.
            code = bytes[i] & kLeadBits[length];
            for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        decoded.code_points.push_back(code);
        decoded.byte_offsets.push_back(i);
        i += length;
    }
    decoded.byte_offsets.push_back(text.size());
    return decoded;
}

}  // namespace nevrane
