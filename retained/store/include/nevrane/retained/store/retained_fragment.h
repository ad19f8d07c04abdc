#pragma once
// One owner's retained drawing content as handed to the store: its identity and generation,
// layout and ink rectangles, dependency signature, commands and source. Plain values.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "nevrane/retained/resources/bounded_geometry.h"

namespace nevrane {

struct dependency_signature {
    std::array<std::string, 5> keys;  // opaque to the store; only their presence is tested
    std::string source;

    friend bool operator==(const dependency_signature&, const dependency_signature&) = default;
};

struct retained_command {
    std::int32_t sequence = 0;  // store-wide identity of the command
    std::string owner;          // the fragment id, or the id followed by "." and a suffix
    std::string kind;
    std::string text1, text2;
    std::string resourceId;  // image id for "image", glyph identity for "glyphAlpha"
    std::int32_t resourceGeneration = 0;
    std::string paintId;      // empty: no paint
    std::string clipId;       // empty: no clip
    std::string transformId;  // empty or "identity": no transform
    std::int32_t int1 = 0, int2 = 0, int3 = 0, int4 = 0;
    std::string text3, text4, text5, text6, text7, text8;
    std::int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0, value7 = 0, value8 = 0,
                 value9 = 0, value10 = 0, value11 = 0, value12 = 0, value13 = 0, value14 = 0, value15 = 0, value16 = 0,
                 value17 = 0, value18 = 0;
    bool flag = false;  // a "glyphAlpha" command with the flag set names no glyph resource

    friend bool operator==(const retained_command&, const retained_command&) = default;
};

struct retained_fragment {
    std::string id;
    std::int32_t generation = 0;
    std::int32_t tag = 0;
    rect layoutBounds;
    rect inkBounds;
    dependency_signature dependencySignature;
    std::vector<retained_command> commands;
    std::string source;

    friend bool operator==(const retained_fragment&, const retained_fragment&) = default;
};

}  // namespace nevrane
