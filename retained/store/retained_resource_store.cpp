/*
 * Holds the state of one store: resource tables by kind, an owner table, a command table and a key
 * index whose values are row or slot numbers in those tables. A store starts as open or invalid,
 * and close() empties the tables and the index together. Commits append or rewrite rows and then
 * step the revision, which prepared work is compared against to find out whether it is stale. Most
 * of the code here reads counters back; the checking and applying build on the same members.
 */
#include "nevrane/retained/store/retained_resource_store.h"

#include <utility>

#include "nevrane/retained/store/store_limits.h"
#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"

namespace nevrane {

retained_resource_store::retained_resource_store(std::string surface)
    : token_(std::make_shared<const store_token>()),
      surface_(std::move(surface)),
      state_("open"),
      index_(store_limits::index_buckets) {
    // A surface that is empty or longer than the byte limit does not stop construction; it shows
    // up as the state "invalid". A length equal to the limit is still accepted.
    if (surface_.empty() || surface_.size() > store_limits::surface_bytes) state_ = "invalid";
}

retained_resource_store::~retained_resource_store() = default;

std::string retained_resource_store::surface() const { return surface_; }
std::string retained_resource_store::state() const { return state_; }
std::int32_t retained_resource_store::revision() const { return revision_; }
std::int32_t retained_resource_store::owner_count() const { return owners_.row_count(); }
std::int32_t retained_resource_store::command_count() const { return command_count_; }
std::int32_t retained_resource_store::payload_bytes() const { return payload_bytes_; }
std::int32_t retained_resource_store::validation_count() const { return validation_count_; }
std::int32_t retained_resource_store::explicit_comparison_count() const { return explicit_comparison_count_; }
std::int32_t retained_resource_store::payload_comparison_count() const { return payload_comparison_count_; }
std::int32_t retained_resource_store::admission_count() const { return admission_count_; }
std::int32_t retained_resource_store::index_node_count() const { return index_.node_count(); }
std::int32_t retained_resource_store::index_bucket_count() const { return index_.bucket_count(); }
// This total combines probes made while inserting keys with the lookup probes that accepted
// results bring along at commit.
std::int32_t retained_resource_store::index_probe_count() const { return index_.probe_counter(); }
std::int32_t retained_resource_store::paint_count() const { return paints_.row_count(); }
std::int32_t retained_resource_store::image_count() const { return images_.row_count(); }
std::int32_t retained_resource_store::glyph_alpha_count() const { return glyphs_.row_count(); }
std::int32_t retained_resource_store::clip_count() const { return clips_.row_count(); }
std::int32_t retained_resource_store::transform_count() const { return transforms_.row_count(); }

std::int32_t retained_resource_store::entry_count() const {
    // Each table holds at most 65536 rows, so the 32-bit sum cannot overflow.
    return paint_count() + image_count() + glyph_alpha_count() + clip_count() + transform_count();
}

// The owner argument is a row number and must be below owner_count(); it is used as an index
// without a check.
std::int32_t retained_resource_store::owner_generation(std::int32_t owner) const {
    return owners_.owner_generations[static_cast<std::size_t>(owner)];
}

bool retained_resource_store::close() {
    // A second close changes nothing and does not step the revision again.
    if (state_ == "closed") return true;
    paints_.clear();
    images_.clear();
    glyphs_.clear();
    clips_.clear();
    transforms_.clear();
    // The index values are row numbers into the tables cleared here, so leaving its nodes would
    // make later lookups return rows that no longer exist.
    index_.clear_nodes();
    owners_ = owner_table{};
    commands_ = command_table{};
    // Only the counts that describe current content go back to zero. Validations, comparisons and
    // admissions are running totals and survive the close.
    command_count_ = 0;
    payload_bytes_ = 0;
    state_ = "closed";
    // The step makes prepared batches stale: one prepared at revision 7 no longer matches once
    // closing has moved the store to 8.
    ++revision_;
    return true;
}

std::string retained_resource_store::diagnostics() const {
    // The eleven placeholders are filled by position, so a new field needs a matching argument in
    // the same place. Rejections are a fixed text because rejection() is const and leaves no count
    // in the store.
    return format_message(
        "retained-resource-store-v1: surface={0}; state={1}; revision={2}; entries={3}; owners={4}; commands={5}; "
        "payload={6}; validations={7}; explicit-comparisons={8}; payload-comparisons={9}; admissions={10}; "
        "rejections=operation-results-only",
        {surface_, state_, decimal_text(revision_), decimal_text(entry_count()), decimal_text(owners_.row_count()),
         decimal_text(command_count_), decimal_text(payload_bytes_), decimal_text(validation_count_),
         decimal_text(explicit_comparison_count_), decimal_text(payload_comparison_count_),
         decimal_text(admission_count_)});
}

}  // namespace nevrane
