#pragma once
// Conversions between UTF-8 and UTF-16. The strict ones refuse invalid input; the lenient one
// turns text from the system into UTF-8 whatever it holds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nevrane {

// Rejects overlong forms, encoded surrogates, values past U+10FFFF and truncated sequences.
std::optional<std::u16string> utf8_to_utf16(const std::string& text);
// Rejects unpaired surrogates.
std::optional<std::string> utf16_to_utf8(const std::u16string& text);

// What the lenient conversion does with a surrogate that has no partner.
enum class unpaired_surrogate { replace, drop };
// Pairs are joined; an unpaired surrogate becomes U+FFFD or is left out.
std::string utf16_to_utf8_lenient(const std::uint16_t* units, std::size_t count, unpaired_surrogate unpaired);

// The scalar values of UTF-8 text from outside: a byte that does not start a valid sequence
// becomes U+FFFD, and decoding goes on after it; never reads past the end.
std::u32string utf8_to_code_points_lenient(std::string_view text);
// The same text as valid UTF-8 (invalid bytes replaced by U+FFFD).
std::string utf8_lenient(std::string_view text);

// Writes the UTF-8 bytes of one scalar value (at most U+10FFFF, not a surrogate) and answers
// their count.
std::size_t encode_utf8(std::uint32_t code_point, char bytes[4]);

}  // namespace nevrane
