/*
 * Picks installed font files for a requested family and weight, using fontconfig for the search
 * and holding the FreeType library handle. One process-wide object owns both the configuration and
 * that handle. A request becomes a pattern, goes through the configuration's rules and then
 * fontconfig's defaults, and ends either as a single best file or as a sorted list of fallbacks.
 */
#include "canvas/platform/freetype/font_library.h"

#include "canvas/platform/freetype/freetype_font_aliases.h"  // generated from nevrane_fonts.conf

#include <algorithm>

namespace nevrane {

std::shared_ptr<font_library> font_library::shared() {
    // Shared: the process's text engine is a static too, and closes its faces when the process
    // exits, possibly after this static is gone.
    static const std::shared_ptr<font_library> library(new font_library());
    return library;
}

// The reference does not extend the library's life; a user that may outlive the static keeps the
// pointer from shared() instead.
font_library& font_library::instance() { return *shared(); }

font_library::font_library() {
    // The system configuration first, then the aliases that map the requested family onto one
    // installed here. A null config means fontconfig's own default, still usable.
    config_ = FcInitLoadConfigAndFonts();
    if (config_ != nullptr) {
        FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(freetype_font_aliases), FcTrue);
    }
    if (FT_Init_FreeType(&freetype_) != 0) freetype_ = nullptr;
}

// FT_Done_FreeType also closes the faces still open, so a face must not be used after the last
// owner lets go.
font_library::~font_library() {
    if (freetype_ != nullptr) FT_Done_FreeType(freetype_);
    if (config_ != nullptr) FcConfigDestroy(config_);
}

// The caller destroys the returned pattern. Weights arrive on the OpenType scale and are clamped
// before conversion, so 0 becomes 1 and 1200 becomes 1000.
FcPattern* font_library::pattern_for(const char* family, int weight) const {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    return pattern;
}

std::optional<font_choice> font_library::match(const char* family, int pixel_height, int weight) const {
    FcPattern* pattern = pattern_for(family, weight);
    if (pattern == nullptr) return std::nullopt;
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixel_height);
    std::optional<font_choice> choice;
    // The order matters: the rules, aliases included, edit the pattern first, then the defaults
    // fill in what is still unset.
    if (FcConfigSubstitute(config_, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(config_, pattern, &result);
        if (found != nullptr) {
            choice = choice_from(found, weight);
            FcPatternDestroy(found);
        }
    }
    FcPatternDestroy(pattern);
    return choice;
}

// No pixel size is requested here, unlike in match. The caller owns the set, which is null on
// failure.
FcFontSet* font_library::fallbacks(const char* family, int weight) const {
    FcPattern* pattern = pattern_for(family, weight);
    if (pattern == nullptr) return nullptr;
    FcFontSet* set = nullptr;
    if (FcConfigSubstitute(config_, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcTrue trims the list, dropping fonts that add no characters beyond those of earlier
        // ones.
        set = FcFontSort(config_, pattern, FcTrue, nullptr, &result);
    }
    FcPatternDestroy(pattern);
    return set;
}

// The file string belongs to the pattern, which match destroys right after this call.
std::optional<font_choice> font_library::choice_from(FcPattern* found, int weight) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return std::nullopt;
    font_choice choice;
    choice.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(found, FC_INDEX, 0, &choice.index);
    FcBool embolden = FcFalse;
    FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden);
    int found_weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(found, FC_WEIGHT, 0, &found_weight);
    // The two weights use different scales: 600 is OpenType's semibold, FC_WEIGHT_DEMIBOLD
    // fontconfig's. A request for 700 that finds only a regular face is emboldened; one for 500 is
    // not, unless the pattern itself asks for it.
    choice.embolden = embolden || (weight >= 600 && found_weight < FC_WEIGHT_DEMIBOLD);
    return choice;
}

}  // namespace nevrane
