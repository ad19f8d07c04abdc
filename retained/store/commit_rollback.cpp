/*
 * Takes a snapshot of the store's sizes and counters on construction and rolls back to it on
 * destruction unless commit() ran. Appended rows need only their old count, since cutting the
 * tables removes them; values changed in place need copies, which keep_owner and the overwrite log
 * collect while the commit runs. put_back first restores the values in place, then cuts the index
 * and the tables, then resets the counters.
 */
#include "retained/store/commit_rollback.h"

#include <utility>

#include "runtime/parallel_columns.h"

namespace nevrane {

retained_resource_store::commit_rollback::commit_rollback(retained_resource_store& store)
    : store_(store),
      paints_(store.paints_.row_count()),
      images_(store.images_.row_count()),
      glyphs_(store.glyphs_.row_count()),
      clips_(store.clips_.row_count()),
      transforms_(store.transforms_.row_count()),
      owners_(store.owners_.row_count()),
      slots_(store.commands_.slot_count()),
      index_nodes_(store.index_.node_count()),
      index_probes_(store.index_.probe_counter()),
      command_count_(store.command_count_),
      payload_bytes_(store.payload_bytes_),
      outer_log_(store.index_overwrites_) {
    // From here the store logs into this object, so the object has to outlive every write of the
    // commit it guards.
    store_.index_overwrites_ = &overwrites_;
}

// The log pointer goes back on both paths, committed or not, since it would otherwise point into a
// destroyed object. It is also reset before put_back, which walks that log.
retained_resource_store::commit_rollback::~commit_rollback() {
    store_.index_overwrites_ = outer_log_;
    if (!committed_) put_back();
}

// Only sets the flag; the destructor still has to run to hand the log pointer back.
void retained_resource_store::commit_rollback::commit() noexcept { committed_ = true; }

// Has to run before the row or its slots change, since it reads the live tables.
void retained_resource_store::commit_rollback::keep_owner(std::int32_t row) {
    const owner_table& o = store_.owners_;
    const command_table& t = store_.commands_;
    const auto r = static_cast<std::size_t>(row);
    kept_owner kept{row,
                    o.owner_generations[r],
                    o.owner_first_sequences[r],
                    o.owner_last_sequences[r],
                    o.owner_command_counts[r],
                    {},
                    {}};
    kept.commands.reserve(static_cast<std::size_t>(kept.command_count));
    const auto first = static_cast<std::size_t>(o.owner_command_offsets[r]);
    const std::size_t last = first + kept.commands.capacity();
    kept.texts.reserve(3 * kept.commands.capacity(), 0);
    for (std::size_t s = first; s < last; ++s) {
        kept.commands.push_back({t.command_sequences[s], t.command_resource_generations[s], t.command_paint_refs[s],
                                 t.command_image_refs[s], t.command_glyph_refs[s], t.command_clip_refs[s],
                                 t.command_transform_refs[s]});
        // Three texts go in per command, and put_back relies on this order to find them again by
        // position.
        kept.texts.push_back(t.command_keys[s]);
        kept.texts.push_back(t.command_kinds[s]);
        kept.texts.push_back(t.command_resource_ids[s]);
    }
    // The entry joins the list only once it is filled, so an allocation that fails above leaves
    // put_back no half-copied owner.
    kept_owners_.push_back(std::move(kept));
}

// Undoes in reverse order, so that the oldest copy is written last and wins. If one row was kept
// at generation 1 and again at generation 2, the walk writes 2 and then 1.
void retained_resource_store::commit_rollback::put_back() noexcept {
    retained_resource_store& s = store_;
    for (auto kept = kept_owners_.rbegin(); kept != kept_owners_.rend(); ++kept) {
        const auto r = static_cast<std::size_t>(kept->row);
        s.owners_.owner_generations[r] = kept->generation;
        s.owners_.owner_first_sequences[r] = kept->first_sequence;
        s.owners_.owner_last_sequences[r] = kept->last_sequence;
        s.owners_.owner_command_counts[r] = kept->command_count;
        command_table& t = s.commands_;
        // The offset is not among the kept values and is read from the live row, so an update must
        // leave an owner's slots where they are.
        auto slot = static_cast<std::size_t>(s.owners_.owner_command_offsets[r]);
        for (std::size_t i = 0; i < kept->commands.size(); ++i, ++slot) {
            const kept_command& c = kept->commands[i];
            t.command_sequences[slot] = c.sequence;
            // Command i owns texts 3i to 3i + 2: command 2 reads 6, 7 and 8.
            t.command_keys.restore(slot, kept->texts[3 * i]);
            t.command_kinds.restore(slot, kept->texts[3 * i + 1]);
            t.command_resource_ids.restore(slot, kept->texts[3 * i + 2]);
            t.command_resource_generations[slot] = c.resource_generation;
            t.command_paint_refs[slot] = c.paint_ref;
            t.command_image_refs[slot] = c.image_ref;
            t.command_glyph_refs[slot] = c.glyph_ref;
            t.command_clip_refs[slot] = c.clip_ref;
            t.command_transform_refs[slot] = c.transform_ref;
        }
    }
    // Reassigning a key the index holds finds its node and allocates nothing.
    for (auto overwrite = overwrites_.rbegin(); overwrite != overwrites_.rend(); ++overwrite) {
        s.index_.insert_or_assign(overwrite->key, overwrite->value);
    }
    // Cutting nodes comes after the reassignments: a logged key may itself have been added during
    // this commit, and assigning it once its node is gone would insert it again.
    s.index_.truncate_nodes(index_nodes_);
    // The counter is moved by a difference, after the reassignments, so that probes they counted
    // are cancelled too. With 40 saved and 55 now, it adds -15.
    s.index_.add_probes(std::int64_t{index_probes_} - s.index_.probe_counter());

    // Tables shrink only after the in-place restores, whose row and slot numbers refer to the
    // grown tables.
    s.paints_.truncate(paints_);
    s.images_.truncate(images_);
    s.glyphs_.truncate(glyphs_);
    s.clips_.truncate(clips_);
    s.transforms_.truncate(transforms_);
    owner_table& o = s.owners_;
    truncate_columns(static_cast<std::size_t>(owners_), o.owner_ids, o.owner_generations, o.owner_first_sequences,
                     o.owner_last_sequences, o.owner_command_offsets, o.owner_command_counts);
    command_table& t = s.commands_;
    const auto slots = static_cast<std::size_t>(slots_);
    // Every column of the command table, including the three text lists below, must end at the
    // same slot count, because one slot number reads across all of them.
    truncate_columns(slots, t.command_sequences, t.command_owners, t.command_resource_generations, t.command_paint_refs,
                     t.command_image_refs, t.command_glyph_refs, t.command_clip_refs, t.command_transform_refs);
    t.command_keys.truncate(slots);
    t.command_kinds.truncate(slots);
    t.command_resource_ids.truncate(slots);
    s.command_count_ = command_count_;
    s.payload_bytes_ = payload_bytes_;
}

}  // namespace nevrane
