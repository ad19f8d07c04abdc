#pragma once
// The verdict on a batch of owner updates, kept for one later commit that applies every item in
// order and moves the store's revision once: one prepared admission per item accepted so far,
// their summed counters and the probes of the batch's shared context.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nevrane/retained/store/prepared_admission.h"
#include "nevrane/retained/store/store_token.h"

namespace nevrane {

// What a batch keeps besides its items, in its field order.
struct candidate_batch_verdict {
    store_token_handle token;
    std::int32_t revision = 0;
    bool accepted = false;
    std::string code;
    std::int32_t context_probes = 0;
    std::int32_t first_further_counter = 0;
    std::int32_t second_further_counter = 0;
};

class prepared_candidate_batch {
public:
    // Made by the store only; held through a shared handle. The four sums come from the items.
    prepared_candidate_batch(candidate_batch_verdict verdict, std::vector<std::shared_ptr<prepared_admission>> items);
    prepared_candidate_batch(const prepared_candidate_batch&) = delete;
    prepared_candidate_batch& operator=(const prepared_candidate_batch&) = delete;

    virtual ~prepared_candidate_batch();

    virtual bool accepted() const;
    virtual std::int32_t revision() const;
    virtual std::int32_t item_count() const;
    virtual std::int32_t validations() const;
    virtual std::int32_t explicit_comparisons() const;
    virtual std::int32_t payload_comparisons() const;
    virtual std::int32_t index_probes() const;
    virtual std::int32_t context_probes() const;
    virtual std::int32_t first_further_counter() const;
    virtual std::int32_t second_further_counter() const;
    virtual std::string code() const;
    virtual bool consumed() const;
    virtual bool belongs_to(const store_token_handle& token) const;
    virtual void mark_consumed();
    virtual bool inputs_match(const std::vector<retained_fragment>& fragments,
                              const std::vector<resource_delta>& deltas) const;
    // Item i's rebuilt result; i must be below item_count().
    virtual operation_result item_result(std::int32_t i, const retained_fragment& fragment,
                                         const resource_delta& delta) const;

private:
    store_token_handle token_;
    std::int32_t revision_;
    bool accepted_;
    bool consumed_ = false;
    std::string code_;
    std::vector<std::shared_ptr<prepared_admission>> items_;
    std::int32_t validations_ = 0;
    std::int32_t explicit_comparisons_ = 0;
    std::int32_t payload_comparisons_ = 0;
    std::int32_t index_probes_ = 0;
    std::int32_t context_probes_;
    std::int32_t first_further_counter_;
    std::int32_t second_further_counter_;
};

}  // namespace nevrane
