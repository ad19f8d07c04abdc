#pragma once
// The glyphs a window has drawn, rendered once per face, glyph and size and kept on coverage
// texture pages of its context. Pages are added as glyphs arrive, up to kMostPages; when every
// page is full, what waits in the batch is drawn and the pages are emptied and filled anew.
// Each page's texel (0, 0) is full coverage, so untextured geometry can share the page's draws.
#include "canvas/draw/draw_batch.h"
#include "canvas/platform/text_face.h"
#include "canvas/platform/text_shaping.h"
#include "canvas/text/atlas_shelves.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace nevrane {

// Where a glyph's coverage lies on a page and where it goes relative to the pen.
struct atlas_glyph {
    std::uint32_t texture = 0;  // 0: nothing to draw (no ink)
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
    int left = 0;  // from the pen to the left column
    int top = 0;   // from the baseline up to the top row
    int width = 0;
    int height = 0;
};

class glyph_atlas {
public:
    static constexpr int kPageSide = 1024;
    static constexpr std::size_t kMostPages = 8;

    // The glyph's place, rendering and uploading it on first use; null when it cannot be kept
    // (no texture could be made).
    const atlas_glyph* find_or_add(canvas_platform& platform, draw_batch& batch, text_shaping& engine,
                                   std::uint32_t face, std::uint32_t glyph, float size);
    // The same for a glyph of one of the window's own faces (face_slot: its place in the window's
    // record), whose coverage the face already holds.
    const atlas_glyph* find_or_add(canvas_platform& platform, draw_batch& batch, std::size_t face_slot,
                                   unsigned char code, const text_face::glyph& drawn);
    // Deletes the pages' textures (the context they live in is current).
    void release(canvas_platform& platform);

    std::size_t pages() const { return pages_.size(); }
    std::size_t glyphs() const { return glyphs_.size(); }
    std::size_t texture_bytes() const { return pages_.size() * kPageSide * kPageSide; }
    // Times every page was emptied to make room.
    std::size_t refills() const { return refills_; }

private:
    struct glyph_key {
        std::uint32_t face;
        std::uint32_t glyph;
        std::uint32_t size_64ths;  // 0 for the window's own faces, whose size is the face's
        bool own_face = false;     // face is a slot of the window's record, not the engine's number
        bool operator==(const glyph_key&) const = default;
    };
    struct key_hash {
        std::size_t operator()(const glyph_key& key) const {
            return std::hash<std::uint64_t>()((std::uint64_t{key.face} << 52) ^ (std::uint64_t{key.size_64ths} << 32) ^
                                              (std::uint64_t{key.own_face} << 31) ^ key.glyph);
        }
    };
    struct page {
        std::uint32_t texture = 0;
        atlas_shelves shelves{kPageSide, kPageSide};
    };

    const atlas_glyph* add(canvas_platform& platform, draw_batch& batch, const glyph_key& key,
                           const glyph_coverage& coverage);
    bool place(canvas_platform& platform, draw_batch& batch, const glyph_coverage& coverage, atlas_glyph& placed);
    bool mark_full_coverage_texel(canvas_platform& platform, page& fresh);
    void empty_pages(canvas_platform& platform, draw_batch& batch);

    std::vector<page> pages_;
    std::unordered_map<glyph_key, atlas_glyph, key_hash> glyphs_;
    std::size_t refills_ = 0;
};

}  // namespace nevrane
