// Host lifecycle notifications on X11: application activation from the focus of the program's
// windows, and the login and session managers' signals through the session services.
#include "canvas/platform/x11/x11_platform.h"

#include <unordered_map>

namespace nevrane {

namespace {

struct own_focus_search {
    const std::unordered_map<Window, x11_window_state>* windows;
    bool found;
};

// Looks through the queue without taking anything out of it.
Bool NoteOwnFocusIn(Display*, XEvent* event, XPointer argument) {
    auto* search = reinterpret_cast<own_focus_search*>(argument);
    if (event->type == FocusIn && event->xfocus.mode != NotifyGrab && event->xfocus.mode != NotifyUngrab &&
        search->windows->count(event->xfocus.window) != 0) {
        search->found = true;
    }
    return False;
}

}  // namespace

void x11_platform::note_application_focus(Window window, bool focused) {
    if (focused) {
        if (application_active_) return;
        application_active_ = true;
        OnLifecycle(static_cast<native_window>(window), lifecycle_kind::activated);
        return;
    }
    if (!application_active_) return;
    // Moving between two windows of the program is no deactivation: the focus-in to the other
    // window comes with the same batch of events.
    Display* dpy = connection_->display();
    XEventsQueued(dpy, QueuedAfterReading);
    own_focus_search search{&windows_, false};
    XEvent unused;
    XCheckIfEvent(dpy, &unused, &NoteOwnFocusIn, reinterpret_cast<XPointer>(&search));
    if (search.found) return;
    application_active_ = false;
    OnLifecycle(static_cast<native_window>(window), lifecycle_kind::deactivated);
}

void x11_platform::register_session_notifications(native_window handle) {
    const Window window = static_cast<Window>(handle);
    if (state_of(window) == nullptr) return;
    if (session_window_ == 0) session_window_ = window;
    if (session_services_) return;
    session_services_ =
        std::make_unique<x11_session_services>([this](lifecycle_kind kind) {
            if (session_window_ != 0 && state_of(session_window_) != nullptr) {
                OnLifecycle(static_cast<native_window>(session_window_), kind);
            }
        });
}

void x11_platform::unregister_session_notifications(native_window handle) {
    const Window window = static_cast<Window>(handle);
    if (window != session_window_) return;
    // Another window of the program hears them from now on.
    session_window_ = 0;
    for (const auto& entry : windows_) {
        if (entry.first != window) {
            session_window_ = entry.first;
            break;
        }
    }
}

}  // namespace nevrane
