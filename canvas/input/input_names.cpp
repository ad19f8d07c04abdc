/*
 * Turns key and mouse button names into integer codes, folding ASCII case first. Letters, digits
 * and f1 to f9 are computed from the character; other key names go through a linear table search.
 * Both lookups answer 0 for an unmatched name.
 */
#include "canvas/input/input_names.h"

#include <array>
#include <string_view>

namespace nevrane {

namespace {

std::string LowerAscii(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

struct named_code {
    std::string_view name;
    int code;
};

// Two names may share a code, as enter and return do, because the search goes from name to code.
constexpr std::array<named_code, 18> kNamedKeys = {{
    {"f10", 121},
    {"f11", 122},
    {"f12", 123},
    {"left", 37},
    {"right", 39},
    {"up", 38},
    {"down", 40},
    {"space", 32},
    {"enter", 13},
    {"return", 13},
    {"tab", 9},
    {"home", 36},
    {"end", 35},
    {"pageup", 33},
    {"pagedown", 34},
    {"escape", 27},
    {"esc", 27},
    {"shift", 16},
}};

}  // namespace

int VirtualKeyForName(const std::string& name) {
    const std::string key = LowerAscii(name);
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') return key[0] - 'a' + 'A';
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return key[0];
    // Takes two characters only, so f5 gives 112 + 4 = 116, while f10 to f12 come from the table.
    if (key.size() == 2 && key[0] == 'f' && key[1] >= '1' && key[1] <= '9') return 112 + (key[1] - '1');
    for (const named_code& entry : kNamedKeys) {
        if (key == entry.name) return entry.code;
    }
    return 0;
}

int MouseButtonForName(const std::string& name) {
    const std::string button = LowerAscii(name);
    int code = 0;
    if (button == "left" || button == "primary" || button == "l") code = 1;
    if (button == "right" || button == "secondary" || button == "r") code = 2;
    if (button == "middle" || button == "m") code = 4;
    return code;
}

}  // namespace nevrane
