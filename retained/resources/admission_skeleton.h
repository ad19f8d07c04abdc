#pragma once
// The steps every resource admission shares. A new record N is first compared with a record
// already known under its identity (an exact repeat is accepted and adds nothing, any other
// difference is a collision), and only a new identity is validated and staged. Templated on the
// result type so that the checks stay free of the store that runs them.
#include <string>
#include <utility>
#include <vector>

#include "retained/resources/range_checks.h"

namespace nevrane {

// Counts one identity comparison of N with `known` (and one payload comparison for the kinds
// that carry pixels). Answers true for an exact repeat; otherwise writes the collision message.
template <typename Result, typename Record, typename CollisionMessage>
bool settle_known_identity(Result& result, const Record& known, const Record& record, bool compares_payload,
                           CollisionMessage&& collision_message) {
    add_saturating(result.explicit_comparisons, 1);
    if (compares_payload) add_saturating(result.payload_comparisons, 1);
    if (known == record) return true;
    result.code = collision_message();
    return false;
}

// Counts the validation of a new identity, then stages N or reports the validation message.
template <typename Result, typename Record>
bool stage_if_valid(Result& result, std::vector<Record>& admitted, const Record& record, std::string message) {
    add_saturating(result.validations, 1);
    if (!message.empty()) {
        result.code = std::move(message);
        return false;
    }
    admitted.push_back(record);
    return true;
}

}  // namespace nevrane
