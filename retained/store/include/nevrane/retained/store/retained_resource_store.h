#pragma once
// The retained resource store of one drawing surface: resources of five kinds, the owners bound
// to it and their commands with resolved references. Content enters only through validating
// operations that answer a result instead of throwing; a rejected request changes nothing and
// an accepted one moves the revision by exactly one.
//
// Every operation that uses another one calls it through the virtual interface, so a derived
// store that replaces one operation sees every call the others make. The order of the virtual
// operations is part of the interface.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nevrane/retained/resources/key_index.h"
#include "nevrane/retained/resources/resource_records.h"
#include "nevrane/retained/resources/resource_tables.h"
#include "nevrane/retained/store/commit_context.h"
#include "nevrane/retained/store/operation_result.h"
#include "nevrane/retained/store/prepared_admission.h"
#include "nevrane/retained/store/prepared_candidate_batch.h"
#include "nevrane/retained/store/resource_delta.h"
#include "nevrane/retained/store/retained_fragment.h"
#include "nevrane/retained/store/store_tables.h"
#include "nevrane/retained/store/store_token.h"

namespace nevrane {

class retained_resource_store {
public:
    // A surface of 1..128 bytes gives an "open" store, any other an "invalid" one.
    explicit retained_resource_store(std::string surface);
    retained_resource_store(const retained_resource_store&) = delete;
    retained_resource_store& operator=(const retained_resource_store&) = delete;

    virtual ~retained_resource_store();

    virtual std::string surface() const;
    virtual std::string state() const;
    virtual std::int32_t revision() const;
    virtual std::int32_t owner_count() const;
    virtual std::int32_t command_count() const;
    virtual std::int32_t payload_bytes() const;
    virtual std::int32_t validation_count() const;
    virtual std::int32_t explicit_comparison_count() const;
    virtual std::int32_t payload_comparison_count() const;
    virtual std::int32_t admission_count() const;
    virtual std::int32_t index_node_count() const;
    virtual std::int32_t index_bucket_count() const;
    virtual std::int32_t index_probe_count() const;
    virtual std::int32_t paint_count() const;
    virtual std::int32_t image_count() const;
    virtual std::int32_t glyph_alpha_count() const;
    virtual std::int32_t clip_count() const;
    virtual std::int32_t transform_count() const;
    virtual std::int32_t command_paint_ref(std::int32_t slot) const;
    virtual std::int32_t command_image_ref(std::int32_t slot) const;
    virtual std::int32_t command_glyph_ref(std::int32_t slot) const;
    virtual std::int32_t command_clip_ref(std::int32_t slot) const;
    virtual std::int32_t command_transform_ref(std::int32_t slot) const;
    virtual std::int32_t command_owner(std::int32_t slot) const;  // -1 outside the table
    virtual std::int32_t entry_count() const;

    virtual std::int32_t find_owner(const std::string& owner_id) const;
    virtual std::int32_t index_find(const std::string& key) const;
    virtual std::int32_t find_owner_counted(operation_result& result, const std::string& owner_id) const;
    virtual std::int32_t index_find_counted(operation_result& result, const std::string& key) const;
    virtual void index_insert(const std::string& key, std::int32_t value);

    // Entry index of a known resource (store row or staged in the context), or -1.
    virtual std::int32_t find_paint(operation_result& result, commit_context& context, const std::string& id) const;
    virtual std::int32_t find_image_generation(operation_result& result, commit_context& context, const std::string& id,
                                               std::int32_t generation) const;
    // The newest known generation of an image id, or 0.
    virtual std::int32_t find_image_latest_generation(operation_result& result, commit_context& context,
                                                      const std::string& id) const;
    virtual std::int32_t find_glyph_alpha(operation_result& result, commit_context& context,
                                          const std::string& id) const;
    virtual std::int32_t find_clip(operation_result& result, commit_context& context, const std::string& id) const;
    virtual std::int32_t find_transform(operation_result& result, commit_context& context, const std::string& id) const;

    // Below the kind's row count a table row, otherwise the context's staged record at entry - rows.
    virtual paint_resource paint_at_entry(const commit_context& context, std::int32_t entry) const;
    virtual image_resource image_at_entry(const commit_context& context, std::int32_t entry) const;
    virtual glyph_alpha_resource glyph_alpha_at_entry(const commit_context& context, std::int32_t entry) const;
    virtual clip_resource clip_at_entry(const commit_context& context, std::int32_t entry) const;
    virtual transform_resource transform_at_entry(const commit_context& context, std::int32_t entry) const;

