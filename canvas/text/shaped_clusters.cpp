/*
 * Turns the engine's glyphs into clusters in three steps. One pass from left to right adds up
 * advances to place each cluster, a sort by first code point puts them in text order, and a last
 * pass ends each at the start of the next.
 */
#include "canvas/text/shaped_clusters.h"

#include <algorithm>

namespace nevrane {

std::vector<shaped_cluster> clusters_in_logical_order(const std::vector<shaped_glyph>& glyphs,
                                                      std::size_t code_points) {
    std::vector<shaped_cluster> clusters;
    // Glyphs of one cluster are neighbours: each run of equal clusters is one cluster.
    float x = 0.0f;
    for (const shaped_glyph& glyph : glyphs) {
        // A glyph that points past the line's code points joins no cluster, but its advance still
        // shifts the clusters after it.
        if (glyph.cluster >= code_points) {
            x += glyph.advance;
            continue;
        }
        if (clusters.empty() || clusters.back().first != glyph.cluster) {
            shaped_cluster cluster;
            cluster.first = glyph.cluster;
            cluster.left = x;
            cluster.right = x;
            cluster.right_to_left = glyph.right_to_left;
            clusters.push_back(cluster);
        }
        shaped_cluster& cluster = clusters.back();
        x += glyph.advance;
        cluster.advance += glyph.advance;
        cluster.right = std::max(cluster.right, x);
    }
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const shaped_cluster& a, const shaped_cluster& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        // This needs the sorted order: starts 0 and 3 in a line of 5 code points give [0, 3) and
        // [3, 5).
        clusters[i].end = i + 1 < clusters.size() ? clusters[i + 1].first : code_points;
    }
    return clusters;
}

}  // namespace nevrane
