// Applying an accepted result, counting it, and the one-call operations built on the preflight.
#include <utility>

#include "retained/resources/range_checks.h"
#include "nevrane/retained/resources/resource_keys.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "retained/store/commit_rollback.h"
#include "runtime/parallel_columns.h"

namespace nevrane {

// Resources are published before the owner and its commands, so the row numbers in the binding
// refer to rows that exist by the time they are stored. Nothing is checked or undone here: the
// result must have been accepted, and the caller must hold a commit_rollback around the call.
void retained_resource_store::apply_result(operation_result result, bool binding) {
    for (paint_resource& paint : result.paints) publish_paint(std::move(paint));
    for (image_resource& image : result.images) {
        // The size is added before the image is moved away. Images and glyphs are the kinds that
        // count towards the payload here; paints, clips and transforms add nothing.
        add_saturating(payload_bytes_, image.sizeBytes);
        publish_image(std::move(image));
    }
    for (glyph_alpha_resource& glyph : result.glyphs) {
        add_saturating(payload_bytes_, glyph.sizeBytes);
        publish_glyph_alpha(std::move(glyph));
    }
    for (clip_resource& clip : result.clips) publish_clip(std::move(clip));
    for (transform_resource& transform : result.transforms) publish_transform(std::move(transform));

    owner_binding& b = result.binding;
    const auto command_total = static_cast<std::int32_t>(b.commands.size());
    if (binding) {
        const std::int32_t owner = owners_.row_count();
        // Built before the owner id is moved into the table a few lines below, after which b.owner
        // can no longer be relied on.
        const std::string owner_key = resource_lookup_key("binding", b.owner, 0);
        owner_table& o = owners_;
        // Making room in all owner columns first keeps them the same length if an allocation
        // fails.
        make_room_for_row(o.owner_ids, o.owner_generations, o.owner_first_sequences, o.owner_last_sequences,
                          o.owner_command_offsets, o.owner_command_counts);
        o.owner_ids.push_back(std::move(b.owner));
        o.owner_generations.push_back(b.generation);
        o.owner_first_sequences.push_back(b.first_sequence);
        o.owner_last_sequences.push_back(b.last_sequence);
        // The commands are appended straight after this, so the current slot count is where the
        // run begins. With 40 slots in use and three commands, the owner gets offset 40 and slots
        // 40, 41 and 42. Appending another owner's command in between would break the run.
        o.owner_command_offsets.push_back(commands_.slot_count());
        o.owner_command_counts.push_back(command_total);
        index_insert(owner_key, owner);
        // The reference vectors run parallel to the commands and need one element per command, as
        // the loop reads them with the same index.
        for (std::size_t l = 0; l < b.commands.size(); ++l) {
            // Read before the append, while it still equals the number the new slot will get.
            const std::int32_t slot = commands_.slot_count();
            append_command(owner, b.commands[l], b.paint_refs[l], b.image_refs[l], b.glyph_refs[l], b.clip_refs[l],
                           b.transform_refs[l]);
            index_insert(resource_lookup_key("command-sequence", "", b.commands[l].sequence), slot);
        }
        add_saturating(command_count_, command_total);
        return;
    }
    // The owner must already have a row; its number is used as an index without a further test.
    const auto row = static_cast<std::size_t>(find_owner(b.owner));
    // The offset column is not written in an update, because the owner keeps the run of slots it
    // was given when it was bound.
    const std::int32_t offset = owners_.owner_command_offsets[row];
    const std::int32_t old_total = owners_.owner_command_counts[row];
    owners_.owner_generations[row] = b.generation;
    owners_.owner_first_sequences[row] = b.first_sequence;
    owners_.owner_last_sequences[row] = b.last_sequence;
    owners_.owner_command_counts[row] = command_total;
    // The new commands go into that same run, so they must not outnumber its slots: the slot after
    // it can belong to the next owner.
    for (std::size_t l = 0; l < b.commands.size(); ++l) {
        replace_command(offset + static_cast<std::int32_t>(l), b.commands[l], b.paint_refs[l], b.image_refs[l],
                        b.glyph_refs[l], b.clip_refs[l], b.transform_refs[l]);
    }
    // The total moves by the difference: going from five commands to three adds -2. Widening to 64
    // bits first keeps the subtraction from overflowing.
    add_saturating(command_count_, static_cast<std::int64_t>(command_total) - old_total);
}

operation_outcome retained_resource_store::commit_result(operation_result result, bool binding) {
    // Copied out first because the result is moved into apply_result and the counts are needed
    // afterwards.
    const std::int32_t validations = result.validations;
    const std::int32_t explicit_comparisons = result.explicit_comparisons;
    const std::int32_t payload_comparisons = result.payload_comparisons;
    const std::int32_t index_probes = result.index_probes;
    commit_rollback rollback(*this);
    // A binding appends a new owner, so there is no old content to keep. An update overwrites the
    // owner's rows and needs a copy of them.
    if (!binding) rollback.keep_owner(find_owner(result.binding.owner));
    apply_result(std::move(result), binding);
    rollback.commit();
    // Comes after the apply, so an exception there leaves the counters and the revision untouched.
    count_applied(validations, explicit_comparisons, payload_comparisons, index_probes);
    return {true, revision_, validations, explicit_comparisons, payload_comparisons, "ok"};
}

// One call stands for one admission and one revision step, whether it covers a single update or a
// whole batch. At the top the revision goes from 2147483647 to -2147483648, which works for the
// batch commit because it tests for inequality and not for order.
void retained_resource_store::count_applied(std::int32_t validations, std::int32_t explicit_comparisons,
                                            std::int32_t payload_comparisons, std::int32_t index_probes) {
    add_saturating(validation_count_, validations);
    add_saturating(explicit_comparison_count_, explicit_comparisons);
    add_saturating(payload_comparison_count_, payload_comparisons);
    // Lookups during a check count their probes in the result, and they reach the index's own
    // counter here. A rejected result is dropped without adding its probes.
    index_.add_probes(index_probes);
    add_saturating(admission_count_, 1);
    // The revision wraps rather than saturating: a stuck revision would let stale prepared work pass.
    revision_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(revision_) + 1u);
}

