#pragma once
// The Linux backends the one canvas library holds, and the choice between them at run time:
// Wayland when WAYLAND_DISPLAY names a compositor that answers, X11 otherwise;
// NEVRANE_PLATFORM=x11 or wayland forces one.
#include "canvas/platform/platform.h"

#include <memory>
#include <string>

namespace nevrane {

// The Xlib + GLX backend (it connects on first use).
std::unique_ptr<canvas_platform> create_x11_platform();
// The Wayland backend, connected; null with the reason in `why` when it cannot start.
std::unique_ptr<canvas_platform> create_wayland_platform(std::string& why);

enum class platform_request { automatic, x11, wayland, unknown };
// What NEVRANE_PLATFORM asks for (null or empty: automatic).
platform_request read_platform_request(const char* value);

}  // namespace nevrane
