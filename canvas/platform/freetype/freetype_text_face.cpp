/*
 * Builds a drawable face in one pass: pick a font, size it, rasterise the codes from first_code to
 * last_code, pack the bitmaps into one alpha texture and keep a quad per glyph. The FreeType face
 * is closed when the build ends; drawing needs only the texture and the quads. A nonzero texture
 * name marks a finished face, and usable, glyph_of and draw_run test it. Building, drawing and
 * destroying a finished face call OpenGL and need the window's context, while asking for the font
 * file does not.
 */
#include "canvas/platform/freetype/freetype_text_face.h"

#include "canvas/platform/freetype/font_library.h"
#include "canvas/platform/freetype/freetype_coverage.h"
#include "canvas/text/glyph_atlas_layout.h"

#include <GL/gl.h>
#include <ft2build.h>
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace nevrane {

namespace {

constexpr int first_code = text_face::kFirstCode;
constexpr int last_code = text_face::kLastCode;
constexpr int glyph_count = last_code - first_code + 1;
constexpr int largest_pixel_height = 256;  // far above any size the canvas draws

// "Segoe UI" through the aliases, then whatever sans-serif fontconfig offers.
constexpr const char* families_in_order[] = {kDefaultFamily, "sans-serif"};

// Owns the FT_Face and closes it on scope exit, so the early returns in build release it too.
// Copying is deleted because two owners would close the same face twice.
struct open_font {
    FT_Face face = nullptr;
    bool embolden = false;
    std::string file;

    open_font() = default;
    open_font(const open_font&) = delete;
    open_font& operator=(const open_font&) = delete;
    ~open_font() {
        if (face != nullptr) FT_Done_Face(face);
    }
};

// Fills font only on success. A family is passed over when fontconfig has no match, when FreeType
// cannot open the file, or when the font has only fixed bitmap sizes, which size_face could not
// shrink.
bool open_best_font(int pixel_height, int weight, open_font& font) {
    const font_library& library = font_library::instance();
    if (library.freetype() == nullptr) return false;
    for (const char* family : families_in_order) {
        const std::optional<font_choice> choice = library.match(family, pixel_height, weight);
        if (!choice) continue;
        FT_Face face = nullptr;
        if (FT_New_Face(library.freetype(), choice->file.c_str(), choice->index, &face) != 0) continue;
        if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            continue;
        }
        font.face = face;
        font.embolden = choice->embolden;
        font.file = choice->file;
        return true;
    }
    return false;
}

// Shared by measuring and rendering, so tallest_ink sees the same hinted outlines rasterise draws,
// before any emboldening.
constexpr FT_Int32 load_flags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

// Highest ink row of the printable glyphs above the baseline, in whole pixels.
int tallest_ink(FT_Face face) {
    int tallest = 0;
    for (int code = first_code + 1; code <= last_code; ++code) {
        if (FT_Load_Char(face, code, load_flags) != 0) continue;
        const FT_Pos bearing = face->glyph->metrics.horiBearingY;
        // Rounds 1/64 pixels up to a whole row: a bearing of 705, just over 11 pixels, gives 768 /
        // 64 = 12.
        tallest = std::max(tallest, static_cast<int>((bearing + 63) / 64));
    }
    return tallest;
}

// The face's em is the requested pixel height, as the canvas's size classes assume; a font whose
// capitals and ascenders would rise above the text's top edge (the baseline sits about 0.8 of the
// height below it) is scaled down until they do not.
bool size_face(FT_Face face, int pixel_height) {
    if (FT_Set_Pixel_Sizes(face, 0, pixel_height) != 0) return false;
    // Four fifths of the height, rounded up: 15 pixels leave 64 / 5 = 12 rows, 28 leave 116 / 5 =
    // 23.
    const int room = (4 * pixel_height + 4) / 5;
    FT_Long em_64ths = static_cast<FT_Long>(pixel_height) * 64;
    // Each attempt measures the size set before it and shrinks from there. At 15 pixels with ink
    // 13 rows tall, 960 becomes 960 * 12 / 13 = 886; if the ink still measures 13, the next step
    // gives 817 - 16 = 801.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int tallest = tallest_ink(face);
        // A tallest of 0 also returns here, so the division below never has a zero divisor.
        if (tallest <= room) return true;
        // Proportional first; a quarter pixel more each time hinting rounds the ink back up.
        em_64ths = std::max<FT_Long>(64, em_64ths * room / tallest - attempt * 16);
        // At 72 dpi a point is a pixel, so 1/64 points are 1/64 pixels; the width of 0 means the
        // same as the height.
        if (FT_Set_Char_Size(face, 0, em_64ths, 72, 72) != 0) return false;
    }
    return true;
}

