// The backend of a Linux process, chosen when the canvas first needs one.
#include "canvas/platform/platform_backends.h"

#include "nevrane/runtime/runtime_error.h"

#include <cstdlib>

namespace nevrane {

// A platform named in NEVRANE_PLATFORM is final: a Wayland start that fails raises an error
// carrying the backend's reason. Only the automatic case may fall back from Wayland to X11.
std::unique_ptr<canvas_platform> create_native_platform() {
    const char* forced = std::getenv("NEVRANE_PLATFORM");
    switch (read_platform_request(forced)) {
        case platform_request::x11:
            return create_x11_platform();
        case platform_request::wayland: {
            std::string why;
            std::unique_ptr<canvas_platform> wayland = create_wayland_platform(why);
            canvas_require(wayland != nullptr, "failed to start the window/canvas Wayland backend: " + why);
            return wayland;
        }
        case platform_request::unknown:
            canvas_require(false, std::string("unknown window/canvas platform \"") + forced +
                                      "\" in NEVRANE_PLATFORM (x11 or wayland)");
            break;
        case platform_request::automatic:
            break;
    }
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    // An empty WAYLAND_DISPLAY counts as unset, so X11 is then chosen without trying Wayland.
    if (wayland_display != nullptr && *wayland_display != '\0') {
        std::string why;
        // Nobody asked for Wayland by name here, so a null result is no error: the reason is
        // dropped and control falls through to X11.
        if (std::unique_ptr<canvas_platform> wayland = create_wayland_platform(why)) return wayland;
    }
    return create_x11_platform();
}

}  // namespace nevrane
