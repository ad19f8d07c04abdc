#pragma once
// Triangles waiting to go to OpenGL together: everything added while the texture and filter stay
// the same is drawn in one call when the batch is flushed. Untextured triangles (texture
// coordinates 0, 0) also share the draw of a glyph page, whose texel (0, 0) is full coverage:
// modulated by it they keep their own colour and alpha, so text and shapes in turn stay one draw.
#include "canvas/platform/platform.h"

#include <cstdint>
#include <vector>

namespace nevrane {

class draw_batch {
public:
    // Flushes first when the state differs from the waiting triangles'.
    void use(canvas_platform& platform, std::uint32_t texture, texture_filter filter) {
        if (texture == 0 && glyph_page_) return;  // drawn through the page's full texel
        if (vertices_.empty()) {
            start(texture, filter, false);
            return;
        }
        if (texture != texture_ || (texture != 0 && filter != filter_)) {
            flush(platform);
            start(texture, filter, false);
        }
    }

    // A glyph page (sampled nearest) whose texel (0, 0) is full coverage: untextured triangles
    // waiting are drawn with it, and later ones join it.
    void use_glyph_page(canvas_platform& platform, std::uint32_t texture) {
        if (texture == texture_ && glyph_page_) return;
        if (!vertices_.empty() && texture_ != 0) flush(platform);
        start(texture, texture_filter::nearest, true);
    }

    // Room for `count` more vertices; the caller writes them there.
    batch_vertex* extend(canvas_platform& platform, std::size_t count) {
        if (vertices_.size() + count > kFlushAt && !vertices_.empty()) flush(platform);
        const std::size_t at = vertices_.size();
        vertices_.resize(at + count);
        return vertices_.data() + at;
    }

    void flush(canvas_platform& platform) {
        if (vertices_.empty()) return;
        platform.draw_triangles(vertices_.data(), vertices_.size(), texture_, filter_);
        vertices_.clear();
    }

    // Forgets the waiting triangles (their context is gone).
    void discard() {
        vertices_.clear();
        start(0, texture_filter::nearest, false);
    }

    bool empty() const { return vertices_.empty(); }
    std::uint32_t texture() const { return texture_; }

private:
    void start(std::uint32_t texture, texture_filter filter, bool glyph_page) {
        texture_ = texture;
        filter_ = filter;
        glyph_page_ = glyph_page;
    }

    // Bounded so a frame of many shapes keeps its vertices in the caches.
    static constexpr std::size_t kFlushAt = 3 * 8192;

    std::vector<batch_vertex> vertices_;
    std::uint32_t texture_ = 0;
    texture_filter filter_ = texture_filter::nearest;
    bool glyph_page_ = false;
};

}  // namespace nevrane
