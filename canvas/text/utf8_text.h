#pragma once
// UTF-8 as code points for shaping, with the byte where each one starts, so that what shaping
// answers in code points can be told in bytes again.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nevrane {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct decoded_text {
    std::u32string code_points;
    // byte_offsets[i] is where code point i starts; one more entry holds the text's length.
    std::vector<std::size_t> byte_offsets;
};

// Every maximal invalid sequence (as utf8_sequence_length delimits it) becomes U+FFFD; nothing
// past text.size() is read.
decoded_text decode_utf8(std::string_view text);

}  // namespace nevrane