    virtual paint_resource paint_at_row(std::int32_t row) const;
    virtual image_resource image_at_row(std::int32_t row) const;
    virtual glyph_alpha_resource glyph_alpha_at_row(std::int32_t row) const;
    virtual clip_resource clip_at_row(std::int32_t row) const;
    virtual transform_resource transform_at_row(std::int32_t row) const;

    virtual std::int32_t owner_generation(std::int32_t owner) const;
    virtual std::int32_t owner_command_paint_ref(std::int32_t owner, std::int32_t i) const;
    virtual std::int32_t owner_command_image_ref(std::int32_t owner, std::int32_t i) const;
    virtual std::int32_t owner_command_glyph_ref(std::int32_t owner, std::int32_t i) const;
    virtual std::int32_t owner_command_clip_ref(std::int32_t owner, std::int32_t i) const;
    virtual std::int32_t owner_command_transform_ref(std::int32_t owner, std::int32_t i) const;

    // True when the record is admitted or repeats a known one exactly; false with the reason in
    // result.code.
    virtual bool admit_paint(operation_result& result, commit_context& context, const paint_resource& paint);
    virtual bool admit_image(operation_result& result, commit_context& context, const image_resource& image);
    virtual bool admit_glyph_alpha(operation_result& result, commit_context& context,
                                   const glyph_alpha_resource& glyph);
    virtual bool admit_clip(operation_result& result, commit_context& context, const clip_resource& clip);
    virtual bool admit_transform(operation_result& result, commit_context& context,
                                 const transform_resource& transform);

    // As the finds, then the result's own admissions; -1 when nothing has the identity.
    virtual std::int32_t resolve_paint(operation_result& result, commit_context& context, const std::string& id);
    virtual std::int32_t resolve_image(operation_result& result, commit_context& context, const std::string& id,
                                       std::int32_t generation);
    virtual std::int32_t resolve_glyph_alpha(operation_result& result, commit_context& context, const std::string& id);
    virtual std::int32_t resolve_clip(operation_result& result, commit_context& context, const std::string& id);
    virtual std::int32_t resolve_transform(operation_result& result, commit_context& context, const std::string& id);

    virtual operation_result preflight(const retained_fragment& fragment, const resource_delta& delta,
                                       std::int32_t expected_revision, bool binding);
    virtual operation_result preflight_in_context(const retained_fragment& fragment, const resource_delta& delta,
                                                  std::int32_t expected_revision, bool binding,
                                                  commit_context& context);
    virtual void stage_admitted_resources(commit_context& context, const operation_result& result);
    // Checks a batch of owner updates as one: items see what earlier items staged in a shared
    // context. Always answers a batch; a rejected one carries the reason in its code.
    virtual std::shared_ptr<prepared_candidate_batch> prepare_candidate_batch(
        const std::vector<retained_fragment>& fragments, const std::vector<resource_delta>& deltas,
        std::int32_t expected_revision);

    virtual void publish_paint(paint_resource paint);
    virtual void publish_image(image_resource image);
    virtual void publish_glyph_alpha(glyph_alpha_resource glyph);
    virtual void publish_clip(clip_resource clip);
    virtual void publish_transform(transform_resource transform);
    virtual void append_command(std::int32_t owner_index, const retained_command& command, std::int32_t paint_ref,
                                std::int32_t image_ref, std::int32_t glyph_ref, std::int32_t clip_ref,
                                std::int32_t transform_ref);
    virtual void replace_command(std::int32_t slot, const retained_command& command, std::int32_t paint_ref,
                                 std::int32_t image_ref, std::int32_t glyph_ref, std::int32_t clip_ref,
                                 std::int32_t transform_ref);

