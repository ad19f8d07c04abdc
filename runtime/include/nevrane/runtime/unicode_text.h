#pragma once
// Strict conversions between UTF-8 and UTF-16: invalid input is refused, never replaced.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace nevrane {

// Rejects overlong forms, encoded surrogates, values past U+10FFFF and truncated sequences.
std::optional<std::u16string> utf8_to_utf16(const std::string& text);
// Rejects unpaired surrogates.
std::optional<std::string> utf16_to_utf8(const std::u16string& text);

// Writes the UTF-8 bytes of one scalar value (at most U+10FFFF, not a surrogate) and answers
// their count.
std::size_t encode_utf8(std::uint32_t code_point, char bytes[4]);

}  // namespace nevrane
