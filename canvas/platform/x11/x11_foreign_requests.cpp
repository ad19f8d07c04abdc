#include "canvas/platform/x11/x11_foreign_requests.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

namespace nevrane {

namespace {

struct request_range {
    Display* display;
    unsigned long first;
    unsigned long last;  // ULONG_MAX while its scope lives
};

// Ranges whose errors may still arrive. The server answers in order, so a range is done once a
// later request has been processed; the list stays as short as the replies are late.
struct range_list {
    std::mutex mutex;
    std::vector<request_range> ranges;
};

range_list& Ranges() {
    // Never destroyed: a connection may close during exit, after the list would be gone.
    static range_list& list = *new range_list;
    return list;
}

// A range that was never answered is dropped once the list is this long: a bounded list
// matters more than the silence of one late error.
constexpr std::size_t kMaxRanges = 4096;

}  // namespace

x11_foreign_requests::x11_foreign_requests(Display* display)
    : display_(display), first_serial_(NextRequest(display)) {
    range_list& list = Ranges();
    const std::lock_guard lock(list.mutex);
    const unsigned long processed = LastKnownRequestProcessed(display);
    std::erase_if(list.ranges, [&](const request_range& range) {
        return range.display == display && range.last != ULONG_MAX && range.last < processed;
    });
    if (list.ranges.size() >= kMaxRanges) list.ranges.erase(list.ranges.begin());
    list.ranges.push_back({display, first_serial_, ULONG_MAX});
}

x11_foreign_requests::~x11_foreign_requests() {
    range_list& list = Ranges();
    const std::lock_guard lock(list.mutex);
    const unsigned long last = NextRequest(display_) - 1;
    for (auto range = list.ranges.rbegin(); range != list.ranges.rend(); ++range) {
        if (range->display != display_ || range->first != first_serial_ || range->last != ULONG_MAX) continue;
        if (last < first_serial_) {
            // No request was made: nothing to wait for.
            list.ranges.erase(std::next(range).base());
        } else {
            range->last = last;
        }
        return;
    }
}

bool x11_foreign_requests::covers(Display* display, const XErrorEvent& error) {
    range_list& list = Ranges();
    const std::lock_guard lock(list.mutex);
    return std::any_of(list.ranges.begin(), list.ranges.end(), [&](const request_range& range) {
        return range.display == display && error.serial >= range.first && error.serial <= range.last;
    });
}

}  // namespace nevrane
