#pragma once
// Extension lists as OpenGL's window-system layers give them: one string of names separated by
// single spaces.
#include <cstring>

namespace nevrane {

// True when `name` stands in `list` as a whole name (not as the start of a longer one).
inline bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace nevrane
