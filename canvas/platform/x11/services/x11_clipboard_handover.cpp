// Handing the clipboard text to a clipboard manager when the window that offered it goes: the
// program may end right afterwards, taking the text with it, so the manager's requests are
// answered here until it says it saved the text, or for a second at most.
#include "canvas/platform/x11/x11_platform.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace nevrane {

namespace {

constexpr auto kHandoverPatience = std::chrono::seconds(1);

}  // namespace

void x11_platform::hand_clipboard_to_manager() {
    Display* dpy = connection_->display();
    XConvertSelection(dpy, clipboard_atoms_.manager, clipboard_atoms_.save_targets, None, clipboard_window_,
                      clipboard_time_);
    XFlush(dpy);
    // Only the clipboard's own events are taken; everything else stays queued for the pump.
    struct clipboard_events {
        static Bool match(Display*, XEvent* event, XPointer argument) {
            const auto* self = reinterpret_cast<const x11_platform*>(argument);
            const Window window = self->clipboard_window_;
            switch (event->type) {
                case SelectionRequest:
                    return event->xselectionrequest.owner == window;
                case SelectionClear:
                    return event->xselectionclear.window == window;
                case SelectionNotify:
                    return event->xselection.requestor == window;
                case PropertyNotify:
                    return event->xproperty.state == PropertyDelete &&
                           std::any_of(self->transfers_.begin(), self->transfers_.end(), [&](const auto& transfer) {
                               return transfer.requestor == event->xproperty.window &&
                                      transfer.property == event->xproperty.atom;
                           });
                default:
                    return False;
            }
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + kHandoverPatience;
    for (;;) {
        XEvent event;
        while (XCheckIfEvent(dpy, &event, &clipboard_events::match, reinterpret_cast<XPointer>(this))) {
            // The manager's answer: saved, or refused (no property). Either way it is over.
            if (event.type == SelectionNotify && event.xselection.selection == clipboard_atoms_.manager) return;
            translate_clipboard_event(event);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd connection{ConnectionNumber(dpy), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()) + 1);
    }
}

}  // namespace nevrane
