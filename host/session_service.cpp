// The application session: active or suspended, never the same state twice in a row.
#include "nevrane/host/native_ui_host_provider.h"

#include "nevrane/runtime/format_message.h"

namespace nevrane {

bool native_ui_host_provider::session_transition(bool suspend, const std::string& reason, std::int32_t thread,
                                                 std::int32_t timestamp, std::int32_t correlation) {
    if (!guard(thread, "session-lifecycle")) return false;
    const std::string target = suspend ? "suspended" : "active";
    if (target == sessionState) return reject("session-transition", format_message("duplicate-state={0}", {target}));
    sessionState = target;
    record_host_event("session", "application", target, reason, timestamp, correlation, 1);
    return true;
}

}  // namespace nevrane
