// The pointer lock on X11: a pointer grab confined to the window, a blank cursor, and XInput 2
// raw motion handed to the canvas as relative motion.
#include "canvas/platform/x11/x11_platform.h"

#include <X11/extensions/XInput2.h>

#include <cmath>
#include <limits>

namespace nevrane {

namespace {

std::int32_t RoundedDelta(double value) {
    if (!std::isfinite(value)) return 0;
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::lround(std::fmax(-kLimit, std::fmin(kLimit, value))));
}

// The raw values of valuators 0 (x) and 1 (y), which come first in the list of those set.
void RawDeltas(const XIRawEvent& raw, double& dx, double& dy) {
    dx = 0;
    dy = 0;
    int index = 0;
    for (int valuator = 0; valuator < 2 && valuator < raw.valuators.mask_len * 8; ++valuator) {
        if (!XIMaskIsSet(raw.valuators.mask, valuator)) continue;
        (valuator == 0 ? dx : dy) = raw.raw_values[index++];
    }
}

}  // namespace

bool x11_platform::client_rect_on_screen(native_window handle, screen_rect& area) {
    const Window window = static_cast<Window>(handle);
    const x11_window_state* state = state_of(window);
    int x = 0;
    int y = 0;
    if (state == nullptr || !connection_->client_origin(window, x, y)) return false;
    area = {x, y, x + state->width, y + state->height};
    return true;
}

bool x11_platform::grab_pointer(Window window, Window confine_to) {
    const unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const bool grabbed = XGrabPointer(connection_->display(), window, True, mask, GrabModeAsync, GrabModeAsync,
                                      confine_to, None, CurrentTime) == GrabSuccess;
    XFlush(connection_->display());
    return grabbed;
}

bool x11_platform::clip_cursor(native_window handle, const screen_rect&) {
    // The server confines to the window itself, which is its client area here.
    const Window window = static_cast<Window>(handle);
    if (state_of(window) == nullptr) return false;
    // A capture keeps its window; only the confinement is added.
    if (!grab_pointer(capture_ != 0 ? capture_ : window, window)) return false;
    confine_window_ = window;
    return true;
}

void x11_platform::unclip_cursor() {
    if (confine_window_ == 0) return;
    confine_window_ = 0;
    if (capture_ != 0) {
        grab_pointer(capture_, None);
    } else {
        // Waits for the server: the pointer is free once this returns, as the grab that began
        // the confinement was confirmed before it counted.
        XUngrabPointer(connection_->display(), CurrentTime);
        XSync(connection_->display(), False);
    }
}

Cursor x11_platform::blank_cursor() {
    if (blank_cursor_ == 0) {
        Display* dpy = connection_->display();
        const char empty = 0;
        const Pixmap pixmap = XCreateBitmapFromData(dpy, connection_->root(), &empty, 1, 1);
        XColor black{};
        blank_cursor_ = XCreatePixmapCursor(dpy, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(dpy, pixmap);
    }
    return blank_cursor_;
}

void x11_platform::hide_cursor(native_window handle) {
    const Window window = static_cast<Window>(handle);
    x11_window_state* state = state_of(window);
    if (state == nullptr) return;
    Display* dpy = connection_->display();
    if (state->cursor_glyph == kBlankCursorGlyph) return;
    XDefineCursor(dpy, window, blank_cursor());
    state->cursor_glyph = kBlankCursorGlyph;
    XFlush(dpy);
}

bool x11_platform::register_raw_mouse(native_window handle) {
    const Window window = static_cast<Window>(handle);
    if (state_of(window) == nullptr) return false;
    Display* dpy = connection_->display();
    if (xinput_opcode_ < 0) {
        int event = 0;
        int error = 0;
        int major = 2;
        int minor = 0;
        if (!XQueryExtension(dpy, "XInputExtension", &xinput_opcode_, &event, &error) ||
            XIQueryVersion(dpy, &major, &minor) != Success) {
            xinput_opcode_ = -1;
            return false;
        }
    }
    // Master devices only: each report once, whichever physical device moved.
    unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    x11_error_trap trap(dpy);
    XISelectEvents(dpy, connection_->root(), &mask, 1);
    if (!trap.succeeded()) return false;
    raw_window_ = window;
    return true;
}

void x11_platform::unregister_raw_mouse() {
    if (raw_window_ == 0 || xinput_opcode_ < 0) return;
    raw_window_ = 0;
    unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(connection_->display(), connection_->root(), &mask, 1);
    XFlush(connection_->display());
}

void x11_platform::translate_raw_motion(XGenericEventCookie& cookie) {
    if (raw_window_ == 0 || state_of(raw_window_) == nullptr) return;
    if (!XGetEventData(connection_->display(), &cookie)) return;
    const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
    double dx = 0;
    double dy = 0;
    RawDeltas(*raw, dx, dy);
    // A client that has declared XInput 2.2 (touch needs it) and grabs the pointer is sent each
    // raw event twice in a row, identical to the byte: the second copy is not new motion. Two
    // real moves can be identical too (same delta within one millisecond), so of a run of equal
    // events every second one is the copy.
    const raw_event_identity identity{cookie.serial, raw->time, raw->deviceid, raw->sourceid, dx, dy};
    const bool repeated = identity == last_raw_event_ && !last_raw_was_copy_;
    last_raw_event_ = identity;
    last_raw_was_copy_ = repeated;
    XFreeEventData(connection_->display(), &cookie);
    if (repeated) return;
    OnRawMotion(static_cast<native_window>(raw_window_), RoundedDelta(dx), RoundedDelta(dy));
}

void x11_platform::forget_service_window(Window window) {
    // The server ends the grab of a destroyed window by itself.
    if (confine_window_ == window) confine_window_ = 0;
    if (raw_window_ == window) unregister_raw_mouse();
    forget_clipboard_window(window);
}

bool x11_platform::translate_service_event(XEvent& event) {
    if (event.type == GenericEvent && event.xcookie.extension == xinput_opcode_ &&
        event.xcookie.evtype == XI_RawMotion) {
        translate_raw_motion(event.xcookie);
        return true;
    }
    return translate_clipboard_event(event);
}

}  // namespace nevrane
