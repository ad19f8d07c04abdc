/*
 * Turns typed characters and input-method updates into bounded UTF-8 state in the window record
 * and events for the program. The callbacks reach their window through WithWindow, change its text
 * state first and queue events afterwards. Starting, changing, committing or ending a composition
 * replaces or empties its text and raises its revision. Single and committed characters pass the
 * same filter, and their events carry the text even when the typed buffer is full.
 */
#include "canvas/input/typed_text.h"

#include "canvas/input/event_queue.h"
#include "canvas/window/event_target.h"
#include "nevrane/runtime/unicode_text.h"

#include <algorithm>

namespace nevrane {

namespace {

// This range is reserved for the halves of UTF-16 pairs, which are not characters and have no
// valid UTF-8 form.
bool IsSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Characters that are text: no controls, no surrogates, nothing beyond Unicode.
bool IsTypedCharacter(std::uint32_t c) { return c >= 32 && c != 127 && c <= 0x10FFFF && !IsSurrogate(c); }

// The revision rises even when the text was already empty, so a change of the composing flag alone
// is noticeable too.
void ClearComposition(canvas_window& window, bool composing) {
    window.text.composing = composing;
    window.text.composition.clear();
    ++window.text.composition_revision;
}

std::string Utf8Of(std::uint32_t c) {
    char bytes[4];
    return std::string(bytes, encode_utf8(c, bytes));
}

// At most `limit` bytes of valid UTF-8, cut before a character that would not fit.
std::string BoundedUtf8(std::string_view text, std::size_t limit) {
    // The text is cleaned before it is measured, because the limit applies to the bytes that are
    // stored.
    std::string clean = utf8_lenient(text);
    if (clean.size() <= limit) return clean;
    // Since the text is longer than the limit, clean[end] exists. With a limit of 768 and a
    // three-byte character starting at byte 767, byte 768 is a continuation byte, so the cut moves
    // back to 767 and drops that character whole.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(clean[end]) & 0xC0) == 0x80) --end;
    clean.resize(end);
    return clean;
}

}  // namespace

void AppendTypedCodePoint(canvas_window& window, std::uint32_t c) {
    if (!IsTypedCharacter(c)) return;
    char bytes[4];
    const std::size_t count = encode_utf8(c, bytes);
    text_input_state& text = window.text;
    // A character goes in whole or not at all: with 510 of 512 bytes used, a three-byte character
    // is counted as dropped, yet a later one-byte character still fits.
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

void PlaceImeWindows(canvas_window& window) {
    const text_input_state& text = window.text;
    // A negative position or a height of zero or less means there is no usable caret, so the
    // input-method windows stay where they are.
    if (window.window == native_window::none || text.caret_x < 0 || text.caret_y < 0 || text.caret_height <= 0) return;
    // The sum is taken in 64 bits because a caret near INT32_MAX plus its height would overflow
    // 32; it is then held to INT32_MAX.
    const std::int64_t below = static_cast<std::int64_t>(text.caret_y) + text.caret_height;
    const auto candidate_y = static_cast<std::int32_t>(std::min<std::int64_t>(below, INT32_MAX));
    Platform().place_input_method_windows(window.window, {text.caret_x, text.caret_y}, {text.caret_x, candidate_y});
}

void OnText(native_window handle, char32_t code_point) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        const auto c = static_cast<std::uint32_t>(code_point);
        // AppendTypedCodePoint filters as well, but without this check a control character would
        // still queue a text event.
        if (!IsTypedCharacter(c)) return;
        AppendTypedCodePoint(window, c);
        QueueEvent(window, event::text{Utf8Of(c)});
    });
}

void OnCompositionStarted(native_window handle) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        StartComposition(window);
        QueueEvent(window, event::composition{true, {}, 0});
    });
}

void OnCompositionChanged(native_window handle, std::string_view utf8, std::int32_t caret) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        text_input_state& text = window.text;
        // Set here too, so a change that arrives without a start still marks the window as
        // composing.
        text.composing = true;
        text.composition = BoundedUtf8(utf8, kCompositionTextLimit);
        ++text.composition_revision;
        PlaceImeWindows(window);
        // The caret is held to the bytes that were kept: 900 becomes 768 if the text was cut
        // there, and a negative caret becomes 0.
        const auto size = static_cast<std::int32_t>(text.composition.size());
        QueueEvent(window, event::composition{true, text.composition, std::clamp(caret, 0, size)});
    });
}

void OnCompositionCommitted(native_window handle, std::string_view utf8) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        std::string typed;
        for (const char32_t c : utf8_to_code_points_lenient(utf8)) {
            if (!IsTypedCharacter(static_cast<std::uint32_t>(c))) continue;
            AppendTypedCodePoint(window, static_cast<std::uint32_t>(c));
            typed += Utf8Of(static_cast<std::uint32_t>(c));
        }
        // The record leaves composition before either event is queued, and the text event precedes
        // the closing one. If no character passed the filter, the closing event is still sent.
        ClearComposition(window, false);
        PlaceImeWindows(window);
        if (!typed.empty()) QueueEvent(window, event::text{std::move(typed)});
        QueueEvent(window, event::composition{false, {}, 0});
    });
}

void OnCompositionEnded(native_window handle) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        EndComposition(window);
        QueueEvent(window, event::composition{false, {}, 0});
    });
}

}  // namespace nevrane
