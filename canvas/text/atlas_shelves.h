#pragma once
// Room for glyphs of any size on one atlas page, handed out as they come: shelves (rows) as tall
// as the first glyph that opened them, each filled left to right, a texel of gap between
// neighbours so that no glyph samples another.
#include "canvas/text/glyph_atlas_layout.h"

#include <optional>
#include <vector>

namespace nevrane {

class atlas_shelves {
public:
    atlas_shelves(int width, int height) : width_(width), height_(height) {}

    // Where a width x height glyph goes; none when the page has no room left for it.
    std::optional<atlas_slot> place(int width, int height);
    // Forgets every glyph: the whole page is free again.
    void clear();

private:
    struct shelf {
        int y = 0;
        int height = 0;
        int used = 0;  // columns taken from the left
    };

    int width_;
    int height_;
    int next_y_ = 0;  // the first row below the last shelf
    std::vector<shelf> shelves_;
};

}  // namespace nevrane
