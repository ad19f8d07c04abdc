/*
 * Turns shaped clusters into caret positions paired with byte offsets, and finds the position
 * closest to an x by a linear scan, which needs no sorted order and so copes with mixed
 * directions.
 */
#include "canvas/text/caret_stops.h"

#include <cmath>

namespace nevrane {

std::vector<caret_stop> caret_stops_of(const std::vector<shaped_cluster>& clusters,
                                       const std::vector<std::size_t>& byte_offsets) {
    std::vector<caret_stop> stops;
    stops.reserve(clusters.size() + 1);
    for (const shaped_cluster& cluster : clusters) {
        // A lone right-to-left cluster spanning 0 to 8 gives a stop at 8, then the end stop at 0.
        stops.push_back({byte_offsets[cluster.first], cluster.right_to_left ? cluster.right : cluster.left});
    }
    if (clusters.empty()) {
        stops.push_back({byte_offsets.back(), 0.0f});
    } else {
        const shaped_cluster& last = clusters.back();
        stops.push_back({byte_offsets[last.end], last.right_to_left ? last.left : last.right});
    }
    return stops;
}

std::size_t nearest_caret_stop(const std::vector<caret_stop>& stops, float x) {
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (std::fabs(stops[i].x - x) < std::fabs(stops[nearest].x - x)) nearest = i;
    }
    return nearest;
}

}  // namespace nevrane
