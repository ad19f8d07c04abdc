#pragma once
// The record of the host's lifecycle notifications: activation, power, session changes and the
// end of the session, each kept as the numbers ReadLifecycleRecord documents.
#include "canvas/window/canvas_window.h"

#include <cstdint>

namespace nevrane {

// Record kinds.
inline constexpr int lifecycle_activate_application = 1;
inline constexpr int lifecycle_power = 2;
inline constexpr int lifecycle_session_change = 3;
inline constexpr int lifecycle_query_end_session = 4;
inline constexpr int lifecycle_end_session = 5;

// The parameters the record keeps for named notifications (ReadLifecycleRecord documents them).
inline constexpr std::uint64_t power_suspend = 4;
inline constexpr std::uint64_t power_resume_suspend = 7;
inline constexpr std::uint64_t session_log_on = 5;
inline constexpr std::uint64_t session_log_off = 6;
inline constexpr std::uint64_t session_lock = 7;
inline constexpr std::uint64_t session_unlock = 8;

struct lifecycle_notifications {
    std::uint64_t notification_count = 0;
    int notification_kind = 0;
    std::uint64_t notification_parameter = 0;
    std::int32_t notification_window_id = 0;
    bool notification_flag = false;
};

lifecycle_notifications& LifecycleRecord();

}  // namespace nevrane
