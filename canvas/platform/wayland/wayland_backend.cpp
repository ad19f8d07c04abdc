/*
 * Builds the Wayland backend and hands it over only once it is connected, else returns null with
 * the reason.
 */
#include "canvas/platform/platform_backends.h"
#include "canvas/platform/wayland/wayland_platform.h"

namespace nevrane {

std::unique_ptr<canvas_platform> create_wayland_platform(std::string& why) {
    auto platform = std::make_unique<wayland_platform>();
    if (!platform->started()) {
        why = platform->failure();
        return nullptr;
    }
    return platform;
}

}  // namespace nevrane