    // Results are taken by value so that callers can move large payloads into the tables.
    virtual void apply_result(operation_result result, bool binding);
    virtual operation_outcome commit_result(operation_result result, bool binding);
    virtual operation_outcome commit_binding(const retained_fragment& fragment, const resource_delta& delta,
                                             std::int32_t expected_revision);
    // A preflight kept for a later commit; a rejected preflight still gives an object.
    virtual std::shared_ptr<prepared_admission> prepare_binding(const retained_fragment& fragment,
                                                                const resource_delta& delta,
                                                                std::int32_t expected_revision);
    virtual operation_outcome preflight_binding(const retained_fragment& fragment, const resource_delta& delta,
                                                std::int32_t expected_revision);
    virtual operation_outcome commit_update(const retained_fragment& fragment, const resource_delta& delta,
                                            std::int32_t expected_revision);
    virtual std::shared_ptr<prepared_admission> prepare_update(const retained_fragment& fragment,
                                                               const resource_delta& delta,
                                                               std::int32_t expected_revision);
    // Commits prepared work after proving it is this store's, unused, of the same kind, accepted,
    // still current and given the very inputs it was prepared with.
    virtual operation_outcome commit_prepared(const std::shared_ptr<prepared_admission>& prepared,
                                              const retained_fragment& fragment, const resource_delta& delta,
                                              bool binding);
    virtual operation_outcome commit_prepared_binding(const std::shared_ptr<prepared_admission>& prepared,
                                                      const retained_fragment& fragment, const resource_delta& delta);
    virtual operation_outcome commit_prepared_update(const std::shared_ptr<prepared_admission>& prepared,
                                                     const retained_fragment& fragment, const resource_delta& delta);
    virtual operation_outcome commit_prepared_candidate_batch(const std::shared_ptr<prepared_candidate_batch>& batch,
                                                              const std::vector<retained_fragment>& fragments,
                                                              const std::vector<resource_delta>& deltas);
    virtual operation_outcome preflight_update(const retained_fragment& fragment, const resource_delta& delta,
                                               std::int32_t expected_revision);
    virtual std::int32_t command_owner_slot(const retained_command& command) const;
    virtual std::int32_t find_command_slot(const retained_command& command) const;
    virtual bool close();
    virtual std::string diagnostics() const;

    const store_token_handle& token() const { return token_; }

private:
    // Puts the store back as it was when a commit that fails part-way began.
    class commit_rollback;
    struct index_overwrite {
        std::string key;
        std::int32_t value;
    };
    // Logs the value `key` holds in the index, if any, while a commit can still be undone;
    // called before an insertion that may overwrite it.
    void note_index_overwrite(const std::string& key);

    // A refused operation: the store's revision, no counts and the reason.
    operation_outcome rejection(std::string code) const;
    // The counters and the revision step of one applied operation (a whole batch counts once).
    void count_applied(std::int32_t validations, std::int32_t explicit_comparisons, std::int32_t payload_comparisons,
                       std::int32_t index_probes);
    operation_outcome one_call(const retained_fragment& fragment, const resource_delta& delta,
                               std::int32_t expected_revision, bool binding, bool commit);
    // The first checks of every preflight and batch: the store is open and at the expected revision.
    std::string check_open_and_current(std::int32_t expected_revision) const;
    std::string check_sequences_unused(const retained_fragment& fragment) const;
    std::string check_owner_rules(const retained_fragment& fragment, std::int32_t owner, bool binding) const;
    std::string check_limits(const operation_result& result, const commit_context& context,
                             const retained_fragment& fragment, std::int32_t owner, bool binding) const;
    std::string resolve_references(operation_result& result, commit_context& context,
                                   const retained_fragment& fragment);

    store_token_handle token_;
    std::string surface_;
    std::string state_;
    std::int32_t revision_ = 0;
    paint_table paints_;
    image_table images_;
    glyph_alpha_table glyphs_;
    clip_table clips_;
    transform_table transforms_;
    key_index index_;  // its probe counter is the store's index probe count
    owner_table owners_;
    command_table commands_;
    std::string command_key_buffer_;  // reused for the key of every command written to the table
    std::int32_t command_count_ = 0;
    std::int32_t payload_bytes_ = 0;
    std::int32_t validation_count_ = 0;
    std::int32_t explicit_comparison_count_ = 0;
    std::int32_t payload_comparison_count_ = 0;
    std::int32_t admission_count_ = 0;
    std::vector<index_overwrite>* index_overwrites_ = nullptr;  // the live rollback's log, if any
};

}  // namespace nevrane
