#include "canvas/platform/platform.h"

#include <atomic>
#include <utility>

namespace nevrane {

namespace {
std::unique_ptr<canvas_platform>& platform_slot() {
    static std::unique_ptr<canvas_platform> slot;
    return slot;
}
std::atomic<bool> classes_registered{false};
}  // namespace

canvas_platform& Platform() {
    auto& slot = platform_slot();
    if (!slot) slot = create_native_platform();
    return *slot;
}

std::unique_ptr<canvas_platform> install_platform(std::unique_ptr<canvas_platform> platform) {
    classes_registered.store(false);
    return std::exchange(platform_slot(), std::move(platform));
}

bool claim_window_class_registration() { return !classes_registered.exchange(true); }

}  // namespace nevrane
