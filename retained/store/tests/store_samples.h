#pragma once
// Fragments and deltas for store tests: valid unless a test changes them.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "nevrane/retained/store/resource_delta.h"
#include "nevrane/retained/store/retained_fragment.h"
#include "nevrane/retained/store/retained_resource_store.h"

namespace nevrane::samples {

inline retained_command command(const std::string& owner, std::int32_t sequence, const std::string& kind = "rect") {
    retained_command c;
    c.sequence = sequence;
    c.owner = owner;
    c.kind = kind;
    return c;
}

// One plain command per sequence, owned by the fragment itself.
inline retained_fragment fragment(const std::string& id, std::int32_t generation,
                                  std::initializer_list<std::int32_t> sequences) {
    retained_fragment f;
    f.id = id;
    f.generation = generation;
    f.layoutBounds = {10, 10, 100, 20};
    f.inkBounds = {8, 8, 104, 24};
    f.dependencySignature = {{"k1", "k2", "k3", "k4", "k5"}, "deps"};
    f.source = "ui";
    for (const std::int32_t s : sequences) f.commands.push_back(command(id, s));
    return f;
}

inline resource_delta delta(const std::string& surface = "main") {
    resource_delta d;
    d.surface = surface;
    return d;
}

// Every getter of the store and its diagnostics line, for before/after comparisons.
inline std::string snapshot(const retained_resource_store& s) {
    std::string text = s.diagnostics();
    for (const std::int32_t v :
         {s.revision(), s.owner_count(), s.command_count(), s.payload_bytes(), s.validation_count(),
          s.explicit_comparison_count(), s.payload_comparison_count(), s.admission_count(), s.index_node_count(),
          s.index_bucket_count(), s.index_probe_count(), s.paint_count(), s.image_count(), s.glyph_alpha_count(),
          s.clip_count(), s.transform_count(), s.entry_count()}) {
        text += "|" + std::to_string(v);
    }
    return text + "|" + s.state() + "|" + s.surface();
}

}  // namespace nevrane::samples
