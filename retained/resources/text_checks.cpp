#include "nevrane/retained/resources/text_checks.h"

#include <cstdint>
#include <cstring>

namespace nevrane {
namespace {

constexpr std::uint64_t lanes(std::uint8_t byte) { return 0x0101010101010101ULL * byte; }

// Per byte lane of x (every lane below 0x80): 0x80 where the lane is at least `low`.
constexpr std::uint64_t lanes_at_least(std::uint64_t x, std::uint8_t low) {
    return (x + lanes(static_cast<std::uint8_t>(0x80 - low))) & lanes(0x80);
}

// Per byte lane of x (every lane below 0x80): 0x80 where the lane is at most `high`.
constexpr std::uint64_t lanes_at_most(std::uint64_t x, std::uint8_t high) {
    return (lanes(static_cast<std::uint8_t>(0x80 + high)) - x) & lanes(0x80);
}

// Eight bytes at once: payloads reach two million digits, so the check runs word by word.
bool hex_word(std::uint64_t x) {
    if (x & lanes(0x80)) return false;
    const std::uint64_t digit = lanes_at_least(x, '0') & lanes_at_most(x, '9');
    const std::uint64_t folded = x | lanes(0x20);  // 'A'..'F' -> 'a'..'f'
    const std::uint64_t letter = lanes_at_least(folded, 'a') & lanes_at_most(folded, 'f');
    return (digit | letter) == lanes(0x80);
}

bool hex_byte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool has_prefix(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool is_hex_text(std::string_view text) {
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        if (!hex_word(word)) return false;
    }
    for (; i < size; ++i) {
        if (!hex_byte(static_cast<unsigned char>(data[i]))) return false;
    }
    return true;
}

}  // namespace nevrane
