/*
 * Validates a compositor's keymap descriptor, maps it and copies the text out, so the result
 * outlives the mapping.
 */
#include "canvas/platform/wayland/input/wayland_keymap_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

namespace nevrane {

namespace {

// wl_keyboard.keymap_format.xkb_v1.
constexpr std::uint32_t kKeymapFormatXkbV1 = 1;
constexpr std::uint32_t kMaxKeymapBytes = 64u << 20;

}  // namespace

std::optional<std::string> read_keymap_file(std::uint32_t format, int fd, std::uint32_t size) {
    struct stat file {};
    if (format != kKeymapFormatXkbV1 || size == 0 || size > kMaxKeymapBytes || fstat(fd, &file) != 0 ||
        file.st_size < static_cast<off_t>(size)) {
        return std::nullopt;
    }
    // From version 7 of wl_keyboard the descriptor must be mapped privately; a shared mapping may
    // fail.
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) return std::nullopt;
    const char* text = static_cast<const char*>(mapped);
    std::optional<std::string> keymap;
    // The size includes the NUL, which the copy leaves out.
    if (text[size - 1] == '\0') keymap.emplace(text, size - 1);
    munmap(mapped, size);
    return keymap;
}

}  // namespace nevrane
