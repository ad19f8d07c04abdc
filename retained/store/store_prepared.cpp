// Prepared admissions: a preflight kept as an object, and its commit once the object has shown
// that it belongs here, is unused, current and given the inputs it was made from.
#include "nevrane/retained/store/retained_resource_store.h"
#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"

namespace nevrane {

// An object is returned even when the preflight refuses; the caller reads the reason from it, and
// a commit gives the same code back. The store's token ties the object to this store.
std::shared_ptr<prepared_admission> retained_resource_store::prepare_binding(const retained_fragment& fragment,
                                                                             const resource_delta& delta,
                                                                             std::int32_t expected_revision) {
    const operation_result result = preflight(fragment, delta, expected_revision, true);
    return std::make_shared<prepared_admission>(token_, result, fragment, delta, expected_revision, true);
}

// Works like prepare_binding but with the update rules, so the owner must already be bound.
std::shared_ptr<prepared_admission> retained_resource_store::prepare_update(const retained_fragment& fragment,
                                                                            const resource_delta& delta,
                                                                            std::int32_t expected_revision) {
    const operation_result result = preflight(fragment, delta, expected_revision, false);
    return std::make_shared<prepared_admission>(token_, result, fragment, delta, expected_revision, false);
}

// Every refusal returns before commit_result and leaves the object unconsumed, so a caller that
// passed the wrong inputs can try again with the right ones. The order of the tests decides which
// message is given when several apply.
operation_outcome retained_resource_store::commit_prepared(const std::shared_ptr<prepared_admission>& prepared,
                                                           const retained_fragment& fragment,
                                                           const resource_delta& delta, bool binding) {
    // A missing object was made by no store, so it cannot be this one's.
    if (!prepared || !prepared->belongs_to(token_)) {
        return rejection("retained resource prepared admission belongs to another store");
    }
    if (prepared->consumed()) return rejection("retained resource prepared admission was already consumed");
    if (prepared->binding() != binding) {
        return rejection("retained resource prepared admission kind does not match commit");
    }
    // A refused preflight repeats its own code here, even if the store has moved on since.
    if (!prepared->accepted()) return rejection(prepared->code());
    // The entry numbers found in the preflight depend on the rows the store had then, so any
    // change of revision makes the object unusable.
    if (prepared->revision() != revision()) {
        return rejection(format_message("retained resource prepared admission is stale: expected {0}, current {1}",
                                        {decimal_text(prepared->revision()), decimal_text(revision())}));
    }
    // The caller's fragment and delta are used to rebuild the result below, so they must be equal
    // to the ones that were checked.
    if (!prepared->inputs_match(fragment, delta)) {
        return rejection("retained resource prepared admission inputs were changed");
    }

    // The object is marked as consumed whatever code the outcome carries, so one that has reached
    // commit_result cannot be committed again.
    operation_outcome outcome = commit_result(prepared->rebuild_result(fragment, delta), binding);
    prepared->mark_consumed();
    return outcome;
}

// Passes true, so an object from prepare_update is refused for its kind.
operation_outcome retained_resource_store::commit_prepared_binding(const std::shared_ptr<prepared_admission>& prepared,
                                                                   const retained_fragment& fragment,
                                                                   const resource_delta& delta) {
    return commit_prepared(prepared, fragment, delta, true);
}

// Passes false, so an object from prepare_binding is refused for its kind.
operation_outcome retained_resource_store::commit_prepared_update(const std::shared_ptr<prepared_admission>& prepared,
                                                                  const retained_fragment& fragment,
                                                                  const resource_delta& delta) {
    return commit_prepared(prepared, fragment, delta, false);
}

}  // namespace nevrane
