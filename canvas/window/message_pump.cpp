#include "nevrane/canvas/canvas.h"
#include "canvas/platform/platform.h"
#include "canvas/window/callback_failure.h"

namespace nevrane {

namespace {
// A burst of input must not starve the caller's frame; the rest waits for the next call.
constexpr int kEventsPerPump = 32;
}  // namespace

void PumpMessages() {
    canvas_platform& platform = Platform();
    platform.service_accessibility();
    for (int i = 0; i < kEventsPerPump; ++i) {
        if (!platform.dispatch_next_event()) break;
    }
    RaisePendingCallbackFailure();
}

}  // namespace nevrane
