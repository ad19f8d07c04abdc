/*
 * Converts text between UTF-8, UTF-16 and code points, in strict forms that refuse malformed input
 * and lenient forms that repair it. Both UTF-8 readers go through DecodeOne and differ only in
 * what they do with its 0 answer: the strict one gives up, the lenient one emits U+FFFD and moves
 * on by one byte. Everything that writes UTF-8 ends in encode_utf8, which relies on its callers to
 * have sorted out surrogates first.
 */
#include "nevrane/runtime/unicode_text.h"

#include <cstdint>

namespace nevrane {

namespace {

// Decodes the sequence at text[i]; answers its length and the value, or 0 when it is not a
// valid, shortest-form sequence of a scalar value.
std::size_t DecodeOne(std::string_view text, std::size_t i, std::uint32_t& code) {
    // The caller must pass i below text.size(); this read is not checked.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t extra;
    std::uint32_t minimum;
    // C0 and C1 are left out because they could only start overlong forms of ASCII, and leads
    // above F4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, code = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, code = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, code = lead & 0x07u, minimum = 0x10000;
    } else {
        return 0;
    }
    // Since i is below the size, the subtraction cannot wrap. For "x\xe2\x82" at i = 1, two bytes
    // remain and extra is 2, so the sequence is cut short and refused before any read past the
    // end.
    if (text.size() - i <= extra) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    // The lead byte alone does not rule out every bad form: E0 80 AF decodes to 0x2F, below the
    // 0x800 minimum, and ED A0 80 decodes to the surrogate 0xD800.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return extra + 1;
}

}  // namespace

std::optional<std::u16string> utf8_to_utf16(const std::string& text) {
    std::u16string out;
    // Enough for any input, as no UTF-8 sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = DecodeOne(text, i, code);
        if (length == 0) return std::nullopt;
        if (code >= 0x10000) {
            // U+1F600 becomes 0xF600 here; its top ten bits, 0x3D, give 0xD83D and its low ten,
            // 0x200, give 0xDE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

std::u32string utf8_to_code_points_lenient(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = DecodeOne(text, i, code);
        out.push_back(length == 0 ? U'\uFFFD' : static_cast<char32_t>(code));
        // Stepping a single byte after a failure lets a valid character right behind the bad byte
        // still be found, and guarantees that the loop advances.
        i += length == 0 ? 1 : length;
    }
    return out;
}

std::string utf8_lenient(std::string_view text) {
    std::string out;
    // Only a starting size: each replaced byte grows to three, so the string may still reallocate.
    out.reserve(text.size());
    for (const char32_t c : utf8_to_code_points_lenient(text)) {
        char bytes[4];
        out.append(bytes, encode_utf8(static_cast<std::uint32_t>(c), bytes));
    }
    return out;
}

std::optional<std::string> utf16_to_utf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        std::uint32_t code = text[i];
        // A low surrogate seen here has no partner, because a proper pair is consumed whole below.
        if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 1 >= size) return std::nullopt;
            const std::uint32_t low = text[i + 1];
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Reverses the split: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        char bytes[4];
        out.append(bytes, encode_utf8(code, bytes));
    }
    return out;
}

std::string utf16_to_utf8_lenient(const std::uint16_t* units, std::size_t count, unpaired_surrogate unpaired) {
    std::string out;
    out.reserve(count);
    char bytes[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t code = units[i];
        const bool high = code >= 0xD800 && code <= 0xDBFF;
        const bool low = code >= 0xDC00 && code <= 0xDFFF;
        // The bound is tested before units[i + 1] is read, so a high surrogate at the end counts
        // as unpaired.
        if (high && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        } else if (high || low) {
            if (unpaired == unpaired_surrogate::drop) continue;
            code = 0xFFFD;
        }
        out.append(bytes, encode_utf8(code, bytes));
    }
    return out;
}

// Writes one to four bytes without a terminator and answers how many. The value is not checked, so
// it must be at most 0x10FFFF and no surrogate.
std::size_t encode_utf8(std::uint32_t code_point, char bytes[4]) {
    const std::uint32_t c = code_point;
    if (c < 0x80) {
        bytes[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        // For the euro sign, 0x20AC, the three bytes come out as E2 82 AC.
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<char>(0xF0 | (c >> 18));
    bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

}  // namespace nevrane
