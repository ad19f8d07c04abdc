#include "nevrane/canvas/canvas.h"
#include "canvas/platform/platform.h"
#include "nevrane/runtime/task_cancellation.h"

#include <algorithm>

namespace nevrane {

void SleepCancellable(int milliseconds) {
    canvas_platform& platform = Platform();
    // Short slices keep a cancel request from waiting out the whole pause.
    constexpr int kSliceMilliseconds = 5;
    for (int remaining = milliseconds; remaining > 0;) {
        cancellation_point();
        const int slice = std::min(remaining, kSliceMilliseconds);
        platform.sleep_milliseconds(slice);
        remaining -= slice;
    }
}

}  // namespace nevrane