operation_outcome retained_resource_store::rejection(std::string code) const {
    // The counts are zero even when some checks had run, and the revision is the current one, so a
    // caller with an outdated number can see what to pass next.
    return {false, revision(), 0, 0, 0, std::move(code)};
}

// The shared path of the four public calls below. The binding flag chooses between a new owner and
// an existing one, and the commit flag between applying the result and just reporting it.
operation_outcome retained_resource_store::one_call(const retained_fragment& fragment, const resource_delta& delta,
                                                    std::int32_t expected_revision, bool binding, bool commit) {
    operation_result result = preflight(fragment, delta, expected_revision, binding);
    if (!result.accepted) return rejection(std::move(result.code));
    if (commit) return commit_result(std::move(result), binding);
    // Reached when nothing is to be applied: the revision is reported without a step, and the
    // counts go to the caller but are not added to the store's totals.
    return {true, revision(), result.validations, result.explicit_comparisons, result.payload_comparisons, "ok"};
}

// Adds a new owner with its own row and slots; commit_update rewrites those of an owner that is
// already stored.
operation_outcome retained_resource_store::commit_binding(const retained_fragment& fragment,
                                                          const resource_delta& delta, std::int32_t expected_revision) {
    return one_call(fragment, delta, expected_revision, true, true);
}

operation_outcome retained_resource_store::commit_update(const retained_fragment& fragment, const resource_delta& delta,
                                                         std::int32_t expected_revision) {
    return one_call(fragment, delta, expected_revision, false, true);
}

// Stops before commit_result, so an "ok" holds for the revision it reports. A later commit runs
// the preflight again rather than reusing this one.
operation_outcome retained_resource_store::preflight_binding(const retained_fragment& fragment,
                                                             const resource_delta& delta,
                                                             std::int32_t expected_revision) {
    return one_call(fragment, delta, expected_revision, true, false);
}

operation_outcome retained_resource_store::preflight_update(const retained_fragment& fragment,
                                                            const resource_delta& delta,
                                                            std::int32_t expected_revision) {
    return one_call(fragment, delta, expected_revision, false, false);
}

}  // namespace nevrane
