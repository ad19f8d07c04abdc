#pragma once
// The custom chrome's zones of the client area: the caption band that moves the window, the
// three invisible caption buttons at its right end and the 8-pixel border that resizes it.
#include "canvas/window/canvas_window.h"

#include <cstdint>

namespace nevrane {

// The same numbers as the public chrome_zone.
enum hit_zone : std::uint32_t {
    zone_client = 1,
    zone_caption = 2,
    zone_minimize = 8,
    zone_maximize = 9,
    zone_left = 10,
    zone_right = 11,
    zone_top = 12,
    zone_top_left = 13,
    zone_top_right = 14,
    zone_bottom = 15,
    zone_bottom_left = 16,
    zone_bottom_right = 17,
    zone_close = 20,
};

// The zone of client point (x, y) in a width x height client area.
std::uint32_t HitZoneIn(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool caption_buttons);
// The zone of client point (x, y) of the window, by its client size and caption buttons.
std::uint32_t HitZone(const canvas_window& window, std::int32_t x, std::int32_t y);

bool IsCaptionButton(std::uint32_t zone);

// Shows the sizing cursor of a zone; the arrow for every zone that does not resize.
void ResizeCursor(std::uint32_t zone);

}  // namespace nevrane
