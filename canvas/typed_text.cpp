/*
 * Collects typed characters and composition state in a window's text_input_state. UTF-16 units
 * enter through AppendTypedUnit, which joins surrogate pairs and passes whole code points to
 * AppendTypedCodePoint, where they are filtered and stored as UTF-8. Revision counters advance
 * with each stored character and each composition start or end.
 */
#include "canvas/typed_text.h"

#include "nevrane/runtime/unicode_text.h"

namespace nevrane {

namespace {

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void ClearComposition(canvas_window& window, bool composing) {
    window.text.composing = composing;
    window.text.composition.clear();
    ++window.text.composition_revision;
}

}  // namespace

void AppendTypedUnit(canvas_window& window, std::uint32_t unit) {
    text_input_state& text = window.text;
    if (IsHighSurrogate(unit)) {
        // Nothing is typed until the low half arrives. A second high surrogate replaces the first.
        text.pending_high_surrogate = static_cast<std::uint16_t>(unit);
        return;
    }
    std::uint32_t code_point = unit;
    if (IsLowSurrogate(unit)) {
        const std::uint32_t high = text.pending_high_surrogate;
        text.pending_high_surrogate = 0;
        // Zero means no high half is waiting, so a lone low surrogate is dropped.
        if (high == 0) return;
        // D83D then DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
        code_point = 0x10000 + (high - 0xD800) * 0x400 + (unit - 0xDC00);
    } else {
        text.pending_high_surrogate = 0;
    }
    AppendTypedCodePoint(window, code_point);
}

void AppendTypedCodePoint(canvas_window& window, std::uint32_t c) {
    if (c < 32 || c == 127 || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) return;
    char bytes[4];
    const std::size_t count = encode_utf8(c, bytes);
    text_input_state& text = window.text;
    // A character that does not fit is refused whole, so the stored text is not cut inside a
    // sequence.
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
