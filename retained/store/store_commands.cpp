// The command table: writing slots, reading their references and recognising stored commands.
#include "nevrane/retained/resources/resource_keys.h"
#include "runtime/parallel_columns.h"
#include "nevrane/retained/store/fragment_rules.h"
#include "nevrane/retained/store/retained_resource_store.h"

namespace nevrane {
namespace {

// A negative number turns into a huge index here, so a value that may be -1 has to be tested
// before it is passed in.
std::size_t at(std::int32_t index) { return static_cast<std::size_t>(index); }

}  // namespace

// The slot must be below the table's slot count. This getter and the four after it use it as
// given, unlike command_owner.
std::int32_t retained_resource_store::command_paint_ref(std::int32_t slot) const {
    return commands_.command_paint_refs[at(slot)];
}
std::int32_t retained_resource_store::command_image_ref(std::int32_t slot) const {
    return commands_.command_image_refs[at(slot)];
}
std::int32_t retained_resource_store::command_glyph_ref(std::int32_t slot) const {
    return commands_.command_glyph_refs[at(slot)];
}
std::int32_t retained_resource_store::command_clip_ref(std::int32_t slot) const {
    return commands_.command_clip_refs[at(slot)];
}
std::int32_t retained_resource_store::command_transform_ref(std::int32_t slot) const {
    return commands_.command_transform_refs[at(slot)];
}

std::int32_t retained_resource_store::command_owner(std::int32_t slot) const {
    // An out-of-range slot gives -1, so the result of a failed lookup can be passed in directly.
    if (slot < 0 || slot >= commands_.slot_count()) return -1;
    return commands_.command_owners[at(slot)];
}

// An owner's commands lie in consecutive slots from its offset, and i counts within that run: with
// offset 40, i = 2 reads slot 42. The index must stay below the owner's command count, or the read
// lands in another owner's slots. The same holds for the other four kinds.
std::int32_t retained_resource_store::owner_command_paint_ref(std::int32_t owner, std::int32_t i) const {
    return command_paint_ref(owners_.owner_command_offsets[at(owner)] + i);
}
std::int32_t retained_resource_store::owner_command_image_ref(std::int32_t owner, std::int32_t i) const {
    return command_image_ref(owners_.owner_command_offsets[at(owner)] + i);
}
std::int32_t retained_resource_store::owner_command_glyph_ref(std::int32_t owner, std::int32_t i) const {
    return command_glyph_ref(owners_.owner_command_offsets[at(owner)] + i);
}
std::int32_t retained_resource_store::owner_command_clip_ref(std::int32_t owner, std::int32_t i) const {
    return command_clip_ref(owners_.owner_command_offsets[at(owner)] + i);
}
std::int32_t retained_resource_store::owner_command_transform_ref(std::int32_t owner, std::int32_t i) const {
    return command_transform_ref(owners_.owner_command_offsets[at(owner)] + i);
}

// The new command gets the slot number that slot_count() had before the call; callers read it
// first when they need it for the index. The references must already be final row numbers, as they
// are stored unchanged.
void retained_resource_store::append_command(std::int32_t owner_index, const retained_command& command,
                                             std::int32_t paint_ref, std::int32_t image_ref, std::int32_t glyph_ref,
                                             std::int32_t clip_ref, std::int32_t transform_ref) {
    command_table& t = commands_;
    // The key is built in a member buffer that keeps its capacity between calls, so a long run of
    // commands does not need a fresh string for each key.
    std::string& key = command_key_buffer_;
    key.clear();
    append_command_key(key, command);
    // Every column gets its room before any grows, so a failed allocation leaves them even.
    t.command_keys.make_room_for_text(key.size());
    t.command_kinds.make_room_for_text(command.kind.size());
    t.command_resource_ids.make_room_for_text(command.resourceId.size());
    // A column added to the table belongs both in this list and in the pushes below. Left out
    // here, its push could fail after others have grown, and one slot number would then mean
    // different commands in different columns.
    make_room_for_row(t.command_sequences, t.command_owners, t.command_keys, t.command_kinds, t.command_resource_ids,
                      t.command_resource_generations, t.command_paint_refs, t.command_image_refs, t.command_glyph_refs,
                      t.command_clip_refs, t.command_transform_refs);
    t.command_sequences.push_back(command.sequence);
    t.command_owners.push_back(owner_index);
    t.command_keys.push_back(key);
    t.command_kinds.push_back(command.kind);
    t.command_resource_ids.push_back(command.resourceId);
    t.command_resource_generations.push_back(command.resourceGeneration);
    t.command_paint_refs.push_back(paint_ref);
    t.command_image_refs.push_back(image_ref);
    t.command_glyph_refs.push_back(glyph_ref);
    t.command_clip_refs.push_back(clip_ref);
    t.command_transform_refs.push_back(transform_ref);
}

// Rewrites one slot in place, so the slot count and other owners' slots stay as they are. The
// owner column is not written, because an update works on slots its owner already holds.
void retained_resource_store::replace_command(std::int32_t slot, const retained_command& command,
                                              std::int32_t paint_ref, std::int32_t image_ref, std::int32_t glyph_ref,
                                              std::int32_t clip_ref, std::int32_t transform_ref) {
    command_table& t = commands_;
    const std::size_t s = at(slot);
    std::string& key = command_key_buffer_;
    key.clear();
    append_command_key(key, command);
    // The texts go first: only they can fail, and the caller's rollback puts back a half-written slot.
    t.command_keys.assign(s, key);
    // These are text columns, so a longer value than before may need more storage than the slot
    // had.
    t.command_kinds.assign(s, command.kind);
    t.command_resource_ids.assign(s, command.resourceId);
    t.command_sequences[s] = command.sequence;
    t.command_resource_generations[s] = command.resourceGeneration;
    t.command_paint_refs[s] = paint_ref;
    t.command_image_refs[s] = image_ref;
    t.command_glyph_refs[s] = glyph_ref;
    t.command_clip_refs[s] = clip_ref;
    t.command_transform_refs[s] = transform_ref;
}

std::int32_t retained_resource_store::find_command_slot(const retained_command& command) const {
    // Uses the uncounted lookup, so asking for a command does not change the probe statistics.
    const std::int32_t slot = index_find(resource_lookup_key("command-sequence", "", command.sequence));
    if (slot < 0 || slot >= commands_.slot_count()) return -1;
    // The index hit alone does not prove a match: updates rewrite slots without touching the
    // index, so the slot has to confirm that it still holds this sequence.
    if (commands_.command_sequences[at(slot)] != command.sequence) return -1;
    // The full key must agree too. If sequence 12 is stored with a different key text, the answer
    // is -1, the same as for an unknown sequence. This relies on append_command_key and
    // command_key producing equal text for equal commands.
    return commands_.command_keys[at(slot)] == command_key(command) ? slot : -1;
}

std::int32_t retained_resource_store::command_owner_slot(const retained_command& command) const {
    // Gives the owner's row number, or -1 when the command is not stored exactly as passed.
    const std::int32_t slot = find_command_slot(command);
    return slot < 0 ? -1 : commands_.command_owners[at(slot)];
}

}  // namespace nevrane
