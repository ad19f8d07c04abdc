#include "canvas/services/lifecycle_record.h"

#include "canvas/input/event_queue.h"
#include "canvas/platform/platform_events.h"
#include "canvas/window/callback_failure.h"
#include "canvas/window/canvas_runtime.h"
#include "nevrane/canvas/canvas.h"

namespace nevrane {

namespace {

// How the record keeps a notification: its kind, the parameter it documents, and whether the
// notification leaves the program active (-1: only while the window has the focus).
struct record_form {
    int kind;
    std::uint64_t parameter;
    int flag;  // 0 false, 1 true, -1 the window's focus
};

record_form FormOf(lifecycle_kind kind, std::uint64_t detail) {
    // A system that reports its own value for a power or session change keeps it in the record.
    const auto or_detail = [detail](std::uint64_t standard) { return detail != 0 ? detail : standard; };
    switch (kind) {
        case lifecycle_kind::activated:
            return {lifecycle_activate_application, 1, 1};
        case lifecycle_kind::deactivated:
            return {lifecycle_activate_application, 0, 0};
        case lifecycle_kind::suspend:
            return {lifecycle_power, or_detail(power_suspend), 0};
        case lifecycle_kind::resume:
            return {lifecycle_power, or_detail(power_resume_suspend), 1};
        case lifecycle_kind::power_changed:
            return {lifecycle_power, detail, -1};
        case lifecycle_kind::log_on:
            return {lifecycle_session_change, or_detail(session_log_on), 1};
        case lifecycle_kind::log_off:
            return {lifecycle_session_change, or_detail(session_log_off), 0};
        case lifecycle_kind::lock:
            return {lifecycle_session_change, or_detail(session_lock), 0};
        case lifecycle_kind::unlock:
            return {lifecycle_session_change, or_detail(session_unlock), 1};
        case lifecycle_kind::session_changed:
            return {lifecycle_session_change, detail, -1};
        case lifecycle_kind::session_ending_query:
            return {lifecycle_query_end_session, detail, 0};
        case lifecycle_kind::session_ending:
            return {lifecycle_end_session, 1, 0};
        case lifecycle_kind::session_end_cancelled:
            return {lifecycle_end_session, 0, 1};
    }
    return {0, 0, 0};
}

}  // namespace

lifecycle_notifications& LifecycleRecord() {
    static lifecycle_notifications record;
    return record;
}

void OnLifecycle(native_window handle, lifecycle_kind kind, std::uint64_t detail) noexcept {
    GuardCallback([&] {
        canvas_window* window = FindWindowByHandle(handle);
        const record_form form = FormOf(kind, detail);
        lifecycle_notifications& record = LifecycleRecord();
        ++record.notification_count;
        record.notification_kind = form.kind;
        record.notification_parameter = form.parameter;
        record.notification_window_id = window == nullptr ? 0 : window->id;
        record.notification_flag = form.flag < 0 ? (window != nullptr && window->focused) : form.flag == 1;
        // The program hears of it through the window it opened last when no window of it was named.
        canvas_window* target = window != nullptr ? window : FindWindow(Runtime().current_window_id);
        if (target != nullptr) QueueEvent(*target, event::lifecycle{kind});
    });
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
