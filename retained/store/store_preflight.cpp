// The preflight: every check of one request against the store, in a fixed order, changing
// nothing in the store. The first failing check decides the result's code.
#include <algorithm>
#include <unordered_set>

#include "nevrane/retained/resources/resource_keys.h"
#include "nevrane/retained/store/fragment_rules.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "nevrane/retained/store/store_limits.h"
#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"

namespace nevrane {
namespace {

// The first owner row whose inclusive command range meets first..last, or -1. Every binding
// asks this of every owner, so rows go by in blocks the compiler can test several at a time,
// and only a block with a meeting range is walked row by row.
std::int64_t first_overlapping_owner(const owner_table& o, std::int32_t first, std::int32_t last) {
    // The block size affects speed alone: any positive value gives the same answer, because a
    // block that meets the range is searched again from its first row.
    constexpr std::size_t block = 64;
    const std::size_t rows = o.owner_first_sequences.size();
    const std::int32_t* lows = o.owner_first_sequences.data();
    const std::int32_t* highs = o.owner_last_sequences.data();
    // The bounds are inclusive: 5..9 meets 9..12 because 5 <= 12 and 9 >= 9, but it misses 10..12
    // because 9 < 10. The two tests are joined with & on ints instead of &&, so both run for each
    // row and the loop over a block has no branch in it.
    auto meets = [&](std::size_t i) { return static_cast<int>(first <= highs[i]) & static_cast<int>(last >= lows[i]); };
    for (std::size_t start = 0; start < rows; start += block) {
        // The last block ends at the row count, so 130 rows go by as 0..63, 64..127 and 128..129.
        // An empty table skips the loop and gives -1.
        const std::size_t end = std::min(rows, start + block);
        int any = 0;
        // There is no early exit here on purpose: the whole block is folded into one flag, which
        // is what lets the rows be tested together.
        for (std::size_t i = start; i < end; ++i) any |= meets(i);
        if (any == 0) continue;
        // The second walk goes upwards, so the row returned is the lowest one that meets the
        // range. Its id is the one named in the rejection message.
        for (std::size_t i = start; i < end; ++i) {
            if (meets(i) != 0) return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

}  // namespace

// Checks one request on its own. The context is new, so no earlier item has staged anything in it
// and the request is judged against the store alone; a batch calls preflight_in_context with a
// context it shares between items.
operation_result retained_resource_store::preflight(const retained_fragment& fragment, const resource_delta& delta,
                                                    std::int32_t expected_revision, bool binding) {
    commit_context context(1);
    return preflight_in_context(fragment, delta, expected_revision, binding, context);
}

// An empty string means the check passed, as in the other check functions here. The open test
// comes first, so a closed store gives the same answer whatever revision is asked for. The
// revision must be equal: a higher one is refused just like a lower one.
std::string retained_resource_store::check_open_and_current(std::int32_t expected_revision) const {
    if (state() != "open") return "retained resource store is not open";
    if (expected_revision != revision()) {
        return format_message("retained resource store stale revision: expected {0}, current {1}",
                              {decimal_text(expected_revision), decimal_text(revision())});
    }
    return {};
}

// The owner argument is the row found for the fragment's id, negative when it is not bound. A
// binding needs it to be negative and an update needs a real row, so the two halves share no
// tests. The fragment must hold at least one command, because front() and back() of an empty list
// are undefined.
std::string retained_resource_store::check_owner_rules(const retained_fragment& fragment, std::int32_t owner,
                                                       bool binding) const {
    const owner_table& o = owners_;
    if (binding) {
        if (owner >= 0) return format_message("retained resource owner {0} is already bound", {fragment.id});
        // The first and last commands stand for the whole range, so this costs one pass over the
        // owners however many commands the fragment has.
        const std::int64_t overlapping =
            first_overlapping_owner(o, fragment.commands.front().sequence, fragment.commands.back().sequence);
        if (overlapping >= 0) {
            return format_message("retained resource owner {0} command range overlaps {1}",
                                  {fragment.id, o.owner_ids[static_cast<std::size_t>(overlapping)]});
        }
        return check_sequences_unused(fragment);
    }
    if (owner < 0) return format_message("retained resource owner {0} requires an initial binding", {fragment.id});
    const auto row = static_cast<std::size_t>(owner);
    // The generation has to grow strictly: with 3 stored, 3 is refused and 4 passes.
    if (fragment.generation <= o.owner_generations[row]) {
        return format_message("retained resource owner {0} requires a newer fragment generation", {fragment.id});
    }
    // Built once before the tests because a wrong count and a wrong sequence give the same
    // message.
    const std::string range_changed =
        format_message("retained resource owner {0} must preserve its exact command range", {fragment.id});
    // The count must be compared before the loop. With more commands than are stored, the slot
    // computed below would run past this owner's rows.
    if (static_cast<std::int64_t>(fragment.commands.size()) != o.owner_command_counts[row]) return range_changed;
    const command_table& t = commands_;
    for (std::size_t i = 0; i < fragment.commands.size(); ++i) {
        const retained_command& c = fragment.commands[i];
        // An owner's commands lie in consecutive slots from its offset, so with offset 5 the
        // command at position 2 is compared with slot 7.
        const auto slot = static_cast<std::size_t>(o.owner_command_offsets[row]) + i;
        // The comparison goes position by position, so the same sequences in a different order are
        // refused too.
        if (c.sequence != t.command_sequences[slot]) return range_changed;
        const std::int32_t stored_generation = t.command_resource_generations[slot];
        // Generations are compared only when the stored and the new command at this position are
        // both images of the same id. A command that changes its kind or its image id may name any
        // generation here, and an equal generation passes.
        if (c.kind == "image" && t.command_kinds[slot] == "image" && c.resourceId == t.command_resource_ids[slot] &&
            c.resourceGeneration < stored_generation) {
            return format_message(
                "retained resource owner {0} image {1} generation regressed from {2} to {3}",
                {fragment.id, c.resourceId, decimal_text(stored_generation), decimal_text(c.resourceGeneration)});
        }
    }
    return {};
}

// The range test of a binding looks at the first and last command only, so a sequence between
// them may still name a stored command of another owner, or repeat inside the fragment. Its
// lookup entry would then replace the other command's and leave that command unfindable.
std::string retained_resource_store::check_sequences_unused(const retained_fragment& fragment) const {
    // The index knows the stored commands and this set knows the fragment's own. For sequences 4,
    // 6, 4 with none of them stored, the third insert fails and the repeat of 4 is reported.
    std::unordered_set<std::int32_t> seen;
    seen.reserve(fragment.commands.size());
    for (const retained_command& c : fragment.commands) {
        const std::int32_t slot = index_find(resource_lookup_key("command-sequence", "", c.sequence));
        // Both ends are tested before the slot is used as a position in the command table, so a
        // value outside the table counts as not found.
        if (slot >= 0 && slot < commands_.slot_count()) {
            const auto owner = static_cast<std::size_t>(commands_.command_owners[static_cast<std::size_t>(slot)]);
            return format_message("retained resource owner {0} command sequence {1} overlaps {2}",
                                  {fragment.id, decimal_text(c.sequence), owners_.owner_ids[owner]});
        }
        if (!seen.insert(c.sequence).second) {
            return format_message("retained resource owner {0} repeats command sequence {1}",
                                  {fragment.id, decimal_text(c.sequence)});
        }
    }
    return {};
}

// The store's bounds after the request. The totals are summed in 64 bits: the store's, the
// context's and the request's parts are each 32-bit values, and a 32-bit sum could wrap past
// the bound and let an oversized request through.
std::string retained_resource_store::check_limits(const operation_result& result, const commit_context& context,
                                                  const retained_fragment& fragment, std::int32_t owner,
                                                  bool binding) const {
    auto count = [](const auto& list) { return static_cast<std::int64_t>(list.size()); };
    const std::int64_t fragment_commands = count(fragment.commands);

    // The result's lists are counted rather than the delta's. They hold the records that are new,
    // so a record offered again unchanged does not use up room.
    const std::int64_t entries = static_cast<std::int64_t>(entry_count()) + context.staged_entry_count() +
                                 count(result.paints) + count(result.images) + count(result.glyphs) +
                                 count(result.clips) + count(result.transforms);
    // An update puts its commands in place of the owner's stored ones, so those are taken out of
    // the total: 100 stored with an update of 10 gives 100 - 10 + 10. In a binding the owner is
    // negative and must not be used as a row, which the condition also ensures.
    const std::int64_t replaced_commands =
        binding ? 0 : static_cast<std::int64_t>(owners_.owner_command_counts[static_cast<std::size_t>(owner)]);
    const std::int64_t commands = static_cast<std::int64_t>(command_count()) - replaced_commands + fragment_commands;
    std::int64_t payload = static_cast<std::int64_t>(context.staged_payload_bytes) + payload_bytes();
    for (const image_resource& image : result.images) payload += image.sizeBytes;
    for (const glyph_alpha_resource& glyph : result.glyphs) payload += glyph.sizeBytes;
    // A total exactly at its bound passes; one more is refused.
    if (entries > store_limits::entries || commands > store_limits::commands || payload > store_limits::payload_bytes) {
        return "retained resource store exceeds 65536 entries/commands or 64 MiB";
    }

    // Here the bound itself is already too many, because the new owner comes on top of the current
    // count. An update adds no owner and skips the test.
    if (binding && owner_count() >= store_limits::owners) return "retained resource store exceeds 4096 owners";

    // Each image counts two nodes, for its generation key and its latest key, even when the id is
    // already known and the latest key exists, so the sum can be higher than the real growth. A
    // binding adds one node for the owner and one for each command: three commands with one paint
    // and one image need 1 + 3 + 1 + 2 = 7.
    const std::int64_t nodes = static_cast<std::int64_t>(index_node_count()) + context.staged_index_nodes +
                               count(result.paints) + count(result.glyphs) + count(result.clips) +
                               count(result.transforms) + 2 * count(result.images) +
                               (binding ? 1 + fragment_commands : 0);
    if (nodes > store_limits::index_nodes) return "retained resource store exceeds 200704 index nodes";
    return {};
}

// Turns the ids in each command into entry numbers and stops at the first one missing. Within a
// command the order is paint, image, glyph, clip, transform, which decides the message when
// several are missing. On a failure the lists keep what was added so far, and the caller rejects
// the result.
std::string retained_resource_store::resolve_references(operation_result& result, commit_context& context,
                                                        const retained_fragment& fragment) {
    const std::string& owner = fragment.id;
    owner_binding& b = result.binding;
    for (auto* refs : {&b.paint_refs, &b.image_refs, &b.glyph_refs, &b.clip_refs, &b.transform_refs}) {
        refs->reserve(fragment.commands.size());
    }
    b.commands.reserve(fragment.commands.size());
    for (const retained_command& c : fragment.commands) {
        // A reference that the command does not use stays -1, so the lists keep one value for each
        // command.
        std::int32_t paint = -1, image = -1, glyph = -1, clip = -1, transform = -1;
        if (!c.paintId.empty()) {
            paint = resolve_paint(result, context, c.paintId);
            if (paint < 0) {
                return format_message("retained resource owner {0} references missing paint {1}", {owner, c.paintId});
            }
        }
        // An image command is looked up even when its resource id is empty, unlike the paint, clip
        // and transform ids, where empty means unused.
        if (c.kind == "image") {
            image = resolve_image(result, context, c.resourceId, c.resourceGeneration);
            if (image < 0) {
                return format_message("retained resource owner {0} references missing image {1}@{2}",
                                      {owner, c.resourceId, decimal_text(c.resourceGeneration)});
            }
        }
        // A glyphAlpha command with its flag set skips the lookup and keeps -1, so it can pass
        // without a glyph record.
        if (c.kind == "glyphAlpha" && !c.flag) {
            glyph = resolve_glyph_alpha(result, context, c.resourceId);
            if (glyph < 0) {
                return format_message("retained resource owner {0} references missing glyph {1}",
                                      {owner, c.resourceId});
            }
        }
        if (!c.clipId.empty()) {
            clip = resolve_clip(result, context, c.clipId);
            if (clip < 0) {
                return format_message("retained resource owner {0} references missing clip {1}", {owner, c.clipId});
            }
        }
        // The name "identity" needs no stored record and is treated like an empty id.
        if (!c.transformId.empty() && c.transformId != "identity") {
            transform = resolve_transform(result, context, c.transformId);
            if (transform < 0) {
                return format_message("retained resource owner {0} references missing transform {1}",
                                      {owner, c.transformId});
            }
        }
        // All six lists grow together, so position i in each belongs to command i. An image
        // command with paint entry 2 and image entry 0, and no clip or transform, adds 2, 0, -1,
        // -1, -1.
        b.commands.push_back(c);
        b.paint_refs.push_back(paint);
        b.image_refs.push_back(image);
        b.glyph_refs.push_back(glyph);
        b.clip_refs.push_back(clip);
        b.transform_refs.push_back(transform);
    }
    return {};
}

// Runs the checks for a binding or an update with whatever earlier items have staged in the
// context. Cheap tests of the whole request come first, then the admission of each record, then
// the totals and the references, which both depend on what was admitted.
operation_result retained_resource_store::preflight_in_context(const retained_fragment& fragment,
                                                               const resource_delta& delta,
                                                               std::int32_t expected_revision, bool binding,
                                                               commit_context& context) {
    operation_result result;
    // Set before the first check, so a rejected result also tells which owner and generation it
    // was for.
    result.binding.owner = fragment.id;
    result.binding.generation = fragment.generation;
    // Moves the whole result out, so every use is returned at once and the local result must not
    // be read afterwards.
    auto reject = [&result](std::string code) -> operation_result {
        result.code = std::move(code);
        return std::move(result);
    };

    std::string message = check_open_and_current(expected_revision);
    if (!message.empty()) return reject(std::move(message));
    if (delta.surface != surface()) return reject("retained resource delta surface does not match store");
    // Must come before the owner rules, which read the fragment's first and last command.
    message = validate_fragment(fragment);
    if (!message.empty()) return reject(std::move(message));

    const std::int32_t owner = find_owner_counted(result, fragment.id);
    message = check_owner_rules(fragment, owner, binding);
    if (!message.empty()) return reject(std::move(message));

    // Tested before the loops below, so an oversized delta is refused without admitting a single
    // record.
    if (delta.entry_count() > store_limits::delta_entries)
        return reject("retained resource delta exceeds 65536 entries");

    // An admission that answers false has already written its message.
    for (const paint_resource& paint : delta.paints) {
        // Returned as it stands, because going through reject would replace the message. The order
        // of admission matters later: staging numbers the admitted records in the order of the
        // result's lists.
        if (!admit_paint(result, context, paint)) return result;
    }
    for (const image_resource& image : delta.images) {
        if (!admit_image(result, context, image)) return result;
    }
    for (const glyph_alpha_resource& glyph : delta.glyphs) {
        if (!admit_glyph_alpha(result, context, glyph)) return result;
    }
    for (const clip_resource& clip : delta.clips) {
        if (!admit_clip(result, context, clip)) return result;
    }
    for (const transform_resource& transform : delta.transforms) {
        if (!admit_transform(result, context, transform)) return result;
    }

    // Has to follow the admissions, since the new records are not known before them.
    message = check_limits(result, context, fragment, owner, binding);
    if (!message.empty()) return reject(std::move(message));

    result.binding.first_sequence = fragment.commands.front().sequence;
    result.binding.last_sequence = fragment.commands.back().sequence;
    // Runs after the admissions so that a command can name a record brought by its own delta.
    message = resolve_references(result, context, fragment);
    if (!message.empty()) return reject(std::move(message));

    result.accepted = true;
    result.code = "ok";
    return result;
}

}  // namespace nevrane