// A glyph's coverage and its advance in whole pixels.
text_face::glyph rasterise(FT_Face face, int code, bool embolden) {
    text_face::glyph glyph;
    if (FT_Load_Char(face, code, load_flags) != 0) return glyph;
    FT_GlyphSlot slot = face->glyph;
    // Thickens the outline, so it must come before rendering, and widens the advance, so it must
    // come before that is read.
    if (embolden) FT_GlyphSlot_Embolden(slot);
    glyph.advance = static_cast<int>((slot->advance.x + 32) / 64);
    // A glyph that fails to render keeps its advance with empty coverage, so the pen still moves
    // past it.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
    glyph.coverage = coverage_of(slot);
    return glyph;
}

// One glyph of the atlas, placed relative to the pen.
struct glyph_quad {
    float left = 0, top = 0, right = 0, bottom = 0;  // pixels from (pen x, baseline)
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
    float advance = 0;
    bool has_ink = false;
};

// Restores the texture binding and unpack alignment it found.
class texture_upload_state {
public:
    texture_upload_state() {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
    }
    ~texture_upload_state() {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding_));
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
    }
    texture_upload_state(const texture_upload_state&) = delete;
    texture_upload_state& operator=(const texture_upload_state&) = delete;

private:
    GLint binding_ = 0;
    GLint alignment_ = 4;
};

// glyphs_, quads_ and the atlas slots share one index, code - first_code. The pen persists between
// runs, which is how one run continues another.
class freetype_text_face final : public text_face {
public:
    freetype_text_face() = default;
    freetype_text_face(const freetype_text_face&) = delete;
    freetype_text_face& operator=(const freetype_text_face&) = delete;

    ~freetype_text_face() override {
        // A face whose build failed has no texture and makes no OpenGL call here.
        if (texture_ != 0) glDeleteTextures(1, &texture_);
    }

    // Each failing step returns with texture_ at 0, so glyphs already rasterised stay hidden
    // behind glyph_of. Call it once per object: upload overwrites texture_ without deleting an
    // earlier one.
    bool build(int pixel_height, int weight) {
        if (pixel_height <= 0 || pixel_height > largest_pixel_height) return false;
        open_font font;
        if (!open_best_font(pixel_height, weight, font)) return false;
        if (!size_face(font.face, pixel_height)) return false;

        std::vector<glyph_extent> extents;
        extents.reserve(glyph_count);
        for (int code = first_code; code <= last_code; ++code) {
            glyphs_[code - first_code] = rasterise(font.face, code, font.embolden);
            const glyph_coverage& coverage = glyphs_[code - first_code].coverage;
            // Empty glyphs get an entry too, so that slot i of the layout belongs to glyph i.
            extents.push_back({coverage.width, coverage.height});
        }

        GLint max_side = 0;  // stays 0 without a current context
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
        const glyph_atlas_layout layout = layout_glyph_atlas(extents, max_side);
        if (!layout.fits) return false;

        std::vector<unsigned char> atlas(static_cast<std::size_t>(layout.width) * layout.height, 0);
        for (int i = 0; i < glyph_count; ++i) {
            const glyph_coverage& bitmap = glyphs_[i].coverage;
            const atlas_slot slot = layout.slots[i];
            for (int row = 0; row < bitmap.height; ++row) {
                // Copied row by row because the bitmap is packed at its own width and the atlas
                // rows are layout.width apart.
                std::memcpy(atlas.data() + static_cast<std::size_t>(slot.y + row) * layout.width + slot.x,
                            bitmap.alpha.data() + static_cast<std::size_t>(row) * bitmap.width,
                            static_cast<std::size_t>(bitmap.width));
            }
            glyph_quad& quad = quads_[i];
            quad.advance = static_cast<float>(glyphs_[i].advance);
            quad.has_ink = bitmap.width > 0 && bitmap.height > 0;
            quad.left = static_cast<float>(bitmap.left);
            quad.right = static_cast<float>(bitmap.left + bitmap.width);
            // Screen rows grow downwards while bitmap.top counts up from the baseline: a top of 12
            // and a height of 15 give a quad from -12 to 3.
            quad.top = static_cast<float>(-bitmap.top);
            quad.bottom = static_cast<float>(bitmap.height - bitmap.top);
            // Texture coordinates lie on texel borders: a glyph 8 wide at x 32 of a 256 wide atlas
            // spans 0.125 to 0.15625.
            quad.s0 = static_cast<float>(slot.x) / layout.width;
            quad.t0 = static_cast<float>(slot.y) / layout.height;
            quad.s1 = static_cast<float>(slot.x + bitmap.width) / layout.width;
            quad.t1 = static_cast<float>(slot.y + bitmap.height) / layout.height;
        }
        return upload(layout.width, layout.height, atlas.data());
    }

