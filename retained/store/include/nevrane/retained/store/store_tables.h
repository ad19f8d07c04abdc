#pragma once
// The owner and command tables of the store, as parallel columns.
#include <cstdint>
#include <string>
#include <vector>

#include "nevrane/retained/store/text_column.h"

namespace nevrane {

// Row = owner index, in order of first binding; the owner's commands occupy the command slots
// offset .. offset + count - 1.
struct owner_table {
    std::vector<std::string> owner_ids;
    std::vector<std::int32_t> owner_generations;
    std::vector<std::int32_t> owner_first_sequences;
    std::vector<std::int32_t> owner_last_sequences;
    std::vector<std::int32_t> owner_command_offsets;
    std::vector<std::int32_t> owner_command_counts;

    std::int32_t row_count() const { return static_cast<std::int32_t>(owner_ids.size()); }
};

// Row = command slot; the commands of one owner sit in consecutive slots, in fragment order.
// The texts of all slots share one buffer per column.
struct command_table {
    std::vector<std::int32_t> command_sequences;
    std::vector<std::int32_t> command_owners;
    text_column command_keys;
    text_column command_kinds;
    text_column command_resource_ids;
    std::vector<std::int32_t> command_resource_generations;
    std::vector<std::int32_t> command_paint_refs;
    std::vector<std::int32_t> command_image_refs;
    std::vector<std::int32_t> command_glyph_refs;
    std::vector<std::int32_t> command_clip_refs;
    std::vector<std::int32_t> command_transform_refs;

    std::int32_t slot_count() const { return static_cast<std::int32_t>(command_sequences.size()); }
};

}  // namespace nevrane
