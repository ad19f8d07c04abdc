// The event queue on X11: each X event becomes the canvas's neutral events, in order.
#include "canvas/platform/x11/input/x11_keys.h"
#include "canvas/platform/x11/input/x11_pointer_buttons.h"
#include "canvas/platform/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "nevrane/runtime/unicode_text.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

namespace nevrane {

namespace {

// The pointer record's bits for the mouse: the buttons and modifier keys held.
std::uint32_t RecordButtons(unsigned int state) {
    std::uint32_t flags = 0;
    if ((state & Button1Mask) != 0) flags |= record_mouse_left;
    if ((state & Button3Mask) != 0) flags |= record_mouse_right;
    if ((state & Button2Mask) != 0) flags |= record_mouse_middle;
    if ((state & ShiftMask) != 0) flags |= record_mouse_shift;
    if ((state & ControlMask) != 0) flags |= record_mouse_control;
    return flags;
}

std::uint32_t RecordButtonOf(unsigned int button) {
    switch (button) {
        case Button1:
            return record_mouse_left;
        case Button2:
            return record_mouse_middle;
        case Button3:
            return record_mouse_right;
        default:
            return 0;
    }
}

std::uint32_t PointerButtonOf(unsigned int button) {
    switch (button) {
        case Button1:
            return pointer_button_left;
        case Button2:
            return pointer_button_middle;
        case Button3:
            return pointer_button_right;
        default:
            return 0;
    }
}

std::uint32_t Modifiers(unsigned int state) {
    std::uint32_t modifiers = 0;
    if ((state & ShiftMask) != 0) modifiers |= modifier_shift;
    if ((state & ControlMask) != 0) modifiers |= modifier_control;
    if ((state & Mod1Mask) != 0) modifiers |= modifier_alt;
    return modifiers;
}

// The mouse at the event's position in the window (the record keeps the same as its raw one).
pointer_input MouseAt(int x, int y) {
    pointer_input input;
    input.source = pointer_source::mouse;
    input.id = 1;
    input.client_x = input.raw_x = x;
    input.client_y = input.raw_y = y;
    return input;
}

}  // namespace

bool x11_platform::dispatch_next_event() {
    if (session_services_) session_services_->poll();
    expire_stalled_transfers();
    Display* dpy = connection_ ? connection_->display() : nullptr;
    if (dpy == nullptr) return false;
    if (XEventsQueued(dpy, QueuedAlready) == 0 && (!connection_check_due() || XPending(dpy) == 0)) return false;
    handle_next_event(dpy);
    return true;
}

void x11_platform::handle_next_event(Display* dpy) {
    XEvent event;
    XNextEvent(dpy, &event);
    // The input method's own traffic, and keys it takes for a composition, end here.
    if (input_method_ && input_method_->filter(event)) return;
    translate_event(event);
}

bool x11_platform::connection_check_due() {
    // Every drawing call pumps; reading the socket for each of a thousand calls per frame would
    // cost more than the drawing. Events already read are always delivered at once.
    constexpr auto kInterval = std::chrono::microseconds(500);
    const auto now = std::chrono::steady_clock::now();
    if (now - last_connection_check_ < kInterval) return false;
    last_connection_check_ = now;
    return true;
}

void x11_platform::deliver_typed(Window window, const std::string& text) {
    x11_window_state* state = state_of(window);
    if (state == nullptr || text.empty()) return;
    const auto handle = static_cast<native_window>(window);
    if (state->composition_seen) {
        state->composition_seen = false;
        OnCompositionCommitted(handle, text);
        return;
    }
    for (const char32_t c : utf8_to_code_points_lenient(text)) OnText(handle, c);
}

void x11_platform::sleep_milliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Display* dpy = connection_ ? connection_->display() : nullptr;
    if (dpy == nullptr) {
        timespec request{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
        timespec remaining{};
        while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
        return;
    }
    // The wait serves the connection: each event is handled as it arrives, as a client blocked
    // on its connection would. Keys must be read with the keyboard mapping of the moment they
    // were sent, and a client that types a symbol its keyboard lacks binds it to a spare key
    // only for that one press: read a frame later, the key has no symbol any more and a dead
    // key's composition is lost.
    for (;;) {
        if (session_services_) session_services_->poll();
        expire_stalled_transfers();
        while (XPending(dpy) > 0) handle_next_event(dpy);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd connection{ConnectionNumber(dpy), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

void x11_platform::update_client_position(Window window, x11_window_state& state, bool announce) {
    int x = 0;
    int y = 0;
    if (!connection_->client_origin(window, x, y)) return;
    if (state.position_known && x == state.client_x && y == state.client_y) return;
    state.position_known = true;
    state.client_x = x;
    state.client_y = y;
    if (announce) OnWindowMoved(static_cast<native_window>(window), x, y);
}

void x11_platform::translate_configure(Window window, x11_window_state& state, const XConfigureEvent& event) {
    if (event.width != state.width || event.height != state.height) {
        state.width = event.width;
        state.height = event.height;
        const auto handle = static_cast<native_window>(window);
        const window_size_state size_state = state.iconic               ? window_size_state::minimized
                                             : window_maximized(handle) ? window_size_state::maximized
                                                                        : window_size_state::restored;
        OnWindowResized(handle, state.width, state.height, size_state);
    }
    update_client_position(window, state, true);
}

void x11_platform::translate_wm_state(Window window, x11_window_state& state) {
    const Atom wm_state = connection_->atoms().wm_state;
    const auto items = read_item_property(connection_->display(), window, wm_state, wm_state, 2);
    const long value = items && !items->empty() ? static_cast<long>((*items)[0]) : -1;
    const auto handle = static_cast<native_window>(window);
    if (value == IconicState && !state.iconic) {
        // Minimised windows report a zero client area.
        state.iconic = true;
        OnWindowResized(handle, 0, 0, window_size_state::minimized);
    } else if (value == NormalState && state.iconic) {
        state.iconic = false;
        OnWindowResized(handle, state.width, state.height, window_size_state::restored);
    }
}

void x11_platform::translate_key(XKeyEvent& event, bool press) {
    x11_window_state* state = state_of(event.window);
    if (state == nullptr) return;
    const unsigned keycode = event.keycode & 0xFFu;
    const auto handle = static_cast<native_window>(event.window);
    key_input key;
    key.key = key_for_keysym(XLookupKeysym(&event, 0));
    key.scancode = keycode >= 8 ? keycode - 8 : 0;
    key.modifiers = Modifiers(event.state);
    if (press) {
        // Asked exactly once per press: an input method hands its text out only once.
        KeySym typed_keysym = NoSymbol;
        std::string typed = input_method_ ? input_method_->lookup(event, typed_keysym) : std::string{};
        // Compose results and input-method commits come without a key of their own (key code 0).
        if (keycode == 0 || state->composition_seen) {
            deliver_typed(event.window, typed);
            if (keycode == 0) return;
            typed.clear();
        }
        key.down = true;
        key.repeat = keys_down_[keycode];
        keys_down_[keycode] = true;
        OnKey(handle, key);
        deliver_typed(event.window, typed);
        return;
    }
    Display* dpy = connection_->display();
    if (!connection_->detectable_auto_repeat() && XEventsQueued(dpy, QueuedAfterReading) > 0) {
        // Without detectable repeat a held key sends release/press pairs with one time stamp.
        XEvent next;
        XPeekEvent(dpy, &next);
        if (next.type == KeyPress && next.xkey.keycode == event.keycode && next.xkey.time == event.time) return;
    }
    if (keycode == 0) return;
    keys_down_[keycode] = false;
    OnKey(handle, key);
}

void x11_platform::translate_button(const XButtonEvent& event, bool press) {
    x11_window_state* state = state_of(event.window);
    if (state == nullptr) return;
    if (event.button == Button1) {
        // Presses in the caption band move the window instead of reaching the program, and so
        // does the release that ends them.
        if (press && in_caption(event.window, event.x_root, event.y_root) && press_caption(event)) return;
        const bool caption_release = !press && caption_drag_.window == event.window;
        if (press || caption_release) caption_drag_ = {};
        if (caption_release) return;
    }
    if (made_by_pen(event.time)) return;
    const auto handle = static_cast<native_window>(event.window);
    if (event.button >= Button4 && event.button <= 7) {
        if (!press) return;
        // Buttons 4 and 5 turn the wheel away from and towards the user, 6 and 7 tilt it left
        // and right; one press is one notch. The wheel reports where it was on the screen.
        constexpr int kNotch = 120;
        wheel_input wheel;
        wheel.dy = event.button == Button4 ? kNotch : event.button == Button5 ? -kNotch : 0;
        wheel.dx = event.button == 6 ? -kNotch : event.button == 7 ? kNotch : 0;
        wheel.screen_x = event.x_root;
        wheel.screen_y = event.y_root;
        wheel.record_buttons = RecordButtons(event.state);
        OnWheel(handle, wheel);
        return;
    }
    const std::uint32_t changed = PointerButtonOf(event.button);
    if (changed == 0) return;
    pointer_input input = MouseAt(event.x, event.y);
    input.action = press ? pointer_input_action::down : pointer_input_action::up;
    input.changed = changed;
    // The state is from before the event: the changed button is added or taken away.
    input.buttons =
        press ? (PointerButtonsOfState(event.state) | changed) : (PointerButtonsOfState(event.state) & ~changed);
    const std::uint32_t flags = RecordButtons(event.state);
    input.record_buttons = press ? flags | RecordButtonOf(event.button) : flags & ~RecordButtonOf(event.button);
    OnPointer(handle, input);
}

void x11_platform::translate_motion(const XMotionEvent& event) {
    if (caption_drag_.window == event.window && caption_drag_.by_hand) {
        follow_caption_drag(event);
        return;
    }
    if (state_of(event.window) == nullptr) return;
    const auto handle = static_cast<native_window>(event.window);
    // The cursor shape is settled before the move, and not while the mouse is captured; every
    // motion reaches the canvas, in order.
    if (capture_ == 0 && !OnCursorRequest(handle, event.x, event.y)) set_cursor(cursor_shape::arrow);
    if (made_by_pen(event.time)) return;
    pointer_input input = MouseAt(event.x, event.y);
    input.action = pointer_input_action::move;
    input.buttons = PointerButtonsOfState(event.state);
    input.record_buttons = RecordButtons(event.state);
    OnPointer(handle, input);
}

void x11_platform::translate_event(XEvent& event) {
    if (translate_service_event(event)) return;
    const x11_atoms& atoms = connection_->atoms();
    if (event.type == PropertyNotify && event.xproperty.window == connection_->root()) {
        if (event.xproperty.atom == atoms.net_active_window || event.xproperty.atom == atoms.net_supporting_wm_check) {
            foreground_valid_ = false;
        }
        if (event.xproperty.atom == atoms.resource_manager) resource_dpi_.reset();
        return;
    }
    if (event.type == GenericEvent) {
        translate_xinput(event);
        return;
    }
    if (event.type == MappingNotify) {
        // A new keyboard layout: key symbols (and compose sequences) are looked up afresh.
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    const Window window = event.xany.window;
    x11_window_state* state = state_of(window);
    if (state == nullptr) return;
    if (drop_target_ && drop_target_->handle(event)) return;
    switch (event.type) {
        case ConfigureNotify:
            if (event.xconfigure.window == event.xconfigure.event)
                translate_configure(window, *state, event.xconfigure);
            break;
        case MapNotify:
            OnWindowShown(static_cast<native_window>(window), true);
            // Nobody else hands out the focus without a window manager.
            if (!connection_->window_manager_running()) {
                // The window may be unmapped again by the time the server sees this (BadMatch).
                x11_error_trap trap(connection_->display());
                XSetInputFocus(connection_->display(), window, RevertToParent, CurrentTime);
            }
            update_client_position(window, *state, true);
            break;
        case UnmapNotify:
            // The server ends a grab whose window is no longer viewable.
            if (capture_ == window) capture_lost();
            OnWindowShown(static_cast<native_window>(window), false);
            break;
        case PropertyNotify:
            if (event.xproperty.atom == atoms.wm_state) translate_wm_state(window, *state);
            break;
        case FocusIn:
        case FocusOut: {
            foreground_valid_ = false;
            const XFocusChangeEvent& focus = event.xfocus;
            if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab) break;
            if (focus.detail == NotifyPointer || focus.detail == NotifyInferior) break;
            const bool focused = event.type == FocusIn;
            if (focused == state->focused) break;
            state->focused = focused;
            if (!focused) keys_down_.assign(keys_down_.size(), false);
            if (input_method_) input_method_->set_focus(window, focused);
            OnWindowFocus(static_cast<native_window>(window), focused);
            note_application_focus(window, focused);
            break;
        }
        case ClientMessage:
            if (event.xclient.message_type == atoms.wm_protocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == atoms.wm_delete_window) {
                OnWindowCloseRequested(static_cast<native_window>(window));
            }
            break;
        case KeyPress:
        case KeyRelease:
            translate_key(event.xkey, event.type == KeyPress);
            break;
        case ButtonPress:
        case ButtonRelease:
            translate_button(event.xbutton, event.type == ButtonPress);
            break;
        case MotionNotify:
            translate_motion(event.xmotion);
            break;
        case DestroyNotify:
            // Destroyed by another client: our own destroy_window forgets the window first.
            if (event.xdestroywindow.window == event.xdestroywindow.event) translate_destroyed(window);
            break;
        case Expose:
            if (event.xexpose.count == 0 && state->kind == window_kind::translucent) repaint_layered(window, *state);
            break;
        default:
            break;
    }
}

}  // namespace nevrane
