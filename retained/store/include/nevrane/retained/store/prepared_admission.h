#pragma once
// The verdict of one owner's preflight, kept for a commit that may come much later. It keeps the
// canonical keys of the fragment, its commands and the delta's records instead of the records:
// enough to prove that the commit brings exactly the prepared inputs and to rebuild the result
// the store then applies. Usable once, on the store that made it, while its revision holds.
#include <cstdint>
#include <string>
#include <vector>

#include "nevrane/retained/store/key_list.h"
#include "nevrane/retained/store/operation_result.h"
#include "nevrane/retained/store/resource_delta.h"
#include "nevrane/retained/store/retained_fragment.h"
#include "nevrane/retained/store/store_token.h"

namespace nevrane {

class prepared_admission {
public:
    // Made by the store from a preflight's result; held through a shared handle.
    prepared_admission(store_token_handle token, const operation_result& result, const retained_fragment& fragment,
                       const resource_delta& delta, std::int32_t expected_revision, bool binding);
    prepared_admission(const prepared_admission&) = delete;
    prepared_admission& operator=(const prepared_admission&) = delete;

    virtual ~prepared_admission();

    virtual bool accepted() const;
    virtual std::int32_t revision() const;
    virtual std::int32_t validations() const;
    virtual std::int32_t explicit_comparisons() const;
    virtual std::int32_t payload_comparisons() const;
    virtual std::int32_t index_probes() const;
    virtual std::string code() const;
    virtual bool consumed() const;
    virtual bool belongs_to(const store_token_handle& token) const;
    virtual bool binding() const;
    virtual void mark_consumed();
    virtual bool inputs_match(const retained_fragment& fragment, const resource_delta& delta) const;
    // Only for inputs that inputs_match accepted: the records the preflight admitted are taken
    // back from the delta, the references from what was kept.
    virtual operation_result rebuild_result(const retained_fragment& fragment, const resource_delta& delta) const;

private:
    store_token_handle token_;
    std::int32_t revision_;
    bool binding_;
    bool consumed_ = false;
    bool accepted_;
    std::string code_;
    std::int32_t validations_;
    std::int32_t explicit_comparisons_;
    std::int32_t payload_comparisons_;
    std::int32_t index_probes_;
    std::int32_t first_sequence_;
    std::int32_t last_sequence_;
    std::string fragment_key_text_;
    key_list command_keys_;
    key_list delta_paint_keys_, delta_image_keys_, delta_glyph_keys_, delta_clip_keys_, delta_transform_keys_;
    key_list admitted_paint_keys_, admitted_image_keys_, admitted_glyph_keys_, admitted_clip_keys_,
        admitted_transform_keys_;
    std::vector<std::int32_t> paint_refs_, image_refs_, glyph_refs_, clip_refs_, transform_refs_;
};

}  // namespace nevrane
