// The accessibility tree: nodes added and updated inside batches that the host sees as one
// change, and host actions on a node's current generation, guarded against re-entry.
#include "nevrane/host/native_ui_host_provider.h"

#include <utility>

#include "host/parallel_columns.h"
#include "runtime/restore_on_exception.h"

#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"

namespace nevrane {
namespace {

// Clears the action flag however the dispatch ends, so an exception from the event hook cannot
// leave every later action refused as re-entrant.
class action_in_progress_scope {
public:
    explicit action_in_progress_scope(bool& flag) : flag_(flag) { flag_ = true; }
    ~action_in_progress_scope() { flag_ = false; }
    action_in_progress_scope(const action_in_progress_scope&) = delete;
    action_in_progress_scope& operator=(const action_in_progress_scope&) = delete;

private:
    bool& flag_;
};

}  // namespace

std::int32_t native_ui_host_provider::find_node_index(const std::string& nodeId) const {
    return first_row_of(nodeIds, nodeId);
}

bool native_ui_host_provider::accessibility_batch_begin(std::int32_t thread, std::int32_t timestamp,
                                                        std::int32_t correlation) {
    if (!guard(thread, "accessibility")) return false;
    if (batchState != 0) return reject("accessibility-batch", "nested-batch");
    const restore_on_exception<std::int32_t> batch_state_if_failed(batchState);
    batchState = 1;
    record_host_event("accessibility", "tree", "batch-begin", "updates-hidden-until-commit", timestamp, correlation, 0);
    return true;
}

bool native_ui_host_provider::accessibility_update(const std::string& nodeId, std::int32_t generation,
                                                   const std::string& role, const std::string& name,
                                                   std::int32_t thread) {
    if (!guard(thread, "accessibility")) return false;
    if (batchState != 1 || nodeId.empty() || generation < 1 || role.empty() || name.empty()) {
        return reject("accessibility-update", "invalid-batch-node-role-or-name");
    }
    const std::int32_t index = find_node_index(nodeId);
    if (index >= 0 && generation < nodeGenerations.at(static_cast<std::size_t>(index))) {
        return reject("accessibility-update", "stale-generation");
    }
    // Copies first: once a column changes, nothing below can fail.
    std::string newRole = role;
    std::string newName = name;
    if (index < 0) {
        std::string newId = nodeId;
        make_room_for_row(nodeIds, nodeGenerations, nodeRoles, nodeNames);
        nodeIds.push_back(std::move(newId));
        nodeGenerations.push_back(generation);
        nodeRoles.push_back(std::move(newRole));
        nodeNames.push_back(std::move(newName));
        allocations += 4;
        return true;
    }
    const std::size_t row = static_cast<std::size_t>(index);
    nodeGenerations[row] = generation;
    nodeRoles[row] = std::move(newRole);
    nodeNames[row] = std::move(newName);
    return true;
}

bool native_ui_host_provider::accessibility_batch_commit(std::int32_t thread, std::int32_t timestamp,
                                                         std::int32_t correlation) {
    if (!guard(thread, "accessibility")) return false;
    if (batchState != 1) return reject("accessibility-batch", "no-active-batch");
    const restore_on_exception<std::int32_t> batch_state_if_failed(batchState);
    batchState = 0;
    record_host_event("accessibility", "tree", "batch-commit",
                      format_message("nodes={0}", {decimal_text(static_cast<std::int64_t>(nodeIds.size()))}), timestamp,
                      correlation, 1);
    return true;
}

bool native_ui_host_provider::accessibility_action(const std::string& nodeId, std::int32_t generation,
                                                   const std::string& action, bool reentrant, std::int32_t thread,
                                                   std::int32_t timestamp, std::int32_t correlation) {
    if (!guard(thread, "accessibility")) return false;
    if (actionInProgress) return reject("accessibility-action", "reentrant-or-unavailable");
    const std::int32_t index = find_node_index(nodeId);
    if (index < 0 || static_cast<std::size_t>(index) >= nodeGenerations.size() ||
        generation != nodeGenerations[static_cast<std::size_t>(index)]) {
        return reject("accessibility-action", "stale-or-missing-node-identity");
    }
    if (reentrant) return reject("accessibility-action", "callback-reentrancy-blocked");
    // The event is recorded while the flag is set: a derived event hook that dispatches the
    // action to the application has any nested action refused.
    action_in_progress_scope in_progress(actionInProgress);
    record_host_event("accessibility", nodeId, "action", action, timestamp, correlation, 2);
    return true;
}

}  // namespace nevrane
