// Publishing admitted resources into the store's tables, and staging them into a batch context.
#include <utility>

#include "retained/resources/range_checks.h"
#include "nevrane/retained/resources/resource_keys.h"
#include "nevrane/retained/store/retained_resource_store.h"

namespace nevrane {

// The count before the append is the row the record gets. The key is built before the move,
// because the id may be gone from the parameter afterwards; the other publish functions keep the
// same order.
void retained_resource_store::publish_paint(paint_resource paint) {
    const std::int32_t row = paint_count();
    const std::string key = resource_lookup_key("paint", paint.id, 0);
    paints_.append(std::move(paint));
    index_insert(key, row);
}

// Files one row under two keys: one finds this exact generation, the other the generation
// published last for the id.
void retained_resource_store::publish_image(image_resource image) {
    const std::int32_t row = image_count();
    const std::string generation_key = resource_lookup_key("image-generation", image.id, image.generation);
    const std::string latest_key = resource_lookup_key("image-latest", image.id, 0);
    images_.append(std::move(image));
    index_insert(generation_key, row);
    // Overwrites the previous newest generation of the id, if any.
    note_index_overwrite(latest_key);
    // Must stay after the note above, which reads the old row from the index before it is replaced
    // here.
    index_insert(latest_key, row);
}

// The row is filed under the glyph's id alone, without a generation.
void retained_resource_store::publish_glyph_alpha(glyph_alpha_resource glyph) {
    const std::int32_t row = glyph_alpha_count();
    const std::string key = resource_lookup_key("glyph", glyph.id, 0);
    glyphs_.append(std::move(glyph));
    index_insert(key, row);
}

void retained_resource_store::publish_clip(clip_resource clip) {
    const std::int32_t row = clip_count();
    const std::string key = resource_lookup_key("clip", clip.id, 0);
    clips_.append(std::move(clip));
    index_insert(key, row);
}

void retained_resource_store::publish_transform(transform_resource transform) {
    const std::int32_t row = transform_count();
    const std::string key = resource_lookup_key("transform", transform.id, 0);
    transforms_.append(std::move(transform));
    index_insert(key, row);
}

// Saves the row a key has now, for whoever set the list; without a list it does nothing. A key not
// yet in the index has no old row, so a new image id leaves no note.
void retained_resource_store::note_index_overwrite(const std::string& key) {
    if (index_overwrites_ == nullptr) return;
    const std::int32_t value = index_.find_uncounted(key);
    if (value >= 0) index_overwrites_->push_back({key, value});
}

namespace {

// Appends every admitted record of one kind to the context, filing it under its key with the
// entry index it will have once published.
template <typename Record, typename KeyOf>
void stage_kind(commit_context& context, std::vector<Record>& staged, const std::vector<Record>& admitted,
                std::int32_t rows, KeyOf&& key_of) {
    for (const Record& record : admitted) {
        // The number is taken before the record is added: with 5 rows in the store and 2 records
        // staged, the next one gets 7.
        const auto entry = static_cast<std::int32_t>(rows + static_cast<std::int64_t>(staged.size()));
        staged.push_back(record);
        context.resource_index.insert_or_assign(key_of(record), entry);
        add_saturating(context.staged_index_nodes, 1);
    }
}

}  // namespace

// Makes an accepted item's new records visible to later items while the store's tables stay as
// they are. The entry numbers come true only if the records are published in this same order with
// nothing else published in between.
void retained_resource_store::stage_admitted_resources(commit_context& context, const operation_result& result) {
    stage_kind(context, context.paints, result.paints, paint_count(),
               [](const paint_resource& p) { return resource_lookup_key("paint", p.id, 0); });

    const std::int32_t image_rows = image_count();
    for (const image_resource& image : result.images) {
        // Uses the same numbering as stage_kind. Images have their own loop because they need two
        // keys and a byte count.
        const auto entry = static_cast<std::int32_t>(image_rows + static_cast<std::int64_t>(context.images.size()));
        const std::string latest_key = resource_lookup_key("image-latest", image.id, 0);
        // A new id brings two keys, a further generation of a known id only its generation key.
        const bool id_known = context.resource_index.find(latest_key) >= 0 || index_find(latest_key) >= 0;
        // The test for a known id has to be finished before the keys are added below, or the image
        // would find its own latest key.
        context.images.push_back(image);
        context.resource_index.insert_or_assign(resource_lookup_key("image-generation", image.id, image.generation),
                                                entry);
        // Replaces the entry of an earlier staged generation, so the one staged last is the
        // latest.
        context.resource_index.insert_or_assign(latest_key, entry);
        // Two generations of a new id in one batch add 2 and then 1, three nodes in all.
        add_saturating(context.staged_index_nodes, id_known ? 1 : 2);
        add_saturating(context.staged_payload_bytes, image.sizeBytes);
    }

    stage_kind(context, context.glyphs, result.glyphs, glyph_alpha_count(),
               [](const glyph_alpha_resource& g) { return resource_lookup_key("glyph", g.id, 0); });
    // stage_kind counts nodes but no bytes, so the glyph payloads are added separately. Paints,
    // clips and transforms add nothing to the payload total.
    for (const glyph_alpha_resource& glyph : result.glyphs)
        add_saturating(context.staged_payload_bytes, glyph.sizeBytes);
    stage_kind(context, context.clips, result.clips, clip_count(),
               [](const clip_resource& c) { return resource_lookup_key("clip", c.id, 0); });
    stage_kind(context, context.transforms, result.transforms, transform_count(),
               [](const transform_resource& t) { return resource_lookup_key("transform", t.id, 0); });
}

}  // namespace nevrane
