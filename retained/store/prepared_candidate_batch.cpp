/*
 * Keeps the outcome of checking a batch of owner updates together with the prepared items, so that
 * a commit can apply them without repeating the checks. The constructor takes over the verdict and
 * sums the items' counters once; after that the consumed flag is the only state that changes. The
 * store's commit asks for token, consumed flag, verdict, revision and inputs in that order, then
 * rebuilds one item result after another and marks the batch consumed.
 */
#include "nevrane/retained/store/prepared_candidate_batch.h"

#include <utility>

#include "retained/resources/range_checks.h"

namespace nevrane {

prepared_candidate_batch::prepared_candidate_batch(candidate_batch_verdict verdict,
                                                   std::vector<std::shared_ptr<prepared_admission>> items)
    : token_(std::move(verdict.token)),
      revision_(verdict.revision),
      accepted_(verdict.accepted),
      code_(std::move(verdict.code)),
      items_(std::move(items)),
      context_probes_(verdict.context_probes),
      first_further_counter_(verdict.first_further_counter),
      second_further_counter_(verdict.second_further_counter) {
    // A refused batch still carries the items that passed before the failing one, so these sums
    // can be above zero while accepted_ is false.
    for (const auto& item : items_) {
        add_saturating(validations_, item->validations());
        add_saturating(explicit_comparisons_, item->explicit_comparisons());
        add_saturating(payload_comparisons_, item->payload_comparisons());
        add_saturating(index_probes_, item->index_probes());
    }
}

prepared_candidate_batch::~prepared_candidate_batch() = default;

bool prepared_candidate_batch::accepted() const { return accepted_; }
std::int32_t prepared_candidate_batch::revision() const { return revision_; }
std::int32_t prepared_candidate_batch::item_count() const { return static_cast<std::int32_t>(items_.size()); }
std::int32_t prepared_candidate_batch::validations() const { return validations_; }
std::int32_t prepared_candidate_batch::explicit_comparisons() const { return explicit_comparisons_; }
std::int32_t prepared_candidate_batch::payload_comparisons() const { return payload_comparisons_; }
std::int32_t prepared_candidate_batch::index_probes() const { return index_probes_; }
std::int32_t prepared_candidate_batch::context_probes() const { return context_probes_; }
std::int32_t prepared_candidate_batch::first_further_counter() const { return first_further_counter_; }
std::int32_t prepared_candidate_batch::second_further_counter() const { return second_further_counter_; }
std::string prepared_candidate_batch::code() const { return code_; }
bool prepared_candidate_batch::consumed() const { return consumed_; }
// Compares the addresses of the token objects, so two stores with the same surface text still do
// not accept each other's batches.
bool prepared_candidate_batch::belongs_to(const store_token_handle& token) const { return token.get() == token_.get(); }
void prepared_candidate_batch::mark_consumed() { consumed_ = true; }

bool prepared_candidate_batch::inputs_match(const std::vector<retained_fragment>& fragments,
                                            const std::vector<resource_delta>& deltas) const {
    // The size test comes first because the loop indexes both vectors by item position.
    if (fragments.size() != items_.size() || deltas.size() != items_.size()) return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Items are compared position by position, so the same fragments in another order do not
        // match.
        if (!items_[i]->inputs_match(fragments[i], deltas[i])) return false;
    }
    return true;
}

operation_result prepared_candidate_batch::item_result(std::int32_t i, const retained_fragment& fragment,
                                                       const resource_delta& delta) const {
    // There is no range check here: i must lie in 0..item_count()-1, which the commit loop
    // guarantees.
    return items_[static_cast<std::size_t>(i)]->rebuild_result(fragment, delta);
}

}  // namespace nevrane
