/*
 * Finds glyphs by key and, on a miss, packs their coverage onto a texture page and records where
 * it lies. A miss runs from find_or_add through add to place, which tries the pages in order, then
 * a new page, then empties them all. Emptying clears the map as well, so a returned pointer holds
 * only until a later miss or release; use it before looking up the next glyph.
 */
#include "canvas/draw/glyph_atlas.h"

#include <cmath>

namespace nevrane {

const atlas_glyph* glyph_atlas::find_or_add(canvas_platform& platform, draw_batch& batch, text_shaping& engine,
                                            std::uint32_t face, std::uint32_t glyph, float size) {
    // Sizes are told apart in 64ths: 12.5 gives 800, and 12.503 rounds to 800 too and shares the
    // glyph rendered first.
    const glyph_key key{face, glyph, static_cast<std::uint32_t>(std::lround(size * 64.0f))};
    const auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return &found->second;
    return add(platform, batch, key, engine.render(face, glyph, size));
}

const atlas_glyph* glyph_atlas::find_or_add(canvas_platform& platform, draw_batch& batch, std::size_t face_slot,
                                            unsigned char code, const text_face::glyph& drawn) {
    // The true flag keeps a face slot from matching an engine face with the same number.
    const glyph_key key{static_cast<std::uint32_t>(face_slot), code, 0, true};
    const auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return &found->second;
    return add(platform, batch, key, drawn.coverage);
}

const atlas_glyph* glyph_atlas::add(canvas_platform& platform, draw_batch& batch, const glyph_key& key,
                                    const glyph_coverage& coverage) {
    atlas_glyph placed;
    placed.left = coverage.left;
    placed.top = coverage.top;
    placed.width = coverage.width;
    placed.height = coverage.height;
    // A glyph without ink is kept with texture 0, so it is not rendered again. A failed placement
    // is not recorded, and the next lookup tries afresh.
    if (!coverage.alpha.empty() && !place(platform, batch, coverage, placed)) return nullptr;
    // Inserted only after place, which may have cleared glyphs_.
    return &glyphs_.emplace(key, placed).first->second;
}

bool glyph_atlas::place(canvas_platform& platform, draw_batch& batch, const glyph_coverage& coverage,
                        atlas_glyph& placed) {
    // Refused before any page is tried, so an oversized glyph cannot cause a refill.
    if (coverage.width >= kPageSide || coverage.height >= kPageSide) return false;
    std::optional<atlas_slot> slot;
    page* target = nullptr;
    for (page& candidate : pages_) {
        slot = candidate.shelves.place(coverage.width, coverage.height);
        if (slot) {
            target = &candidate;
            break;
        }
    }
    if (!slot && pages_.size() < kMostPages) {
        const std::uint32_t texture = platform.create_coverage_texture(kPageSide, kPageSide);
        if (texture == 0) return false;
        pages_.push_back({texture, atlas_shelves(kPageSide, kPageSide)});
        target = &pages_.back();
        // The corner is claimed before the glyph is placed, or the glyph would take texel (0, 0).
        if (!mark_full_coverage_texel(platform, *target)) return false;
        slot = target->shelves.place(coverage.width, coverage.height);
    }
    if (!slot) {
        // Reached only with kMostPages pages and room on none of them.
        empty_pages(platform, batch);
        target = &pages_.front();
        slot = target->shelves.place(coverage.width, coverage.height);
    }
    if (!slot) return false;
    platform.update_coverage_texture(target->texture, slot->x, slot->y, coverage.width, coverage.height,
                                     coverage.alpha.data());
    constexpr float side = kPageSide;
    placed.texture = target->texture;
    // A slot at x = 256 with width 16 gives s0 = 0.25 and s1 = 272 / 1024 = 0.265625.
    placed.s0 = static_cast<float>(slot->x) / side;
    placed.t0 = static_cast<float>(slot->y) / side;
    placed.s1 = static_cast<float>(slot->x + coverage.width) / side;
    placed.t1 = static_cast<float>(slot->y + coverage.height) / side;
    return true;
}

void glyph_atlas::empty_pages(canvas_platform& platform, draw_batch& batch) {
    // The waiting quads still sample the old glyphs.
    batch.flush(platform);
    glyphs_.clear();
    // Old ink is wiped so none is left around the new, differently packed glyphs. That wipes the
    // corner texel too, which is why each page is marked again.
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kPageSide) * kPageSide, 0);
    for (page& each : pages_) {
        each.shelves.clear();
        platform.update_coverage_texture(each.texture, 0, 0, kPageSide, kPageSide, zeros.data());
        mark_full_coverage_texel(platform, each);
    }
    ++refills_;
}

bool glyph_atlas::mark_full_coverage_texel(canvas_platform& platform, page& fresh) {
    // The first place on an empty page is its corner; a page is never left without it.
    const std::optional<atlas_slot> corner = fresh.shelves.place(1, 1);
    if (!corner || corner->x != 0 || corner->y != 0) return false;
    static const std::uint8_t full = 255;
    platform.update_coverage_texture(fresh.texture, 0, 0, 1, 1, &full);
    return true;
}

// The batch is not touched, so triangles waiting on these textures must be gone beforehand.
void glyph_atlas::release(canvas_platform& platform) {
    for (const page& each : pages_) platform.delete_texture(each.texture);
    pages_.clear();
    glyphs_.clear();
}

}  // namespace nevrane
