#include "nevrane/canvas/canvas.h"
#include "canvas/platform/platform.h"

namespace nevrane {

namespace {
// A burst of input must not starve the caller's frame; the rest waits for the next call.
constexpr int kMessagesPerPump = 32;
}  // namespace

void PumpMessages() {
    canvas_platform& platform = Platform();
    platform.service_accessibility();
    for (int i = 0; i < kMessagesPerPump; ++i) {
        platform_message message;
        if (!platform.peek_message(message)) return;
        platform.translate_message(message);
        platform.dispatch_message(message);
    }
}

}  // namespace nevrane
