#include "canvas/services/lifecycle_record.h"

#include "nevrane/canvas/canvas.h"

namespace nevrane {

namespace {

bool NotificationFlag(int kind, message_wparam wparam, bool focused) {
    switch (kind) {
        case lifecycle_activate_application:
            return wparam != 0;
        case lifecycle_power:
            if (wparam == power_suspend) return false;
            return wparam == power_resume_suspend || wparam == power_resume_automatic || focused;
        case lifecycle_session_change:
            if (wparam == session_log_off || wparam == session_lock) return false;
            return wparam == session_log_on || wparam == session_unlock || focused;
        case lifecycle_end_session:
            return wparam == 0;
        default:
            return false;
    }
}

}  // namespace

lifecycle_notifications& LifecycleRecord() {
    static lifecycle_notifications record;
    return record;
}

void RecordLifecycleNotification(canvas_window* window, int kind, message_wparam wparam, message_lparam lparam) {
    lifecycle_notifications& record = LifecycleRecord();
    ++record.notification_count;
    record.notification_kind = kind;
    record.notification_parameter =
        kind == lifecycle_query_end_session ? static_cast<std::uint64_t>(lparam) : static_cast<std::uint64_t>(wparam);
    record.notification_window_id = window == nullptr ? 0 : window->id;
    record.notification_flag = NotificationFlag(kind, wparam, window != nullptr && window->focused);
}

lifecycle_state ReadLifecycleRecord() {
    const lifecycle_notifications& record = LifecycleRecord();
    lifecycle_state state;
    state.count = record.notification_count;
    state.kind = record.notification_kind;
    state.parameter = record.notification_parameter;
    state.window_id = record.notification_window_id;
    state.flag = record.notification_flag;
    return state;
}

}  // namespace nevrane
