#pragma once
// Resizing the window by dragging an edge or corner of the custom chrome's border.
#include "canvas/window/canvas_window.h"

#include <cstdint>

namespace nevrane {

// The smallest outer window a drag leaves.
inline constexpr std::int32_t kMinimumDragWidth = 320;
inline constexpr std::int32_t kMinimumDragHeight = 240;

// The window rectangle after dragging the zone's edges by (dx, dy) from where they started.
screen_rect ResizedWindowRect(const screen_rect& start, std::uint32_t zone, std::int64_t dx, std::int64_t dy);

// Remembers the cursor and the window rectangle, captures the mouse and shows the zone's cursor.
void StartResizeDrag(canvas_window& window, std::uint32_t zone);
// Moves and sizes the window to follow the cursor.
void ContinueResizeDrag(canvas_window& window);

}  // namespace nevrane
