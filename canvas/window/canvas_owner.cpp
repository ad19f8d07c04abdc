// The one owner of the window registry and the window system layer. They end together, in
// order: windows that still hold native objects are closed and the registry dropped while the
// platform (and its connection to the window system) still works, and only then the platform.
#include "canvas/services/accessibility_bridge.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/draw/window_drawing.h"
#include "canvas/platform/platform.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace nevrane {

namespace {

class canvas_owner {
public:
    // The registry is made with the owner, under the one-time initialisation of a local static.
    canvas_owner() : runtime_(std::make_unique<canvas_runtime>()) {}
    ~canvas_owner() { end(); }
    canvas_owner(const canvas_owner&) = delete;
    canvas_owner& operator=(const canvas_owner&) = delete;

    canvas_runtime& runtime() {
        if (!runtime_) runtime_ = std::make_unique<canvas_runtime>();
        return *runtime_;
    }
    canvas_platform& platform() {
        if (!platform_) platform_ = create_native_platform();
        return *platform_;
    }
    std::unique_ptr<canvas_platform> install(std::unique_ptr<canvas_platform> platform) {
        return std::exchange(platform_, std::move(platform));
    }
    void reset_runtime() { runtime_ = std::make_unique<canvas_runtime>(); }

    void end() {
        if (runtime_ && platform_) close_windows_holding_native_objects();
        runtime_.reset();
        platform_.reset();
    }

private:
    void close_windows_holding_native_objects() {
        std::vector<std::int32_t> ids;
        for (const auto& entry : runtime_->windows) {
            const canvas_window& window = *entry.second;
            if (window.window != native_window::none || window.context != native_context::none) {
                ids.push_back(entry.first);
            }
        }
        // Owned windows first, as CloseAllWindows does; no messages are pumped at the end.
        std::sort(ids.begin(), ids.end(), [this](std::int32_t a, std::int32_t b) {
            const bool a_owned = runtime_->windows.at(a)->parent_id != 0;
            const bool b_owned = runtime_->windows.at(b)->parent_id != 0;
            return a_owned != b_owned ? a_owned : a < b;
        });
        for (const std::int32_t id : ids) CloseWindow(*runtime_->windows.at(id));
        platform_->make_current(native_surface::none, native_context::none);
    }

    // Declared in the order of making: the platform is destroyed last.
    std::unique_ptr<canvas_platform> platform_;
    std::unique_ptr<canvas_runtime> runtime_;
};

canvas_owner& Owner() {
    static canvas_owner owner;
    return owner;
}

}  // namespace

canvas_runtime& Runtime() { return Owner().runtime(); }

void reset_runtime_for_testing() {
    Owner().reset_runtime();
    reset_accessibility_bridge_for_testing();
    forget_window_drawing_for_testing();
}

canvas_platform& Platform() { return Owner().platform(); }

std::unique_ptr<canvas_platform> install_platform(std::unique_ptr<canvas_platform> platform) {
    reset_window_class_registration();
    return Owner().install(std::move(platform));
}

void EndCanvasRuntime() { Owner().end(); }

}  // namespace nevrane
