/*
 * Sizes the window while its border is dragged. StartResizeDrag stores the cursor, the outer
 * rectangle and the frame size in the window, and ContinueResizeDrag computes each new rectangle
 * from those stored values, so it must follow a start that succeeded. ResizedWindowRect moves the
 * edges the zone names and keeps a minimum outer size; WithinLimits then applies the window's own
 * client size limits, if it has any.
 */
#include "canvas/chrome/resize_drag.h"

#include "canvas/draw/frame.h"
#include "canvas/chrome/hit_zone.h"

#include <algorithm>
#include <limits>

namespace nevrane {

namespace {

bool MovesLeft(std::uint32_t zone) { return zone == zone_left || zone == zone_top_left || zone == zone_bottom_left; }
bool MovesRight(std::uint32_t zone) {
    return zone == zone_right || zone == zone_top_right || zone == zone_bottom_right;
}
bool MovesTop(std::uint32_t zone) { return zone == zone_top || zone == zone_top_left || zone == zone_top_right; }
bool MovesBottom(std::uint32_t zone) {
    return zone == zone_bottom || zone == zone_bottom_left || zone == zone_bottom_right;
}

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Moves the dragged edges back so that the client area stays within the window's size limits.
screen_rect WithinLimits(const canvas_window& window, screen_rect rect) {
    // A limit of zero or less is off. The minimum is applied last and so wins over a smaller
    // maximum. With no frame and a minimum of 600, an outer width of 404 becomes 600.
    const auto limit = [](std::int64_t outer, std::int64_t frame, std::int32_t smallest, std::int32_t largest) {
        std::int64_t client = outer - frame;
        if (largest > 0) client = std::min<std::int64_t>(client, largest);
        if (smallest > 0) client = std::max<std::int64_t>(client, smallest);
        return client + frame;
    };
    const std::uint32_t zone = window.resize_zone;
    const std::int64_t width =
        limit(std::int64_t{rect.right} - rect.left, window.drag_frame_width, window.min_width, window.max_width);
    const std::int64_t height =
        limit(std::int64_t{rect.bottom} - rect.top, window.drag_frame_height, window.min_height, window.max_height);
    // The edge opposite the dragged one stays put. When the zone moves neither side, the right
    // edge takes the correction, as the bottom edge does below.
    if (MovesLeft(zone)) {
        rect.left = ClampToInt32(std::int64_t{rect.right} - width);
    } else {
        rect.right = ClampToInt32(std::int64_t{rect.left} + width);
    }
    if (MovesTop(zone)) {
        rect.top = ClampToInt32(std::int64_t{rect.bottom} - height);
    } else {
        rect.bottom = ClampToInt32(std::int64_t{rect.top} + height);
    }
    return rect;
}

}  // namespace

screen_rect ResizedWindowRect(const screen_rect& start, std::uint32_t zone, std::int64_t dx, std::int64_t dy) {
    // In 64 bits, so that no cursor position can overflow the arithmetic.
    std::int64_t left = start.left;
    std::int64_t top = start.top;
    std::int64_t right = start.right;
    std::int64_t bottom = start.bottom;
    if (MovesLeft(zone)) left += dx;
    if (MovesRight(zone)) right += dx;
    if (MovesTop(zone)) top += dy;
    if (MovesBottom(zone)) bottom += dy;
    // Dragging the left edge of 100..1100 by 990 gives 1090..1100, so left goes back to 780. For a
    // zone that moves neither side, a start narrower than the minimum grows to the right.
    if (right - left < kMinimumDragWidth) {
        if (MovesLeft(zone)) {
            left = right - kMinimumDragWidth;
        } else {
            right = left + kMinimumDragWidth;
        }
    }
    if (bottom - top < kMinimumDragHeight) {
        if (MovesTop(zone)) {
            top = bottom - kMinimumDragHeight;
        } else {
            bottom = top + kMinimumDragHeight;
        }
    }
    return {ClampToInt32(left), ClampToInt32(top), ClampToInt32(right), ClampToInt32(bottom)};
}

void StartResizeDrag(canvas_window& window, std::uint32_t zone) {
    canvas_platform& platform = Platform();
    screen_point cursor;
    screen_rect rect;
    // Without both starting points the drag would throw the window to an arbitrary place.
    if (!platform.cursor_position(cursor) || !platform.window_rect(window.window, rect)) return;
    window.resizing = true;
    window.resize_zone = zone;
    window.drag_start_cursor = cursor;
    window.drag_start_rect = rect;
    // The frame is what the outer window adds to the client area; WithinLimits needs it because
    // the limits are client sizes.
    window.drag_frame_width = rect.right - rect.left - window.client_width;
    window.drag_frame_height = rect.bottom - rect.top - window.client_height;
    platform.set_capture(window.window);
    ResizeCursor(zone);
}

void ContinueResizeDrag(canvas_window& window) {
    canvas_platform& platform = Platform();
    screen_point cursor;
    if (!platform.cursor_position(cursor)) return;
    // Measured from the start of the drag, not from the last motion, so steps cut short by a limit
    // add up to no error and the edge meets the cursor again when it comes back.
    const std::int64_t dx = std::int64_t{cursor.x} - window.drag_start_cursor.x;
    const std::int64_t dy = std::int64_t{cursor.y} - window.drag_start_cursor.y;
    const screen_rect rect = ResizedWindowRect(window.drag_start_rect, window.resize_zone, dx, dy);
    const bool limited = window.min_width > 0 || window.min_height > 0 || window.max_width > 0 || window.max_height > 0;
    platform.set_window_rect(window.window, limited ? WithinLimits(window, rect) : rect);
    RepaintBlank(window);
}

}  // namespace nevrane