    bool usable() const override { return texture_ != 0; }

    const glyph* glyph_of(unsigned char code) const override {
        if (texture_ == 0 || code < first_code || code > last_code) return nullptr;
        return &glyphs_[code - first_code];
    }

    void set_pen(float x, float baseline_y) override {
        pen_x_ = x;
        pen_baseline_ = baseline_y;
    }

    void draw_run(const unsigned char* bytes, std::size_t count) override {
        if (texture_ == 0 || count == 0) return;
        // Blending is the frame's (on, with its factors, separate ones for translucent windows);
        // the run only adds its texture. The texture state it changes is saved and restored on
        // the server side: asking for it would cost a query per run.
        glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // The texture holds alpha alone, so modulating keeps the current colour and scales its
        // alpha by the coverage.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

        // Whole-pixel origin: the atlas texels land on screen pixels one to one.
        const float baseline = std::floor(pen_baseline_ + 0.5f);
        float x = std::floor(pen_x_ + 0.5f);
        glBegin(GL_QUADS);
        for (std::size_t i = 0; i < count; ++i) {
            // The substitute is itself looked up in quads_, so '?' must lie within the code range.
            const int code = (bytes[i] >= first_code && bytes[i] <= last_code) ? bytes[i] : '?';
            const glyph_quad& quad = quads_[code - first_code];
            if (quad.has_ink) {
                glTexCoord2f(quad.s0, quad.t0);
                glVertex2f(x + quad.left, baseline + quad.top);
                glTexCoord2f(quad.s1, quad.t0);
                glVertex2f(x + quad.right, baseline + quad.top);
                glTexCoord2f(quad.s1, quad.t1);
                glVertex2f(x + quad.right, baseline + quad.bottom);
                glTexCoord2f(quad.s0, quad.t1);
                glVertex2f(x + quad.left, baseline + quad.bottom);
            }
            // Outside the ink test, so a space still moves the pen.
            x += quad.advance;
        }
        glEnd();
        // Advances are whole pixels, so the stored pen is one too and the next run starts without
        // a rounding gap.
        pen_x_ = x;

        glPopAttrib();
    }

private:
    bool upload(int width, int height, const unsigned char* atlas) {
        // Must be constructed before the first bind, or it would save the new texture's name; its
        // destructor then runs on every return.
        texture_upload_state restore;
        glGenTextures(1, &texture_);
        if (texture_ == 0) return false;
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Atlas rows have no padding; an alignment of 4 would skew an atlas whose width is not a
        // multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The default minifying filter expects mipmaps, and without them the texture would be
        // incomplete and not sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, atlas);
        // Checked through the texture itself: glGetError would also swallow the canvas's errors.
        GLint stored_width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &stored_width);
        if (stored_width != width) {
            // Zeroing the name makes usable() report false and keeps the destructor from deleting
            // it again.
            glDeleteTextures(1, &texture_);
            texture_ = 0;
            return false;
        }
        return true;
    }

    GLuint texture_ = 0;
    std::array<glyph, glyph_count> glyphs_{};
    std::array<glyph_quad, glyph_count> quads_{};
    float pen_x_ = 0;
    float pen_baseline_ = 0;
};

}  // namespace

// The result of build can be dropped: a failed build leaves a face that usable() reports and
// draw_run skips.
std::unique_ptr<text_face> create_freetype_text_face(int pixel_height, int weight) {
    auto face = std::make_unique<freetype_text_face>();
    face->build(pixel_height, weight);
    return face;
}

// Uses the same search as build, so it names a file FreeType could open, not just the first one
// fontconfig offered.
std::string freetype_text_face_file(int pixel_height, int weight) {
    open_font font;
    if (!open_best_font(pixel_height, weight, font)) return {};
    return font.file;
}

}  // namespace nevrane
