// The text engine of the Windows build. Shaping with the system's own engine is not written yet:
// this engine loads no face, so the text operations draw nothing and measure zero there.
#include "canvas/platform/text_shaping.h"

namespace nevrane {

namespace {

class unavailable_text_shaping final : public text_shaping {
public:
    bool available() override { return false; }
    font_metrics metrics(float, bool) override { return {}; }
    std::vector<shaped_glyph> shape(std::u32string_view, float, bool) override { return {}; }
    glyph_coverage render(std::uint32_t, std::uint32_t, float) override { return {}; }
};

}  // namespace

std::unique_ptr<text_shaping> create_native_text_shaping() { return std::make_unique<unavailable_text_shaping>(); }

}  // namespace nevrane
