#include "canvas/input/dropped_files.h"

#include "canvas/window/canvas_runtime.h"
#include "nevrane/runtime/unicode_text.h"

#include <vector>

namespace nevrane {

namespace {

// The single dropped path as UTF-8, or empty when it cannot be read whole.
std::string ReadSinglePath(canvas_platform& platform, message_wparam drop) {
    const std::uint32_t length = platform.dropped_path_length(drop, 0);
    if (length < 1 || length > kMaxDroppedPathUnits) return {};
    std::vector<std::uint16_t> units(static_cast<std::size_t>(length) + 1, 0);
    if (platform.read_dropped_path(drop, 0, units.data(), length + 1) != length) return {};
    return utf16_to_utf8_lenient(units.data(), length, unpaired_surrogate::replace);
}

}  // namespace

message_result HandleDroppedFiles(canvas_window& window, message_wparam drop) {
    canvas_platform& platform = Platform();
    const std::uint32_t count = platform.dropped_file_count(drop);
    window.event_payload_first = 0;
    window.event_payload_second = count;
    window.dropped_file.clear();
    if (count == 1) {
        std::string path = ReadSinglePath(platform, drop);
        if (!path.empty()) {
            window.dropped_file = std::move(path);
            window.event_payload_first = 1;
        }
    }
    platform.finish_drop(drop, count > 1 || window.event_payload_first == 1);
    window.dropped_count = count;
    window.last_event_kind = event_file_dropped;
    StampWindow(window, 0);
    window.drop_sequence = window.last_input_sequence;
    return 0;
}

}  // namespace nevrane
