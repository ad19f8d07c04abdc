#pragma once
// The keymap a compositor sends as a file descriptor, read apart from any connection.
#include <cstdint>
#include <optional>
#include <string>

namespace nevrane {

// The keymap's text from `fd` (left open): none when the format is not XKB v1, the size is 0,
// past 64 MiB or past the file's end, or the text does not end in its NUL. The size is checked
// against the file because reading a mapping beyond a file's end kills the process.
std::optional<std::string> read_keymap_file(std::uint32_t format, int fd, std::uint32_t size);

}  // namespace nevrane
