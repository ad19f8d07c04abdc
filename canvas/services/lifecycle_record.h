#pragma once
// The record of the host's lifecycle notifications: activation, power, session changes and the
// end of the session.
#include "canvas/window/canvas_window.h"
#include "canvas/chrome/window_messages.h"

#include <cstdint>

namespace nevrane {

// Notification kinds.
inline constexpr int lifecycle_activate_application = 1;
inline constexpr int lifecycle_power = 2;
inline constexpr int lifecycle_session_change = 3;
inline constexpr int lifecycle_query_end_session = 4;
inline constexpr int lifecycle_end_session = 5;

// wparam of the power message.
inline constexpr message_wparam power_suspend = 4;
inline constexpr message_wparam power_resume_suspend = 7;
inline constexpr message_wparam power_resume_automatic = 18;
// wparam of the session-change message.
inline constexpr message_wparam session_log_on = 5;
inline constexpr message_wparam session_log_off = 6;
inline constexpr message_wparam session_lock = 7;
inline constexpr message_wparam session_unlock = 8;

struct lifecycle_notifications {
    std::uint64_t notification_count = 0;
    int notification_kind = 0;
    std::uint64_t notification_parameter = 0;
    std::int32_t notification_window_id = 0;
    bool notification_flag = false;
};

lifecycle_notifications& LifecycleRecord();

// Records one notification for the window (none: no record of it).
void RecordLifecycleNotification(canvas_window* window, int kind, message_wparam wparam, message_lparam lparam);

}  // namespace nevrane
