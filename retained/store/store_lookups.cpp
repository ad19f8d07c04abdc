// Key-index access, owner lookups and the per-kind finds, resolutions and entry retrievals.
#include "nevrane/retained/resources/resource_keys.h"
#include "nevrane/retained/store/retained_resource_store.h"

namespace nevrane {
namespace {

// The context's staged record at `entry` once the store's rows are counted off.
template <typename Record>
const Record& staged_at(const std::vector<Record>& staged, std::int32_t entry, std::int32_t rows) {
    // With 10 stored rows, entry 12 is staged[2]. The entry must not be below rows. The reference
    // points into the context's vector, so callers copy the record or read from it at once.
    return staged[static_cast<std::size_t>(entry - rows)];
}

// Entry index of the result's own admission: after the store's rows and the context's staging.
std::int32_t after_rows_and_staging(std::int32_t rows, std::size_t staged, std::int32_t position) {
    // With 10 stored rows, 2 staged records and position 1 in the result, the entry is 10 + 2 + 1
    // = 13. Commit publishes in that same order, so 13 is also the row the record ends up in. A
    // negative position means the result did not admit it and stays -1.
    return position < 0 ? -1 : rows + static_cast<std::int32_t>(staged) + position;
}

}  // namespace

// Leaves the probe counter alone, for the store's own lookups that are not part of checking a
// fragment.
std::int32_t retained_resource_store::index_find(const std::string& key) const { return index_.find_uncounted(key); }

// The probes go into the result and not the index, which lets the method stay const and ties the
// cost to whether the result is later applied.
std::int32_t retained_resource_store::index_find_counted(operation_result& result, const std::string& key) const {
    return index_.find_counting_into(key, result.index_probes);
}

void retained_resource_store::index_insert(const std::string& key, std::int32_t value) {
    // An insertion's probes go to the index's counter at once, because it happens while a result
    // is being applied. A key that already exists takes the new value.
    index_.add_probes(index_.insert_or_assign(key, value));
}

std::int32_t retained_resource_store::find_owner(const std::string& owner_id) const {
    // The key must be built exactly as apply_result builds it when it inserts the owner. The
    // answer is the owner's row, or a negative number when it is not stored.
    return index_find(resource_lookup_key("binding", owner_id, 0));
}

// The same lookup as find_owner, for use during a check, where the probes belong to the result.
std::int32_t retained_resource_store::find_owner_counted(operation_result& result, const std::string& owner_id) const {
    return index_find_counted(result, resource_lookup_key("binding", owner_id, 0));
}

namespace {

// The staged entry first, then the store's rows with the result counting the probes.
template <typename Store>
std::int32_t find_by_key(const Store& store, operation_result& result, commit_context& context,
                         const std::string& key) {
    // Staged resources carry entry numbers that already lie past the store's rows, so a caller can
    // tell the two apart by comparing with the row count. Probes made here are not added to
    // result.index_probes.
    const std::int32_t staged = context.resource_index.find(key);
    if (staged >= 0) return staged;
    return store.index_find_counted(result, key);
}

}  // namespace

// The number returned is a table row when below paint_count() and a staged record otherwise;
// paint_at_entry tells them apart in the same way. Glyphs, clips and transforms follow this
// pattern.
std::int32_t retained_resource_store::find_paint(operation_result& result, commit_context& context,
                                                 const std::string& id) const {
    return find_by_key(*this, result, context, resource_lookup_key("paint", id, 0));
}

// The generation is part of the key, so two generations of one image id are separate entries, and
// finding one says nothing about the other.
std::int32_t retained_resource_store::find_image_generation(operation_result& result, commit_context& context,
                                                            const std::string& id, std::int32_t generation) const {
    return find_by_key(*this, result, context, resource_lookup_key("image-generation", id, generation));
}

// Unlike the other finds, this returns a generation number and not an entry, with 0 when the id is
// known neither to the context nor to the store.
std::int32_t retained_resource_store::find_image_latest_generation(operation_result& result, commit_context& context,
                                                                   const std::string& id) const {
    const std::string key = resource_lookup_key("image-latest", id, 0);
    const std::int32_t staged = context.resource_index.find(key);
    // A staged image takes precedence over the stored row, so a later item of a batch sees the
    // generation an earlier item brought in. With 10 stored images, staged entry 11 is read from
    // context.images[1].
    if (staged >= 0) return staged_at(context.images, staged, image_count()).generation;
    const std::int32_t row = index_find_counted(result, key);
    // Reads the one column it needs instead of building a whole image record from the row.
    return row >= 0 ? images_.generation[static_cast<std::size_t>(row)] : 0;
}

std::int32_t retained_resource_store::find_glyph_alpha(operation_result& result, commit_context& context,
                                                       const std::string& id) const {
    return find_by_key(*this, result, context, resource_lookup_key("glyph", id, 0));
}

std::int32_t retained_resource_store::find_clip(operation_result& result, commit_context& context,
                                                const std::string& id) const {
    return find_by_key(*this, result, context, resource_lookup_key("clip", id, 0));
}

std::int32_t retained_resource_store::find_transform(operation_result& result, commit_context& context,
                                                     const std::string& id) const {
    return find_by_key(*this, result, context, resource_lookup_key("transform", id, 0));
}

// The entry must come from a successful find or resolve: -1 would count as below the row count and
// be taken for a table row. The record is returned by value, so it stays usable when tables or
// staging grow later.
paint_resource retained_resource_store::paint_at_entry(const commit_context& context, std::int32_t entry) const {
    const std::int32_t rows = paint_count();
    return entry < rows ? paint_at_row(entry) : staged_at(context.paints, entry, rows);
}

image_resource retained_resource_store::image_at_entry(const commit_context& context, std::int32_t entry) const {
    // The row count and the staged vector must be of the same kind, since entry numbers are
    // counted separately per kind: entry 3 may be a stored image and at the same time a staged
    // paint.
    const std::int32_t rows = image_count();
    return entry < rows ? image_at_row(entry) : staged_at(context.images, entry, rows);
}

glyph_alpha_resource retained_resource_store::glyph_alpha_at_entry(const commit_context& context,
                                                                   std::int32_t entry) const {
    const std::int32_t rows = glyph_alpha_count();
    return entry < rows ? glyph_alpha_at_row(entry) : staged_at(context.glyphs, entry, rows);
}

clip_resource retained_resource_store::clip_at_entry(const commit_context& context, std::int32_t entry) const {
    const std::int32_t rows = clip_count();
    // With no stored clips, rows is 0 and the entry number is directly the position in the
    // context's vector.
    return entry < rows ? clip_at_row(entry) : staged_at(context.clips, entry, rows);
}

transform_resource retained_resource_store::transform_at_entry(const commit_context& context,
                                                               std::int32_t entry) const {
    const std::int32_t rows = transform_count();
    return entry < rows ? transform_at_row(entry) : staged_at(context.transforms, entry, rows);
}

paint_resource retained_resource_store::paint_at_row(std::int32_t row) const { return paints_.at_row(row); }
image_resource retained_resource_store::image_at_row(std::int32_t row) const { return images_.at_row(row); }
glyph_alpha_resource retained_resource_store::glyph_alpha_at_row(std::int32_t row) const { return glyphs_.at_row(row); }
clip_resource retained_resource_store::clip_at_row(std::int32_t row) const { return clips_.at_row(row); }
transform_resource retained_resource_store::transform_at_row(std::int32_t row) const { return transforms_.at_row(row); }

// Searches in three steps: the context's staging, the store's rows, then the resources this result
// admits itself. A paint already known is therefore reused by its number, and a negative answer
// means the id was found in none of them.
std::int32_t retained_resource_store::resolve_paint(operation_result& result, commit_context& context,
                                                    const std::string& id) {
    const std::int32_t known = find_paint(result, context, id);
    if (known >= 0) return known;
    // The own admission is numbered after the staged ones because the context still lacks this
    // item's records; they are staged once the check has been accepted.
    return after_rows_and_staging(paint_count(), context.paints.size(), result.admitted.paint(result.paints, id));
}

// Id and generation must both match. A new generation of a stored image misses the first lookup
// and has to be among the result's own images.
std::int32_t retained_resource_store::resolve_image(operation_result& result, commit_context& context,
                                                    const std::string& id, std::int32_t generation) {
    const std::int32_t known = find_image_generation(result, context, id, generation);
    if (known >= 0) return known;
    return after_rows_and_staging(image_count(), context.images.size(),
                                  result.admitted.image(result.images, id, generation));
}

std::int32_t retained_resource_store::resolve_glyph_alpha(operation_result& result, commit_context& context,
                                                          const std::string& id) {
    const std::int32_t known = find_glyph_alpha(result, context, id);
    if (known >= 0) return known;
    // The admitted lookup gives a position within result.glyphs, which the offset turns into an
    // entry number comparable with those from find_glyph_alpha.
    return after_rows_and_staging(glyph_alpha_count(), context.glyphs.size(), result.admitted.glyph(result.glyphs, id));
}

std::int32_t retained_resource_store::resolve_clip(operation_result& result, commit_context& context,
                                                   const std::string& id) {
    const std::int32_t known = find_clip(result, context, id);
    if (known >= 0) return known;
    // Staged and admitted clips must be added to the same count the commit will start from. This
    // holds because a commit is refused when the revision has moved in the meantime.
    return after_rows_and_staging(clip_count(), context.clips.size(), result.admitted.clip(result.clips, id));
}

std::int32_t retained_resource_store::resolve_transform(operation_result& result, commit_context& context,
                                                        const std::string& id) {
    // Looking for a known transform first keeps references pointing at the existing row when the
    // delta brings the same id again.
    const std::int32_t known = find_transform(result, context, id);
    if (known >= 0) return known;
    return after_rows_and_staging(transform_count(), context.transforms.size(),
                                  result.admitted.transform(result.transforms, id));
}

}  // namespace nevrane
