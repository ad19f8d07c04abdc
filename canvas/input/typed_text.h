#pragma once
// Typed characters and input-method composition, kept as UTF-8 in the window record and handed
// to the program's event queue.
#include "canvas/platform/platform_events.h"
#include "canvas/window/canvas_window.h"

#include <cstdint>

namespace nevrane {

// Appends a printable code point while the text stays within its 512 bytes.
void AppendTypedCodePoint(canvas_window& window, std::uint32_t code_point);

// Composition starts or ends: the composition text is emptied either way.
void StartComposition(canvas_window& window);
void EndComposition(canvas_window& window);

// The composition text keeps at most this many bytes (whole characters): an input method's
// 256 UTF-16 units of any script fit.
inline constexpr std::size_t kCompositionTextLimit = 768;

// Places the input-method windows at the caret, once a program has set it: the composition
// window at the caret's top, the candidate window below it.
void PlaceImeWindows(canvas_window& window);

}  // namespace nevrane
