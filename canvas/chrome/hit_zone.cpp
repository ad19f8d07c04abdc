/*
 * Maps a client point to a zone number of the custom chrome and picks the cursor for each resizing
 * zone. HitZoneIn works on plain sizes and tests corners, edges, buttons and caption in that
 * order, so the first match wins where zones overlap. HitZone applies it to a window and turns
 * border zones into caption or client when the window cannot be resized; ChromeZoneAt gives that
 * answer for the open window.
 */
#include "canvas/chrome/hit_zone.h"

#include "canvas/window/canvas_runtime.h"
#include "nevrane/canvas/window.h"

namespace nevrane {

namespace {
// The caption stops short of the buttons' columns and a little more (caption_right_gap).
constexpr chrome_layout kLayout{};
constexpr std::int32_t kBorder = kLayout.border;
constexpr std::int32_t kButtonWidth = kLayout.button_width;
constexpr std::int32_t kButtonTop = kLayout.button_top;
constexpr std::int32_t kButtonBottom = kLayout.button_bottom;
constexpr std::int32_t kCaptionBottom = kLayout.caption_bottom;
constexpr std::int32_t kCaptionRightGap = kLayout.caption_right_gap;

// Relies on the border zones having consecutive numbers, 10 to 17; a new zone numbered inside that
// range would count as border.
bool IsBorder(std::uint32_t zone) { return zone >= zone_left && zone <= zone_bottom_right; }
}  // namespace

std::uint32_t HitZoneIn(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool caption_buttons) {
    // In 64 bits: the edges are computed from sizes up to the int32 limit.
    const std::int64_t w = width;
    const std::int64_t h = height;
    // Each edge checks its own axis alone: in a 1000 x 700 area, (4, -20) still counts as left and
    // (1000, 699) as bottom.
    const bool left = x >= 0 && x < kBorder;
    const bool right = x >= w - kBorder && x < w;
    const bool top = y >= 0 && y < kBorder;
    const bool bottom = y >= h - kBorder && y < h;
    if (left && top) return zone_top_left;
    if (top && right) return zone_top_right;
    if (left && bottom) return zone_bottom_left;
    if (right && bottom) return zone_bottom_right;
    if (left) return zone_left;
    if (right) return zone_right;
    if (top) return zone_top;
    if (bottom) return zone_bottom;
    const bool button_row = y >= kButtonTop && y <= kButtonBottom;
    if (button_row && caption_buttons) {
        // With a width of 1000 and buttons 46 wide, close starts at x 954, maximize at 908 and
        // minimize at 862.
        if (x >= w - kButtonWidth && x < w) return zone_close;
        if (x >= w - 2 * kButtonWidth && x < w - kButtonWidth) return zone_maximize;
        if (x >= w - 3 * kButtonWidth && x < w - 2 * kButtonWidth) return zone_minimize;
    } else if (y > kCaptionBottom || y < 0) {
        return zone_client;
    }
    // Also reached from the button row when no button matched, so the x >= 0 test is what makes
    // (-1, 20) client.
    return x >= 0 && x < w - kCaptionRightGap ? zone_caption : zone_client;
}

std::uint32_t HitZone(const canvas_window& window, std::int32_t x, std::int32_t y) {
    const std::uint32_t zone = HitZoneIn(x, y, window.client_width, window.client_height, window.caption_buttons);
    if (window.resizable || !IsBorder(zone)) return zone;
    // A window of fixed size has no border: the caption band reaches the top and the sides.
    const bool in_band = y >= 0 && y <= kCaptionBottom && x >= 0 && x < window.client_width - kCaptionRightGap;
    return in_band ? zone_caption : zone_client;
}

chrome_layout ChromeLayout() { return kLayout; }

chrome_zone ChromeZoneAt(std::int32_t x, std::int32_t y) {
    const canvas_window& window = RequireOpenWindow("ChromeZoneAt");
    if (!window.custom_chrome) return chrome_zone::client;
    // The cast holds only while hit_zone and chrome_zone keep the same numbers.
    return static_cast<chrome_zone>(HitZone(window, x, y));
}

bool IsCaptionButton(std::uint32_t zone) {
    return zone == zone_minimize || zone == zone_maximize || zone == zone_close;
}

namespace {
cursor_shape ResizeCursorShape(std::uint32_t zone) {
    switch (zone) {
        case zone_left:
        case zone_right:
            return cursor_shape::size_west_east;
        case zone_top:
        case zone_bottom:
            return cursor_shape::size_north_south;
        case zone_top_left:
        case zone_bottom_right:
            return cursor_shape::size_north_west_south_east;
        case zone_top_right:
        case zone_bottom_left:
            return cursor_shape::size_north_east_south_west;
        default:
            return cursor_shape::arrow;
    }
}
}  // namespace

void ResizeCursor(std::uint32_t zone) { Platform().set_zone_cursor(ResizeCursorShape(zone), zone); }

}  // namespace nevrane
