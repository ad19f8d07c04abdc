/*
 * Builds fragment and delta pairs that agree on their ids, so that both can go into one store
 * commit. bare_fragment lays down an owner with plain rect commands, ready_image and digest_of
 * supply resource records and ids, and mixed_owner joins them by copying ids out of the delta into
 * the commands. Everything derives from the number passed in: the same number gives the same
 * request, and different owner numbers in mixed_owner share no id and no sequence.
 */
#pragma once
// Requests for the store benchmarks: owners of 16 commands and 16 resources of mixed kinds, and
// a fragment with one ready image of any size.
#include <cstdint>
#include <cstdio>
#include <string>

#include "nevrane/retained/store/resource_delta.h"
#include "nevrane/retained/store/retained_fragment.h"

namespace nevrane::bench {

struct owner_request {
    retained_fragment fragment;
    resource_delta delta;
};

// Sequences run on from first_sequence without gaps, so callers space their owners by the command
// count. The commands name no resources, and a count of zero leaves the list empty.
inline retained_fragment bare_fragment(const std::string& id, std::int32_t first_sequence, std::int32_t commands) {
    retained_fragment f;
    f.id = id;
    f.generation = 1;
    f.layoutBounds = {0, 0, 100, 20};
    f.inkBounds = {0, 0, 100, 20};
    f.dependencySignature = {{"k1", "k2", "k3", "k4", "k5"}, "deps"};
    f.source = "bench";
    for (std::int32_t j = 0; j < commands; ++j) {
        retained_command c;
        c.sequence = first_sequence + j;
        c.owner = id;
        c.kind = "rect";
        f.commands.push_back(c);
    }
    return f;
}

// The width of 64 pads with zeros and the 65th char holds the terminator: n = 26 gives 62 zeros
// and then 1a.
inline std::string digest_of(std::int32_t n) {
    char digits[65];
    std::snprintf(digits, sizeof digits, "%064x", static_cast<unsigned>(n));
    return std::string("sha256:") + digits;
}

// The payload spends two hexadecimal characters on each byte: side 2 gives 16 bytes and 32
// characters. The size is computed in 32 bits, which holds up to side 23170.
inline image_resource ready_image(const std::string& id, std::int32_t side) {
    const std::int32_t size = side * side * 4;
    return {id,
            "image",
            1,
            side,
            side,
            size,
            "bgra8-hex",
            "srgb",
            "straight",
            "ready",
            true,
            "content-" + id,
            std::string(static_cast<std::size_t>(size) * 2, 'c'),
            "bench"};
}

// Owner k: 4 paints, 2 images, 2 glyph masks, 4 clips and 4 transforms, and 16 commands that
// name them (two image commands, two glyph commands, twelve shapes with paint, clip, transform).
inline owner_request mixed_owner(std::int32_t k) {
    const std::string tag = std::to_string(k);
    // Owner 3 takes sequences 48 to 63, so neighbouring owners never overlap.
    owner_request r{bare_fragment("owner-" + tag, k * 16, 16), {}};
    r.delta.surface = "main";
    for (std::int32_t j = 0; j < 4; ++j) {
        const std::string n = tag + "-" + std::to_string(j);
        r.delta.paints.push_back({"paint-" + n, 10, 20, 30, 255, 4, 1, 100});
        r.delta.clips.push_back({"clip-" + n, 0, 0, 100, 20, 2});
        r.delta.transforms.push_back({"transform-" + n, 5, 5, 100, 100, 0});
    }
    for (std::int32_t j = 0; j < 2; ++j) {
        r.delta.images.push_back(ready_image("image-" + tag + "-" + std::to_string(j), 2));
        // Two digests per owner: owner 3 uses 6 and 7, owner 4 starts at 8.
        const std::string glyph_id = digest_of(k * 2 + j);
        r.delta.glyphs.push_back({glyph_id, 4, 4, 4, 16, "a8-unorm-hex", std::string(32, 'f'), "bench"});
    }
    for (std::int32_t j = 0; j < 16; ++j) {
        retained_command& c = r.fragment.commands[static_cast<std::size_t>(j)];
        const std::size_t slot = static_cast<std::size_t>(j % 4);
        c.paintId = r.delta.paints[slot].id;
        c.clipId = r.delta.clips[slot].id;
        c.transformId = j < 8 ? r.delta.transforms[slot].id : "identity";
        // Overrides the rect kind for four commands, and j - 4 or j - 6 picks record 0 or 1.
        // Generation 1 is the one ready_image gives its images.
        if (j == 4 || j == 5) {
            c.kind = "image";
            c.resourceId = r.delta.images[static_cast<std::size_t>(j - 4)].id;
            c.resourceGeneration = 1;
        } else if (j == 6 || j == 7) {
            c.kind = "glyphAlpha";
            c.resourceId = r.delta.glyphs[static_cast<std::size_t>(j - 6)].id;
        }
    }
    return r;
}

}  // namespace nevrane::bench
