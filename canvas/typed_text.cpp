#include "canvas/typed_text.h"

namespace nevrane {

namespace {

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-8 bytes of a scalar value; answers their count.
std::size_t EncodeUtf8(std::uint32_t c, char bytes[4]) {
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

void ClearComposition(canvas_window& window, bool composing) {
    window.text.composing = composing;
    window.text.composition.clear();
    ++window.text.composition_revision;
}

}  // namespace

void AppendTypedUnit(canvas_window& window, std::uint32_t unit) {
    text_input_state& text = window.text;
    if (IsHighSurrogate(unit)) {
        text.pending_high_surrogate = static_cast<std::uint16_t>(unit);
        return;
    }
    std::uint32_t code_point = unit;
    if (IsLowSurrogate(unit)) {
        const std::uint32_t high = text.pending_high_surrogate;
        text.pending_high_surrogate = 0;
        if (high == 0) return;
        code_point = 0x10000 + (high - 0xD800) * 0x400 + (unit - 0xDC00);
    } else {
        text.pending_high_surrogate = 0;
    }
    AppendTypedCodePoint(window, code_point);
}

void AppendTypedCodePoint(canvas_window& window, std::uint32_t c) {
    if (c < 32 || c == 127 || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) return;
    char bytes[4];
    const std::size_t count = EncodeUtf8(c, bytes);
    text_input_state& text = window.text;
    if (text.typed.size() + count > kTypedTextLimit) return;
    text.typed.append(bytes, count);
    ++text.typed_revision;
}

void StartComposition(canvas_window& window) {
    ClearComposition(window, true);
    PlaceImeWindows(window);
}

void EndComposition(canvas_window& window) { ClearComposition(window, false); }

bool HandleComposition(canvas_window&, message_lparam) { return false; }

void PlaceImeWindows(canvas_window& window) {
    const text_input_state& text = window.text;
    if (window.window == native_window::none || text.caret_x < 0 || text.caret_y < 0 || text.caret_height <= 0) return;
    // Positioning needs the system's input-method windows, which no backend offers yet.
}

}  // namespace nevrane
