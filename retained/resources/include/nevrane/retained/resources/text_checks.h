#pragma once
// Byte-level checks shared by glyph and image admission and by fragment validation.
#include <string_view>

namespace nevrane {

// True when text starts with prefix; the empty prefix starts every text.
bool has_prefix(std::string_view text, std::string_view prefix);

// True when every byte is 0-9, a-f or A-F; the empty text counts as hexadecimal.
bool is_hex_text(std::string_view text);

}  // namespace nevrane
