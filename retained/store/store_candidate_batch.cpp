// Candidate batches: many owner updates checked in one shared context, where each item sees the
// resources earlier items staged, and applied together with one revision step.
#include "retained/resources/key_text.h"
#include "retained/resources/range_checks.h"
#include "nevrane/retained/resources/resource_keys.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "nevrane/retained/store/store_limits.h"
#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"
#include "retained/store/commit_rollback.h"

namespace nevrane {
namespace {

// The limits are inclusive: 4096 items pass and 4097 are refused. The refusal messages below spell
// out the same numbers and have to change with them.
constexpr std::size_t batch_items = 4096;
constexpr std::int64_t batch_commands_or_entries = 65536;
constexpr std::int32_t first_bucket_count = 64;

// Enough buckets for every owner, command and staged key of the batch to keep chains near one
// node, within the store index's own bucket count.
std::int32_t batch_bucket_count(std::int64_t items, std::int64_t commands, std::int64_t entries) {
    // Entries count twice because an image can be looked up under two keys, its exact generation
    // and its latest one. Ten items with 100 commands and 50 entries give 10 + 100 + 2 * 50 = 210
    // keys, for which the loop goes from 64 through 128 to 256 buckets, as long as the store's own
    // count is no lower.
    const std::int64_t keys = items + commands + 2 * entries;
    std::int32_t buckets = first_bucket_count;
    while (buckets < store_limits::index_buckets && buckets < keys) buckets *= 2;
    return buckets;
}

// Empty when no owner id and no command sequence occurs twice in the batch.
std::string find_duplicates(const std::vector<retained_fragment>& fragments, commit_context& context) {
    // Every command's key differs only in its closing number: one buffer serves them all.
    std::string sequence_key_head = resource_lookup_key("command-sequence", "", 0);
    // The key was built for sequence 0, so dropping its last character removes that digit and
    // leaves the common head. Appending 7 then gives the same text as building the key for
    // sequence 7 directly.
    sequence_key_head.pop_back();
    std::string key;
    for (std::size_t j = 0; j < fragments.size(); ++j) {
        const retained_fragment& f = fragments[j];
        const auto item = static_cast<std::int32_t>(j);
        // A result of zero or more is the item that already holds the id; otherwise this item is
        // now recorded. Owners and sequences use separate indexes, so an owner id that happens to
        // read like a sequence key cannot collide with one.
        if (context.owner_index.find_or_insert(f.id, item) >= 0) {
            return format_message("retained resource candidate batch duplicates owner {0}", {f.id});
        }
        for (const retained_command& c : f.commands) {
            key.clear();
            key_text(key).raw(sequence_key_head).number(c.sequence);
            // Sequences are recorded as the loop goes, so a repeat inside one fragment is found
            // just like a repeat across two items.
            if (context.sequence_index.find_or_insert(key, item) >= 0) {
                return format_message("retained resource candidate batch duplicates command sequence {0}",
                                      {decimal_text(c.sequence)});
            }
        }
    }
    return {};
}

// Room for every record the items could stage, so that staging never moves what is staged.
void reserve_staging(commit_context& context, const std::vector<resource_delta>& deltas) {
    std::size_t paints = 0, images = 0, glyphs = 0, clips = 0, transforms = 0;
    for (const resource_delta& d : deltas) {
        paints += d.paints.size();
        images += d.images.size();
        glyphs += d.glyphs.size();
        clips += d.clips.size();
        transforms += d.transforms.size();
    }
    context.paints.reserve(paints);
    context.images.reserve(images);
    context.glyphs.reserve(glyphs);
    context.clips.reserve(clips);
    context.transforms.reserve(transforms);
}

}  // namespace

// Refusals also come back as a batch object carrying their code, not as a null pointer. The bounds
// are checked first, then duplicates, then the items one after another against a shared context.
// The store's revision does not step here; that waits for the commit.
std::shared_ptr<prepared_candidate_batch> retained_resource_store::prepare_candidate_batch(
    const std::vector<retained_fragment>& fragments, const std::vector<resource_delta>& deltas,
    std::int32_t expected_revision) {
    std::vector<std::shared_ptr<prepared_admission>> items;
    // This moves the collected items into the batch, so it may run once per call; each use is
    // therefore part of a return. The context is null for refusals that happen before one exists,
    // and the probe counts then stay zero.
    auto made = [&](bool accepted, std::string code, const commit_context* context) {
        candidate_batch_verdict verdict{token_, expected_revision, accepted, std::move(code), 0, 0, 0};
        if (context != nullptr) {
            add_saturating(verdict.context_probes, context->resource_index.probe_counter());
            add_saturating(verdict.context_probes, context->owner_index.probe_counter());
            add_saturating(verdict.context_probes, context->sequence_index.probe_counter());
            verdict.first_further_counter = context->first_further_counter;
            verdict.second_further_counter = context->second_further_counter;
        }
        return std::make_shared<prepared_candidate_batch>(std::move(verdict), std::move(items));
    };

    std::string refused = check_open_and_current(expected_revision);
    if (!refused.empty()) return made(false, std::move(refused), nullptr);
    const std::size_t n = fragments.size();
    // Equal lengths are required because the loops below use one index for both vectors.
    if (n == 0 || n > batch_items || deltas.size() != n) {
        return made(false, "retained resource candidate batch requires 1..4096 parallel fragment/delta items", nullptr);
    }
    // The totals are 64-bit and tested after each item, so the loop stops as soon as a limit is
    // passed. Three items with 30000 commands each reach 30000, 60000 and 90000, and the third is
    // refused. Commands and entries have separate limits, so 65536 of both is still allowed.
    std::int64_t commands = 0;
    std::int64_t entries = 0;
    for (std::size_t i = 0; i < n; ++i) {
        commands += static_cast<std::int64_t>(fragments[i].commands.size());
        entries += deltas[i].entry_count();
        if (commands > batch_commands_or_entries || entries > batch_commands_or_entries) {
            return made(false, "retained resource candidate batch exceeds 65536 commands or delta entries", nullptr);
        }
    }

    // Built only after the bounds hold, because the bucket count is derived from these totals.
    commit_context context(batch_bucket_count(static_cast<std::int64_t>(n), commands, entries));
    std::string duplicate = find_duplicates(fragments, context);
    if (!duplicate.empty()) return made(false, std::move(duplicate), &context);

    items.reserve(n);
    reserve_staging(context, deltas);
    for (std::size_t k = 0; k < n; ++k) {
        // Items are checked as updates, not bindings, and against the same expected revision,
        // because the whole batch later makes a single revision step.
        const operation_result result =
            preflight_in_context(fragments[k], deltas[k], expected_revision, false, context);
        if (!result.accepted) {
            // The position in the message counts from zero, so "item 0" is the first fragment.
            return made(false,
                        format_message("retained resource candidate batch item {0}: {1}",
                                       {decimal_text(static_cast<std::int64_t>(k)), result.code}),
                        &context);
        }
        items.push_back(
            std::make_shared<prepared_admission>(token_, result, fragments[k], deltas[k], expected_revision, false));
        // Staging follows the check, so the context an item is checked in holds resources of
        // earlier items and not its own. References to its own new resources are resolved through
        // the result's admitted records instead.
        stage_admitted_resources(context, result);
    }
    return made(true, "ok", &context);
}

// Items are applied strictly in order: each publishes its staged resources at exactly the row
// numbers later items' references were resolved to.
operation_outcome retained_resource_store::commit_prepared_candidate_batch(
    const std::shared_ptr<prepared_candidate_batch>& batch, const std::vector<retained_fragment>& fragments,
    const std::vector<resource_delta>& deltas) {
    // The null test must come first, since the token test dereferences the batch. Both cases give
    // the same refusal.
    if (!batch || !batch->belongs_to(token_)) {
        return rejection("retained resource prepared candidate batch belongs to another store");
    }
    // A successful commit also steps the revision, so testing this before the revision lets a
    // repeated commit report "already consumed" instead of "stale".
    if (batch->consumed()) return rejection("retained resource prepared candidate batch was already consumed");
    if (!batch->accepted()) return rejection(batch->code());
    if (batch->revision() != revision()) {
        return rejection(
            format_message("retained resource prepared candidate batch is stale: expected {0}, current {1}",
                           {decimal_text(batch->revision()), decimal_text(revision())}));
    }
    // This walks through the items and so comes after the cheap tests. Once it holds, both vectors
    // have exactly item_count() elements and the loop below can index them freely.
    if (!batch->inputs_match(fragments, deltas)) {
        return rejection("retained resource prepared candidate batch inputs were changed or reordered");
    }

    std::int32_t validations = 0, explicit_comparisons = 0, payload_comparisons = 0, index_probes = 0;
    const std::int32_t count = batch->item_count();
    // Running out of memory at any item leaves the store as it was before the first.
    commit_rollback rollback(*this);
    for (std::int32_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        operation_result result = batch->item_result(i, fragments[at], deltas[at]);
        // The counters have to be read before the result is moved into apply_result.
        add_saturating(validations, result.validations);
        add_saturating(explicit_comparisons, result.explicit_comparisons);
        add_saturating(payload_comparisons, result.payload_comparisons);
        add_saturating(index_probes, result.index_probes);
        // An update overwrites the owner's row and command slots in place. Dropping appended rows
        // could not undo that, so the old content is kept before it is touched.
        rollback.keep_owner(find_owner(result.binding.owner));
        apply_result(std::move(result), false);
    }
    rollback.commit();
    // The batch counts as one admission: 300 items move the revision from 7 to 8, not to 307.
    count_applied(validations, explicit_comparisons, payload_comparisons, index_probes);
    // Marked last, so an exception in the loop leaves the batch unconsumed at an unchanged
    // revision, and the same batch can be committed again.
    batch->mark_consumed();
    // The counts returned are the sums for this batch, not the store's running totals.
    return {true, revision_, validations, explicit_comparisons, payload_comparisons, "ok"};
}

}  // namespace nevrane
