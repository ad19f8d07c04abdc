#pragma once
// Reads an environment variable as UTF-8 text; any oddity reads as the empty text.
#include <cstddef>
#include <string>

namespace nevrane {

// Limits shared by both platforms: the wide-character environment holds at most 32 768 UTF-16
// units including the terminator, and a UTF-8 text of such a value has at most 131 068 bytes.
inline constexpr std::size_t kEnvironmentMaxUtf16Units = 32768;
inline constexpr std::size_t kEnvironmentMaxUtf8Bytes = 131068;

std::string environment_text(const std::string& name);

}  // namespace nevrane
