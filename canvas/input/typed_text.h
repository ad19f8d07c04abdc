#pragma once
// Typed characters and input-method composition, kept as UTF-8 in the window record.
#include "canvas/window/canvas_window.h"
#include "canvas/chrome/window_messages.h"

#include <cstdint>

namespace nevrane {

// One UTF-16 unit of a character message: surrogate pairs are joined, lone halves dropped.
void AppendTypedUnit(canvas_window& window, std::uint32_t unit);
// Appends a printable code point while the text stays within its 512 bytes.
void AppendTypedCodePoint(canvas_window& window, std::uint32_t code_point);

// Composition starts or ends: the composition text is emptied either way.
void StartComposition(canvas_window& window);
void EndComposition(canvas_window& window);

// The composition message reads at most this many bytes of an input-method string.
inline constexpr std::size_t kCompositionBufferBytes = 512;

// The composition message: a result string is typed (and ends the composition), a composition
// string replaces the composition text. False when it announces neither, for the default
// processing.
bool HandleComposition(canvas_window& window, message_lparam lparam);
// Places the input-method windows at the caret, once a program has set it: the composition
// window at the caret's top, the candidate window below it.
void PlaceImeWindows(canvas_window& window);

}  // namespace nevrane
