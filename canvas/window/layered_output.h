#pragma once
// Presenting a translucent window: the back buffer is read into a per-window bitmap, converted to
// premultiplied sRGB and handed to the window system, within a process-wide byte budget.
#include "canvas/window/canvas_window.h"

#include <cstdint>

namespace nevrane {

inline constexpr std::int64_t kLayeredByteBudget = 0x4000000;  // 64 MiB for all layered bitmaps
inline constexpr std::int32_t kLayeredMaxSide = 2048;

// The premultiplied sRGB byte of straight sRGB channel c at alpha a.
std::uint8_t PremultiplyChannel(std::uint8_t c, std::uint8_t a);

// Presents the back buffer of a translucent window; sets layered_presented on success. Never
// raises: any failure skips this frame.
void PresentLayered(canvas_window& window);

}  // namespace nevrane
