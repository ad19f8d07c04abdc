/*
 * Turns a line of code points into positioned glyphs, and renders single glyphs on request. shape
 * finds the directions, splits the line into runs, puts the runs in screen order and shapes each
 * into one output list. The face number in a glyph is an index into faces_, which only grows, so
 * it can be passed to render at any later time while the engine lives. The lookup tables, the
 * HarfBuzz buffer and the size last set on each font are shared by all calls without a lock, so
 * calls on one engine must not overlap.
 */
#include "canvas/platform/freetype/freetype_text_shaping.h"

#include "canvas/platform/freetype/font_library.h"
#include "canvas/platform/freetype/freetype_coverage.h"

#include <fribidi.h>
#include <hb.h>
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace nevrane {

namespace {

// HarfBuzz positions in 1/64 pixel.
constexpr int kUnitsPerPixel = 64;
// Fallback faces a process keeps open at most; characters beyond them show the default's
// missing glyph.
constexpr std::size_t kMostFaces = 48;

// Two readers of the same file and index: FreeType answers coverage questions and renders,
// HarfBuzz shapes. Each keeps its own size, so render and scaled set it before every use.
struct loaded_face {
    FT_Face freetype = nullptr;
    hb_font_t* harfbuzz = nullptr;
    bool embolden = false;
};

// A stretch of the line shaped as one: same face, same direction level, same script.
struct shaping_run {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint32_t face = 0;
    FriBidiLevel level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
};

// Scripts that decide nothing by themselves; a run made of such characters can take the script of
// its neighbours.
bool IsCommonScript(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// Marks and joiners stay in the face of the character they attach to.
bool AttachesToPrevious(char32_t code) {
    // 0x200C and 0x200D are the zero-width non-joiner and joiner. They are format characters, not
    // marks, so the category test alone would miss them. 0xFE00 to 0xFE0F are the variation
    // selectors.
    const hb_unicode_general_category_t category = hb_unicode_general_category(hb_unicode_funcs_get_default(), code);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK || code == 0x200C || code == 0x200D ||
           (code >= 0xFE00 && code <= 0xFE0F);
}

class freetype_text_shaping final : public text_shaping {
public:
    // Slot 0 is regular and slot 1 bold, each resolved on its own. A given file is read at index 0
    // and never emboldened.
    freetype_text_shaping(const std::string& regular_file, const std::string& bold_file) {
        buffer_ = hb_buffer_create();
        const std::string* files[2] = {&regular_file, &bold_file};
        for (int bold = 0; bold < 2; ++bold) {
            const int weight = bold ? 700 : 400;
            std::optional<font_choice> choice;
            if (!files[bold]->empty()) {
                choice = font_choice{*files[bold], 0, false};
            } else {
                // The 16 pixels only influence the match: load keeps scalable fonts alone, and the
                // real size is set at each use.
                choice = font_library::instance().match(kDefaultFamily, 16, weight);
            }
            if (choice) weights_[bold].primary = open_face(*choice);
            // Owned by this object until the destructor. It may be null, which fallback_for
            // checks.
            weights_[bold].fallbacks = font_library::instance().fallbacks(kDefaultFamily, weight);
        }
    }

    ~freetype_text_shaping() override {
        for (weight_faces& weight : weights_) {
            if (weight.fallbacks != nullptr) FcFontSetDestroy(weight.fallbacks);
        }
        // opened_ and weights_ hold indices, not handles, so each face is released exactly once
        // here.
        for (loaded_face& face : faces_) {
            hb_font_destroy(face.harfbuzz);
            FT_Done_Face(face.freetype);
        }
        hb_buffer_destroy(buffer_);
    }

    freetype_text_shaping(const freetype_text_shaping&) = delete;
    freetype_text_shaping& operator=(const freetype_text_shaping&) = delete;

    // Both weights are required because face_for dereferences the primary unchecked; shape asks
    // this first.
    bool available() override { return weights_[0].primary.has_value() && weights_[1].primary.has_value(); }

    font_metrics metrics(float size, bool bold) override {
        const std::optional<std::uint32_t> primary = weights_[bold ? 1 : 0].primary;
        if (!primary) return {};
        hb_font_t* font = scaled(*primary, size);
        hb_font_extents_t extents{};
        hb_font_get_h_extents(font, &extents);
        font_metrics metrics;
        metrics.ascent = static_cast<float>(extents.ascender) / kUnitsPerPixel;
        // HarfBuzz reports the descender as negative, so it is flipped into a distance. An
        // ascender of 1024, descender of -256 and gap of 64 give 16, 4 and a line height of 21.
        metrics.descent = static_cast<float>(-extents.descender) / kUnitsPerPixel;
        metrics.line_height = metrics.ascent + metrics.descent + static_cast<float>(extents.line_gap) / kUnitsPerPixel;
        return metrics;
    }

    std::vector<shaped_glyph> shape(std::u32string_view text, float size, bool bold) override {
        std::vector<shaped_glyph> glyphs;
        if (text.empty() || !available()) return glyphs;
        std::vector<FriBidiLevel> levels;
        std::vector<FriBidiStrIndex> visual;
        if (!order_directions(text, levels, visual)) return glyphs;
        const std::vector<shaping_run> runs = runs_of(text, levels, bold ? 1 : 0);
        // HarfBuzz returns the glyphs of a right-to-left run already in left-to-right screen
        // order, so appending the runs in visual order yields the whole line from left to right.
        for (const std::size_t run : runs_in_visual_order(runs, visual)) shape_run(text, runs[run], size, glyphs);
        return glyphs;
    }

    // The glyph number must come from shape together with this face, since numbers mean nothing in
    // another font. An unknown face or a FreeType failure gives empty coverage.
    glyph_coverage render(std::uint32_t face, std::uint32_t glyph, float size) override {
        if (face >= faces_.size()) return {};
        const loaded_face& loaded = faces_[face];
        FT_Face ft = loaded.freetype;
        // Set on every call because the face keeps whatever size the last call left: a size of
        // 13.5 becomes 864.
        if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(size * kUnitsPerPixel)), 72, 72) != 0) return {};
        if (FT_Load_Glyph(ft, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return {};
        if (loaded.embolden) FT_GlyphSlot_Embolden(ft->glyph);
        if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) return {};
        return coverage_of(ft->glyph);
    }

private:
    struct weight_faces {
        std::optional<std::uint32_t> primary;
        FcFontSet* fallbacks = nullptr;
        // The face each character the default lacks was found in (none when no face has it).
        std::unordered_map<char32_t, std::optional<std::uint32_t>> found;
    };

    // Failures are remembered as well, including a refusal once kMostFaces are open, so the same
    // font is not tried again. embolden is part of the key: one file used plain and thickened
    // takes two entries.
    std::optional<std::uint32_t> open_face(const font_choice& choice) {
        const auto key = std::make_tuple(choice.file, choice.index, choice.embolden);
        const auto known = opened_.find(key);
        if (known != opened_.end()) return known->second;
        std::optional<std::uint32_t> id;
        if (faces_.size() < kMostFaces) id = load(choice);
        opened_.emplace(key, id);
        return id;
    }

    std::optional<std::uint32_t> load(const font_choice& choice) {
        FT_Face ft = nullptr;
        if (font_library::instance().freetype() == nullptr ||
            FT_New_Face(font_library::instance().freetype(), choice.file.c_str(), choice.index, &ft) != 0) {
            return std::nullopt;
        }
        if (!FT_IS_SCALABLE(ft)) {
            FT_Done_Face(ft);
            return std::nullopt;
        }
        // A file that cannot be read gives an empty blob, not null, and a face made from it has no
        // glyphs; the glyph count below is what catches this.
        hb_blob_t* blob = hb_blob_create_from_file(choice.file.c_str());
        hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(choice.index));
        // HarfBuzz counts references: the face keeps the blob and the font keeps the face, so
        // after both releases destroying the font frees all three.
        hb_blob_destroy(blob);
        const bool has_glyphs = hb_face_get_glyph_count(face) > 0;
        hb_font_t* font = hb_font_create(face);
        hb_face_destroy(face);
        if (!has_glyphs) {
            hb_font_destroy(font);
            FT_Done_Face(ft);
            return std::nullopt;
        }
        faces_.push_back({ft, font, choice.embolden});
        return static_cast<std::uint32_t>(faces_.size() - 1);
    }

    // The scale stays on the font until the next call, so this must run right before the font is
    // used. A size of 15 gives 960 units to the em, which makes results come out in 1/64 pixel.
    hb_font_t* scaled(std::uint32_t face, float size) {
        hb_font_t* font = faces_[face].harfbuzz;
        const int scale = static_cast<int>(std::lround(size * kUnitsPerPixel));
        hb_font_set_scale(font, scale, scale);
        return font;
    }

    bool has_glyph(std::uint32_t face, char32_t code) const {
        return FT_Get_Char_Index(faces_[face].freetype, code) != 0;
    }

    // The face for a character the default face lacks: the first fallback that covers it.
    std::optional<std::uint32_t> fallback_for(int weight, char32_t code) {
        weight_faces& faces = weights_[weight];
        const auto known = faces.found.find(code);
        if (known != faces.found.end()) return known->second;
        std::optional<std::uint32_t> face;
        for (int i = 0; faces.fallbacks != nullptr && i < faces.fallbacks->nfont && !face; ++i) {
            FcPattern* pattern = faces.fallbacks->fonts[i];
            FcCharSet* coverage = nullptr;
            // Asks the pattern's character set before opening anything, so fonts without the
            // character use up none of the kMostFaces places.
            if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &coverage) != FcResultMatch) continue;
            if (!FcCharSetHasChar(coverage, code)) continue;
            const std::optional<font_choice> choice = font_library::choice_from(pattern, weight == 1 ? 700 : 400);
            if (choice) face = open_face(*choice);
            // The opened font's own character map has the last word; if it lacks the character,
            // the search goes on.
            if (face && !has_glyph(*face, code)) face.reset();
        }
        // A miss is stored too, so a character no font covers does not walk the set again.
        faces.found.emplace(code, face);
        return face;
    }

    std::uint32_t face_for(int weight, char32_t code, std::optional<std::uint32_t> previous) {
        const std::uint32_t primary = *weights_[weight].primary;
        // Taken even if that face lacks the mark: shaped in a separate run, the mark could not be
        // positioned on its base.
        if (previous && AttachesToPrevious(code)) return *previous;
        if (has_glyph(primary, code)) {
            // Spaces and punctuation between characters of a fallback face stay in it.
            const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), code);
            if (previous && *previous != primary && IsCommonScript(script) && has_glyph(*previous, code)) {
                return *previous;
            }
            return primary;
        }
        // Comes before the search so that neighbouring characters share one face and one run, even
        // where the search would name another font.
        if (previous && has_glyph(*previous, code)) return *previous;
        return fallback_for(weight, code).value_or(primary);
    }

    // Embedding levels of each character (after the line rules) and the logical index shown at
    // each visual position.
    static bool order_directions(std::u32string_view text, std::vector<FriBidiLevel>& levels,
                                 std::vector<FriBidiStrIndex>& visual) {
        const auto length = static_cast<FriBidiStrIndex>(text.size());
        // Both types are 32-bit code points, so the text is read in place.
        const auto* codes = reinterpret_cast<const FriBidiChar*>(text.data());
        std::vector<FriBidiCharType> types(text.size());
        std::vector<FriBidiBracketType> brackets(text.size());
        levels.assign(text.size(), 0);
        visual.resize(text.size());
        // The bracket types are derived from the character types, so these have to be filled
        // first.
        fribidi_get_bidi_types(codes, length, types.data());
        fribidi_get_bracket_types(codes, length, types.data(), brackets.data());
        FriBidiParType direction = FRIBIDI_PAR_ON;  // from the first strong character, else left to right
        // The call returns the highest level plus one, so 0 can only mean failure.
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) == 0) {
            return false;
        }
        // Starts as the identity, which the reordering permutes: two Latin letters followed by two
        // Hebrew ones end as 0, 1, 3, 2.
        for (FriBidiStrIndex i = 0; i < length; ++i) visual[i] = i;
        return fribidi_reorder_line(0, types.data(), length, 0, direction, levels.data(), nullptr, visual.data()) != 0;
    }

    // Walks the text in logical order. The runs touch, never overlap and cover each character,
    // which runs_in_visual_order relies on to fill its table.
    std::vector<shaping_run> runs_of(std::u32string_view text, const std::vector<FriBidiLevel>& levels, int weight) {
        std::vector<shaping_run> runs;
        std::optional<std::uint32_t> previous_face;
        hb_script_t script = HB_SCRIPT_COMMON;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::uint32_t face = face_for(weight, text[i], previous_face);
            const hb_script_t own = hb_unicode_script(hb_unicode_funcs_get_default(), text[i]);
            // Remembers the last real script, to be handed on to the common characters after it.
            if (!IsCommonScript(own)) script = own;
            const bool same = !runs.empty() && runs.back().face == face && runs.back().level == levels[i] &&
                              (IsCommonScript(own) || IsCommonScript(runs.back().script) || runs.back().script == own);
            if (same) {
                runs.back().end = i + 1;
                // A run opened by common characters takes the first real script that joins it: "("
                // followed by Arabic letters of the same face and level becomes an Arabic run.
                if (IsCommonScript(runs.back().script)) runs.back().script = script;
            } else {
                // A space or digit that opens a run takes the last real script seen, and stays
                // common if there has been none.
                runs.push_back({i, i + 1, face, levels[i], IsCommonScript(own) ? script : own});
            }
            previous_face = face;
        }
        return runs;
    }

    // A run's characters are neighbours on the screen too: runs go where their first shown
    // character is.
    static std::vector<std::size_t> runs_in_visual_order(const std::vector<shaping_run>& runs,
                                                         const std::vector<FriBidiStrIndex>& visual) {
        // Maps each logical index back to its run.
        std::vector<std::size_t> run_of(visual.size());
        for (std::size_t r = 0; r < runs.size(); ++r) {
            for (std::size_t i = runs[r].begin; i < runs[r].end; ++i) run_of[i] = r;
        }
        std::vector<std::size_t> order;
        order.reserve(runs.size());
        std::vector<bool> placed(runs.size(), false);
        // Three Hebrew letters followed by three Latin ones in a right-to-left line show as 3, 4,
        // 5, 2, 1, 0: the Latin run is met first, so the order is 1, 0.
        for (const FriBidiStrIndex logical : visual) {
            const std::size_t run = run_of[static_cast<std::size_t>(logical)];
            if (!placed[run]) {
                placed[run] = true;
                order.push_back(run);
            }
        }
        return order;
    }

    void shape_run(std::u32string_view text, const shaping_run& run, float size, std::vector<shaped_glyph>& glyphs) {
        // Odd levels run right to left: 1 is Hebrew or Arabic text, 2 a left-to-right stretch
        // inside it.
        const bool right_to_left = (run.level & 1) != 0;
        // The buffer is reused for each run, so the glyphs of the last one must go before text is
        // added.
        hb_buffer_clear_contents(buffer_);
        // The whole line goes in as context (Arabic joining across a face change); clusters
        // are indices into it.
        hb_buffer_add_codepoints(buffer_, reinterpret_cast<const hb_codepoint_t*>(text.data()),
                                 static_cast<int>(text.size()), static_cast<unsigned>(run.begin),
                                 static_cast<int>(run.end - run.begin));
        hb_buffer_set_direction(buffer_, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // A run with no real script, such as "123" alone, is shaped as Latin.
        hb_buffer_set_script(buffer_, IsCommonScript(run.script) ? HB_SCRIPT_LATIN : run.script);
        hb_buffer_set_language(buffer_, hb_language_get_default());
        hb_shape(scaled(run.face, size), buffer_, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
        for (unsigned i = 0; i < count; ++i) {
            shaped_glyph glyph;
            glyph.face = run.face;
            // After hb_shape this field holds a glyph number of the run's face, no longer a
            // character.
            glyph.glyph = infos[i].codepoint;
            // Index into the whole line, not the run. Clusters need not be unique or complete: a
            // ligature is one glyph for several characters, and a base and its mark can share one.
            glyph.cluster = infos[i].cluster;
            glyph.advance = static_cast<float>(positions[i].x_advance) / kUnitsPerPixel;
            glyph.offset_x = static_cast<float>(positions[i].x_offset) / kUnitsPerPixel;
            // HarfBuzz offsets grow upwards; the sign is turned so that positive moves down.
            glyph.offset_y = static_cast<float>(-positions[i].y_offset) / kUnitsPerPixel;
            glyph.right_to_left = right_to_left;
            glyphs.push_back(glyph);
        }
    }

    // First, so that it goes last: the faces belong to its FreeType library.
    std::shared_ptr<font_library> library_ = font_library::shared();
    hb_buffer_t* buffer_ = nullptr;
    std::vector<loaded_face> faces_;
    std::map<std::tuple<std::string, int, bool>, std::optional<std::uint32_t>> opened_;
    weight_faces weights_[2];
};

}  // namespace

std::unique_ptr<text_shaping> create_freetype_text_shaping(const std::string& regular_file,
                                                           const std::string& bold_file) {
    return std::make_unique<freetype_text_shaping>(regular_file, bold_file);
}

std::unique_ptr<text_shaping> create_native_text_shaping() { return create_freetype_text_shaping(); }

}  // namespace nevrane
