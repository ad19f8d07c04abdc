#pragma once
// The text engine on systems without one of their own: fontconfig finds the default face and the
// fallback faces, FriBidi orders the directions, HarfBuzz shapes and FreeType renders.
#include "canvas/platform/text_shaping.h"

#include <memory>
#include <string>

namespace nevrane {

// Default faces from fontconfig ("Segoe UI" through the project's aliases); or, when the files
// are given, the regular and bold default faces read from them (fallback faces still come from
// fontconfig). A default face that fails to load leaves the engine unavailable.
std::unique_ptr<text_shaping> create_freetype_text_shaping(const std::string& regular_file = {},
                                                           const std::string& bold_file = {});

}  // namespace nevrane
