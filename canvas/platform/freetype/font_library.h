#pragma once
// Fontconfig, with the project's family aliases, and FreeType: set up once per process and
// shared by every face the process builds.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <optional>
#include <string>

namespace nevrane {

struct font_choice {
    std::string file;
    int index = 0;
    bool embolden = false;  // the family has no bold style: thicken the outlines instead
};

class font_library {
public:
    static font_library& instance();
    // The same, for holders that must keep it until they are gone.
    static std::shared_ptr<font_library> shared();
    ~font_library();

    FT_Library freetype() const { return freetype_; }
    FcConfig* config() const { return config_; }

    // The installed font fontconfig picks for the family at this size and weight (400 regular,
    // 700 bold).
    std::optional<font_choice> match(const char* family, int pixel_height, int weight) const;
    // The fonts fontconfig offers for the family, best first, each adding coverage to the ones
    // before: where characters the first lacks are looked for. Null when there are none; the
    // caller destroys the set.
    FcFontSet* fallbacks(const char* family, int weight) const;

    // The file, index and synthetic emboldening of a font that fontconfig answered.
    static std::optional<font_choice> choice_from(FcPattern* found, int weight);

    font_library(const font_library&) = delete;
    font_library& operator=(const font_library&) = delete;

private:
    font_library();

    FcPattern* pattern_for(const char* family, int weight) const;

    FcConfig* config_ = nullptr;
    FT_Library freetype_ = nullptr;
};

// The family the canvas asks for, mapped by the aliases onto one installed here.
inline constexpr const char* kDefaultFamily = "Segoe UI";

}  // namespace nevrane
