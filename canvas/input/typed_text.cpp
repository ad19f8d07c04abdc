#include "canvas/input/typed_text.h"

#include "canvas/window/canvas_runtime.h"
#include "nevrane/runtime/unicode_text.h"

#include <algorithm>
#include <array>

namespace nevrane {

namespace {

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void ClearComposition(canvas_window& window, bool composing) {
    window.text.composing = composing;
    window.text.composition.clear();
    ++window.text.composition_revision;
}

// The input-method string of one part, at most 512 bytes of it, as UTF-16 units.
std::size_t ReadCompositionUnits(canvas_window& window, composition_part part,
                                 std::array<std::uint16_t, kCompositionBufferBytes / 2>& units) {
    canvas_platform& platform = Platform();
    const std::int64_t size = platform.composition_string_bytes(window.window, part);
    if (size <= 0) return 0;
    const auto limit =
        static_cast<std::size_t>(std::min<std::int64_t>(size, kCompositionBufferBytes)) & ~std::size_t{1};
    const std::int64_t read = platform.read_composition_string(window.window, part, units.data(), limit);
    if (read <= 0) return 0;
    return std::min(static_cast<std::size_t>(read), limit) / 2;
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
    const std::size_t count = encode_utf8(c, bytes);
    text_input_state& text = window.text;
    if (text.typed.size() + count > kTypedTextLimit) {
        ++text.typed_dropped;
        return;
    }
    text.typed.append(bytes, count);
    ++text.typed_revision;
}

void StartComposition(canvas_window& window) {
    ClearComposition(window, true);
    PlaceImeWindows(window);
}

void EndComposition(canvas_window& window) { ClearComposition(window, false); }

bool HandleComposition(canvas_window& window, message_lparam lparam) {
    composition_part part;
    if ((lparam & composition_has_result) != 0) {
        part = composition_part::result;
    } else if ((lparam & composition_has_composition) != 0) {
        part = composition_part::composition;
    } else {
        return false;
    }
    std::array<std::uint16_t, kCompositionBufferBytes / 2> units{};
    const std::size_t count = ReadCompositionUnits(window, part, units);
    text_input_state& text = window.text;
    if (part == composition_part::result) {
        for (std::size_t i = 0; i < count; ++i) AppendTypedUnit(window, units[i]);
        text.pending_high_surrogate = 0;
        ClearComposition(window, false);
    } else {
        text.composing = true;
        text.composition = utf16_to_utf8_lenient(units.data(), count, unpaired_surrogate::drop);
        ++text.composition_revision;
    }
    PlaceImeWindows(window);
    return true;
}

void PlaceImeWindows(canvas_window& window) {
    const text_input_state& text = window.text;
    if (window.window == native_window::none || text.caret_x < 0 || text.caret_y < 0 || text.caret_height <= 0) return;
    const std::int64_t below = static_cast<std::int64_t>(text.caret_y) + text.caret_height;
    const auto candidate_y = static_cast<std::int32_t>(std::min<std::int64_t>(below, INT32_MAX));
    Platform().place_input_method_windows(window.window, {text.caret_x, text.caret_y}, {text.caret_x, candidate_y});
}

}  // namespace nevrane
