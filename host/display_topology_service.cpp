// The display topology: displays published one at a time, made the topology by a commit that
// needs exactly one primary display.
#include "nevrane/host/native_ui_host_provider.h"

#include <utility>

#include "host/parallel_columns.h"
#include "runtime/restore_on_exception.h"

#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"

namespace nevrane {

// Answers "ok" or the reason that display_publish hands on to reject, so any text other than "ok"
// counts as a refusal.
std::string validate_display(const display_info& display) {
    // Sizes and scale must be positive, but positions may be negative, as for a display placed to
    // the left of the origin.
    if (display.id.empty() || display.boundsWidth <= 0 || display.boundsHeight <= 0 || display.workWidth <= 0 ||
        display.workHeight <= 0 || display.scale <= 0) {
        return "invalid-display-geometry";
    }
    // Far edges in 64 bits: a 32-bit position plus a 32-bit size can pass the 32-bit range.
    const std::int64_t boundsRight = std::int64_t{display.boundsX} + display.boundsWidth;
    // For example, boundsY 2147483647 with height 1 gives 2147483648, which 32 bits cannot hold.
    // Widening the first operand makes the whole addition 64-bit.
    const std::int64_t boundsBottom = std::int64_t{display.boundsY} + display.boundsHeight;
    const std::int64_t workRight = std::int64_t{display.workX} + display.workWidth;
    const std::int64_t workBottom = std::int64_t{display.workY} + display.workHeight;
    // Edges may touch, so a work area equal to the bounds passes. With bounds from 0 to 1080 and
    // workY 40, a work height of 1040 ends at 1080 and passes, while 1041 ends at 1081 and is
    // refused.
    if (display.workX < display.boundsX || display.workY < display.boundsY || boundsRight < workRight ||
        boundsBottom < workBottom) {
        return "work-area-outside-display";
    }
    return "ok";
}

// The checked at() on the id column throws for a bad index. The other columns are read unchecked,
// which relies on display_publish growing them all together.
display_info native_ui_host_provider::display_at(std::size_t index) const {
    display_info display;
    display.id = displayIds.at(index);
    display.boundsX = boundsX[index];
    display.boundsY = boundsY[index];
    display.boundsWidth = boundsWidth[index];
    display.boundsHeight = boundsHeight[index];
    display.workX = workX[index];
    display.workY = workY[index];
    display.workWidth = workWidth[index];
    display.workHeight = workHeight[index];
    display.scale = scale[index];
    display.primary = displayPrimary[index];
    return display;
}

std::int32_t native_ui_host_provider::find_display_index(const std::string& id) const {
    return first_row_of(displayIds, id);
}

bool native_ui_host_provider::display_publish(const display_info& display, std::int32_t thread) {
    if (!guard(thread, "display-topology")) return false;
    const std::string verdict = validate_display(display);
    if (verdict != "ok") return reject("display-publish", verdict);
    const std::int32_t index = find_display_index(display.id);
    if (index < 0) {
        // The string copy and the room for a new row come before the first push_back, so running
        // out of memory cannot leave the columns with different lengths.
        std::string id = display.id;
        make_room_for_row(displayIds, boundsX, boundsY, boundsWidth, boundsHeight, workX, workY, workWidth, workHeight,
                          scale, displayPrimary);
        displayIds.push_back(std::move(id));
        boundsX.push_back(display.boundsX);
        boundsY.push_back(display.boundsY);
        boundsWidth.push_back(display.boundsWidth);
        boundsHeight.push_back(display.boundsHeight);
        workX.push_back(display.workX);
        workY.push_back(display.workY);
        workWidth.push_back(display.workWidth);
        workHeight.push_back(display.workHeight);
        scale.push_back(display.scale);
        displayPrimary.push_back(display.primary);
        // One stored element for each of the eleven columns. The update path below adds no row and
        // so counts nothing.
        allocations += 11;
        return true;
    }
    // A known id is updated in place: the host learns of it at the next commit.
    const std::size_t row = static_cast<std::size_t>(index);
    // at() checks the row on the first write, before anything has changed; the columns after it
    // have the same length and need no check of their own.
    boundsX.at(row) = display.boundsX;
    boundsY[row] = display.boundsY;
    boundsWidth[row] = display.boundsWidth;
    boundsHeight[row] = display.boundsHeight;
    workX[row] = display.workX;
    workY[row] = display.workY;
    workWidth[row] = display.workWidth;
    workHeight[row] = display.workHeight;
    scale[row] = display.scale;
    displayPrimary[row] = display.primary;
    return true;
}

bool native_ui_host_provider::display_topology(std::int32_t thread, std::int32_t timestamp, std::int32_t correlation) {
    if (!guard(thread, "display-topology")) return false;
    if (displayIds.empty()) return reject("display-topology", "no-displays");
    std::int64_t primaries = 0;
    // The loop counts them all because the refusal reports the number. Publishing does not check
    // it: moving the primary flag from one display to another takes two publishes, with zero or
    // two primaries in between, and a commit at that point is refused.
    for (const bool primary : displayPrimary) primaries += primary ? 1 : 0;
    if (primaries != 1)
        return reject("display-topology", format_message("primary-count={0}", {decimal_text(primaries)}));
    // Taken before the increment so that it holds the old revision; if formatting or recording
    // throws, no revision number is used up without its event.
    const restore_on_exception<std::int64_t> revision_if_failed(topologyRevision);
    ++topologyRevision;
    record_host_event(
        "display", "topology", "changed",
        format_message("revision={0}; displays={1}",
                       {decimal_text(topologyRevision), decimal_text(static_cast<std::int64_t>(displayIds.size()))}),
        timestamp, correlation, 2);
    return true;
}

}  // namespace nevrane
