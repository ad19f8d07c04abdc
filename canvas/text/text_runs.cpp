/*
 * Turns UTF-8 text into draws on a text_face that is handed printable ASCII only. draw_text_runs
 * walks the bytes once: a stretch of printable bytes goes out as one run, anything else as a
 * single "?" that skips as many bytes as utf8_sequence_length says. That length is at least 1 for
 * every input, so a loop that adds it to its index keeps moving forward.
 */
#include "canvas/text/text_runs.h"

namespace nevrane {

// Only exactly 330 picks the 28 pixel face: 329 and 331 both give {20, 16}. Anything up to 249,
// zero and negatives included, gives {15, 12}.
text_size_class text_size_class_for(int size) {
    if (size <= 249) return {15, 12};
    if (size == 330) return {28, 23};
    return {20, 16};
}

namespace {

// The bound is tested before the byte is read, so a sequence cut off by the end of the text counts
// as malformed.
bool is_continuation(const unsigned char* text, std::size_t at, std::size_t length) {
    return at < length && (text[at] & 0xC0) == 0x80;
}

bool is_printable(unsigned char byte) { return byte >= 32 && byte <= 126; }

}  // namespace

std::size_t utf8_sequence_length(const unsigned char* text, std::size_t i, std::size_t length) {
    if (i >= length) return 1;
    const unsigned char lead = text[i];
    if (lead >= 0xC2 && lead <= 0xDF) {
        return is_continuation(text, i + 1, length) ? 2 : 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!is_continuation(text, i + 1, length) || !is_continuation(text, i + 2, length)) return 1;
        // The second byte alone separates the bad three-byte forms. After an answer of 1 the
        // remaining bytes are judged separately, so E0 9F 80 is drawn as three "?".
        const unsigned char second = text[i + 1];
        if (lead == 0xE0 && second <= 0x9F) return 1;  // overlong
        if (lead == 0xED && second > 0x9F) return 1;   // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!is_continuation(text, i + 1, length) || !is_continuation(text, i + 2, length) ||
            !is_continuation(text, i + 3, length)) {
            return 1;
        }
        const unsigned char second = text[i + 1];
        if (lead == 0xF0 && second <= 0x8F) return 1;  // overlong
        if (lead == 0xF4 && second > 0x8F) return 1;   // beyond U+10FFFF
        return 4;
    }
    // ASCII, stray continuation bytes, C0, C1 and F5..FF all stand alone.
    return 1;
}

void draw_text_runs(text_face& face, float x, float baseline_y, const std::string& text) {
    if (text.empty() || !face.usable()) return;
    static const unsigned char question_mark = '?';
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t length = text.size();
    face.set_pen(x, baseline_y);
    std::size_t i = 0;
    while (i < length) {
        if (is_printable(bytes[i])) {
            std::size_t end = i + 1;
            while (end < length && is_printable(bytes[end])) ++end;
            face.draw_run(bytes + i, end - i);
            i = end;
        } else {
            face.draw_run(&question_mark, 1);
            i += utf8_sequence_length(bytes, i, length);
        }
    }
}

}  // namespace nevrane
