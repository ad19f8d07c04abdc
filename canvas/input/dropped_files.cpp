/*
 * Records a drop twice under WithWindow: as fields the program polls, and as a queued drop event.
 * The polled path is filled for a single non-empty path alone, while the event takes each
 * non-empty path. StampWindow runs before drop_sequence is copied from last_input_sequence.
 */
#include "canvas/input/dropped_files.h"

#include "canvas/input/event_queue.h"
#include "canvas/window/event_target.h"

namespace nevrane {

bool OnFilesDropped(native_window handle, const std::vector<std::string>& paths) noexcept {
    return WithWindow(handle, false, [&](canvas_window& window) {
        const std::uint64_t count = paths.size();
        window.event_payload_first = 0;
        window.event_payload_second = count;
        window.dropped_file.clear();
        if (count == 1 && !paths.front().empty()) {
            window.dropped_file = paths.front();
            window.event_payload_first = 1;
        }
        window.dropped_count = count;
        window.last_event_kind = event_file_dropped;
        StampWindow(window, 0);
        window.drop_sequence = window.last_input_sequence;
        event::drop dropped;
        for (const std::string& path : paths) {
            if (!path.empty()) dropped.paths.push_back(path);
        }
        QueueEvent(window, std::move(dropped));
        // One empty path or an empty list gives false here, though the event was still queued.
        return count > 1 || window.event_payload_first == 1;
    });
}

}  // namespace nevrane
