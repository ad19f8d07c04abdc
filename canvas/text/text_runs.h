#pragma once
// The byte rules of text drawing, shared by every backend: printable ASCII is drawn in runs and
// every other UTF-8 sequence as one "?".
#include "canvas/platform/text_face.h"

#include <cstddef>
#include <string>

namespace nevrane {

// The size classes of DrawTextStyled.
struct text_size_class {
    int face_pixels;      // 15, 20 or 28
    int baseline_offset;  // 12, 16 or 23: from the text's top edge to its baseline
};
text_size_class text_size_class_for(int size);

// Length of the UTF-8 sequence starting at text[i] (1 for anything malformed).
std::size_t utf8_sequence_length(const unsigned char* text, std::size_t i, std::size_t length);

// Sets the pen to (x, baseline_y) and draws text with the byte rules above.
void draw_text_runs(text_face& face, float x, float baseline_y, const std::string& text);

// Calls draw(code) for each glyph the byte rules above draw, left to right: the byte itself for
// printable ASCII, '?' once for any other UTF-8 sequence.
template <typename Draw>
void for_each_drawn_code(const std::string& text, Draw draw) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t length = text.size();
    std::size_t i = 0;
    while (i < length) {
        if (bytes[i] >= 32 && bytes[i] <= 126) {
            draw(bytes[i]);
            ++i;
        } else {
            draw(static_cast<unsigned char>('?'));
            i += utf8_sequence_length(bytes, i, length);
        }
    }
}

}  // namespace nevrane
