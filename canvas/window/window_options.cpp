// Windows opened with options, and the operations that query or change them after opening.
#include "nevrane/canvas/window.h"
#include "nevrane/canvas/canvas.h"

#include "canvas/platform/platform_events.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/window/event_target.h"
#include "nevrane/runtime/unicode_text.h"

#include <algorithm>

namespace nevrane {

namespace {

// The largest client side the canvas asks for: beyond it drivers refuse the drawable anyway.
constexpr std::int32_t kLargestClientSide = 16384;

std::int32_t ClientSide(std::int32_t requested) { return std::clamp(requested, 1, kLargestClientSide); }

// A limit of 0 (or less) is no limit; a positive one is clamped like a size.
std::int32_t SizeLimit(std::int32_t requested) { return requested <= 0 ? 0 : ClientSide(requested); }

window_creation CreationFor(const window_options& options) {
    window_creation creation;
    creation.title = options.title;
    creation.client_width = ClientSide(options.width);
    creation.client_height = ClientSide(options.height);
    creation.system_frame = options.chrome == window_chrome::system;
    creation.resizable = options.resizable;
    if (options.resizable) {
        creation.min_width = SizeLimit(options.min_width);
        creation.min_height = SizeLimit(options.min_height);
        creation.max_width = SizeLimit(options.max_width);
        creation.max_height = SizeLimit(options.max_height);
        // A maximum below the minimum would leave no size at all: the minimum wins.
        if (creation.max_width != 0) creation.max_width = std::max(creation.max_width, creation.min_width);
        if (creation.max_height != 0) creation.max_height = std::max(creation.max_height, creation.min_height);
    } else {
        creation.min_width = creation.max_width = creation.client_width;
        creation.min_height = creation.max_height = creation.client_height;
    }
    return creation;
}

}  // namespace

void OpenWindowWithOptions(const window_options& options) {
    canvas_window_request request;
    request.creation = CreationFor(options);
    request.parent_id = options.parent_id;
    request.custom_chrome = options.chrome == window_chrome::canvas;
    request.chrome_keeps_presses = request.custom_chrome;
    request.swap_interval = std::max(options.swap_interval, 0);
    canvas_window* window = MakeCanvasWindow(request);
    if (window == nullptr) return;
    canvas_platform& platform = Platform();
    if (options.start_fullscreen) {
        // Set first: the size limits step aside for a fullscreen window.
        window->fullscreen = true;
        window->fullscreen = platform.set_fullscreen(window->window, true);
    } else if (options.start_maximized && options.resizable) {
        platform.show_window(window->window, show_command::maximize);
    }
    PumpMessages();
}

float ContentScale() {
    const canvas_window& window = RequireOpenWindow("ContentScale");
    // Asked afresh: the system's setting may have changed since the window last moved.
    const std::uint32_t dpi = Platform().window_dpi(window.window);
    return dpi == 0 ? 1.0f : static_cast<float>(dpi) / 96.0f;
}

bool SetWindowTitle(const std::string& title) {
    const canvas_window& window = RequireOpenWindow("SetWindowTitle");
    if (!utf8_to_utf16(title).has_value()) return false;
    Platform().set_window_title(window.window, title);
    return true;
}

void SetFullscreen(bool fullscreen) {
    canvas_window& window = RequireOpenWindow("SetFullscreen");
    if (fullscreen == window.fullscreen) return;
    // Set first: the size limits step aside for a fullscreen window.
    window.fullscreen = fullscreen;
    if (!Platform().set_fullscreen(window.window, fullscreen)) window.fullscreen = !fullscreen;
    PumpMessages();
}

bool IsFullscreen() {
    const canvas_window* window = CurrentWindow();
    return window != nullptr && window->open && window->fullscreen;
}

std::optional<client_size_limits> ClientSizeLimits(native_window handle) noexcept {
    return WithWindow(handle, std::optional<client_size_limits>{},
                      [](canvas_window& window) -> std::optional<client_size_limits> {
                          if (window.fullscreen) return std::nullopt;
                          const client_size_limits limits{window.min_width, window.min_height, window.max_width,
                                                          window.max_height};
                          if (limits.min_width == 0 && limits.min_height == 0 && limits.max_width == 0 &&
                              limits.max_height == 0) {
                              return std::nullopt;
                          }
                          return limits;
                      });
}

}  // namespace nevrane
