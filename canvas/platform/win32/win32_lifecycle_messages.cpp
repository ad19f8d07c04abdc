// Activation, power, session and end-of-session messages as named lifecycle notifications.
#include "canvas/platform/win32/win32_message_decoders.h"

#include <wtsapi32.h>

namespace nevrane {

namespace {

lifecycle_kind PowerKind(WPARAM event) {
    switch (event) {
        case PBT_APMSUSPEND:
            return lifecycle_kind::suspend;
        case PBT_APMRESUMESUSPEND:
        case PBT_APMRESUMEAUTOMATIC:
            return lifecycle_kind::resume;
        default:
            return lifecycle_kind::power_changed;
    }
}

lifecycle_kind SessionKind(WPARAM event) {
    switch (event) {
        case WTS_SESSION_LOCK:
            return lifecycle_kind::lock;
        case WTS_SESSION_UNLOCK:
            return lifecycle_kind::unlock;
        case WTS_SESSION_LOGON:
            return lifecycle_kind::log_on;
        case WTS_SESSION_LOGOFF:
            return lifecycle_kind::log_off;
        default:
            return lifecycle_kind::session_changed;
    }
}

}  // namespace

LRESULT DeliverLifecycle(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    const native_window handle = AsNativeWindow(window);
    switch (id) {
        case WM_ACTIVATEAPP:
            OnLifecycle(handle, wparam != FALSE ? lifecycle_kind::activated : lifecycle_kind::deactivated);
            return 0;
        case WM_POWERBROADCAST:
            // The event itself goes along: it tells the two resumes apart and names the others.
            OnLifecycle(handle, PowerKind(wparam), wparam);
            return TRUE;
        case WM_WTSSESSION_CHANGE:
            OnLifecycle(handle, SessionKind(wparam), wparam);
            return 0;
        case WM_QUERYENDSESSION:
            // Why the session ends: 0 for a shutdown or restart, ENDSESSION_LOGOFF for a log-off.
            OnLifecycle(handle, lifecycle_kind::session_ending_query, static_cast<std::uint32_t>(lparam));
            return TRUE;
        case WM_ENDSESSION:
            OnLifecycle(handle,
                        wparam != FALSE ? lifecycle_kind::session_ending : lifecycle_kind::session_end_cancelled);
            return 0;
        default:
            return 0;
    }
}

}  // namespace nevrane
