#include "canvas/text/atlas_shelves.h"

namespace nevrane {

namespace {
constexpr int kGap = 1;
}  // namespace

std::optional<atlas_slot> atlas_shelves::place(int width, int height) {
    if (width <= 0 || height <= 0 || width + kGap > width_ || height + kGap > height_) return std::nullopt;
    // The lowest shelf the glyph fits on, and not much lower than (a tall shelf is kept for
    // tall glyphs); then a new shelf; then any shelf with room.
    shelf* snug = nullptr;
    shelf* roomy = nullptr;
    for (shelf& candidate : shelves_) {
        if (candidate.height < height + kGap || candidate.used + width + kGap > width_) continue;
        if (roomy == nullptr || candidate.height < roomy->height) roomy = &candidate;
        if (4 * (height + kGap) < 3 * candidate.height) continue;
        if (snug == nullptr || candidate.height < snug->height) snug = &candidate;
    }
    shelf* best = snug;
    if (best == nullptr && next_y_ + height + kGap <= height_) {
        shelves_.push_back({next_y_, height + kGap, 0});
        next_y_ += height + kGap;
        best = &shelves_.back();
    }
    if (best == nullptr) best = roomy;
    if (best == nullptr) return std::nullopt;
    const atlas_slot slot{best->used, best->y};
    best->used += width + kGap;
    return slot;
}

void atlas_shelves::clear() {
    shelves_.clear();
    next_y_ = 0;
}

}  // namespace nevrane
