#pragma once
// Where a caret stands between the clusters of a shaped line, and which stop an x is nearest.
#include "canvas/text/shaped_clusters.h"
#include "nevrane/canvas/text.h"

#include <cstddef>
#include <vector>

namespace nevrane {

// One stop before each cluster (at its leading edge: left when it runs left to right, right
// when right to left) and one at the end (the last cluster's trailing edge); byte_offsets maps
// code points to bytes (one entry more than code points). No clusters: one stop at 0.
std::vector<caret_stop> caret_stops_of(const std::vector<shaped_cluster>& clusters,
                                       const std::vector<std::size_t>& byte_offsets);

// The index of the stop whose x is nearest (the first of equals); 0 when there are none.
std::size_t nearest_caret_stop(const std::vector<caret_stop>& stops, float x);

}  // namespace nevrane
