/*
 * Keeps an input method's text as a bounded run of code points, decodes foreign UTF-8 into code
 * points and encodes the held text as UTF-16. Neither replace nor utf16 filters values, so
 * surrogates and zeros have to be dropped earlier, in code_points_from_utf8.
 */
#include "canvas/platform/x11/input/preedit_text.h"

#include <algorithm>

namespace nevrane {

void preedit_text::replace(long first, long length, std::u32string_view inserted) {
    const std::size_t size = text_.size();
    const std::size_t start = first <= 0 ? 0 : std::min(static_cast<std::size_t>(first), size);
    const std::size_t count = length <= 0 ? 0 : std::min(static_cast<std::size_t>(length), size - start);
    text_.erase(start, count);
    // Measured after the erase, so a full text can still be edited: replacing 4 of 1024 characters
    // with 6 leaves room for 4, and the last 2 inserted are cut while the tail stays.
    const std::size_t room = kMaxCharacters - text_.size();
    text_.insert(start, inserted.substr(0, room));
}

std::u16string preedit_text::utf16() const {
    std::u16string units;
    units.reserve(text_.size());
    for (const char32_t c : text_) {
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600, giving the pair D83D DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return units;
}

std::u32string code_points_from_utf8(std::string_view text, std::size_t max_characters) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size() && out.size() < max_characters) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1Fu, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0Fu, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07u, minimum = 0x10000;
        } else {
            ++i;
            continue;
        }
        bool valid = text.size() - i > static_cast<std::size_t>(extra);
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (!valid) {
            // Step one byte, not the whole sequence: in E2 41 the 41 is still read as 'A'.
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        // Well-formed sequences with a bad value are skipped whole: E0 80 80 is overlong, ED A0 80
        // is the surrogate D800.
        if (code == 0 || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) continue;
        out.push_back(static_cast<char32_t>(code));
    }
    return out;
}

}  // namespace nevrane
