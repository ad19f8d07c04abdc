// The message queue on X11: X events become the runtime's window messages.
#include "canvas/platform/x11/input/x11_keys.h"
#include "canvas/platform/x11/x11_platform.h"
#include "canvas/chrome/window_procedure.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "nevrane/runtime/unicode_text.h"

#include <cerrno>
#include <ctime>

namespace nevrane {

namespace {

message_wparam MouseFlags(unsigned int state) {
    message_wparam flags = 0;
    if ((state & Button1Mask) != 0) flags |= mouse_flag_left;
    if ((state & Button3Mask) != 0) flags |= mouse_flag_right;
    if ((state & Button2Mask) != 0) flags |= mouse_flag_middle;
    if ((state & ShiftMask) != 0) flags |= mouse_flag_shift;
    if ((state & ControlMask) != 0) flags |= mouse_flag_control;
    return flags;
}

message_wparam ButtonFlag(unsigned int button) {
    switch (button) {
        case Button1:
            return mouse_flag_left;
        case Button2:
            return mouse_flag_middle;
        case Button3:
            return mouse_flag_right;
        default:
            return 0;
    }
}

}  // namespace

void x11_platform::enqueue(Window window, message_id id, message_wparam wparam, message_lparam lparam,
                           std::shared_ptr<const x11_message_data> data) {
    queue_.push_back({{static_cast<native_window>(window), id, wparam, lparam}, std::move(data)});
}

bool x11_platform::peek_message(platform_message& message) {
    if (session_services_) session_services_->poll();
    expire_stalled_transfers();
    dispatched_data_.reset();
    if (queue_.empty()) {
        Display* dpy = connection_ ? connection_->display() : nullptr;
        if (dpy == nullptr) return false;
        while (queue_.empty()) {
            if (XEventsQueued(dpy, QueuedAlready) == 0 && (!connection_check_due() || XPending(dpy) == 0)) break;
            XEvent event;
            XNextEvent(dpy, &event);
            // The input method's own traffic, and keys it takes for a composition, end here.
            if (input_method_ && input_method_->filter(event)) continue;
            translate_event(event);
        }
        if (queue_.empty()) return false;
    }
    message = queue_.front().message;
    dispatched_data_ = std::move(queue_.front().data);
    queue_.pop_front();
    return true;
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

void x11_platform::translate_message(const platform_message& message) {
    // Key presses that type something are followed by their character messages.
    if (message.id != message::key_down || !dispatched_data_ || dispatched_data_->typed.empty()) return;
    const std::optional<std::u16string> units = utf8_to_utf16(dispatched_data_->typed);
    if (!units) return;
    for (auto unit = units->rbegin(); unit != units->rend(); ++unit) {
        queue_.push_front({{message.window, message::character, *unit, message.lparam}, nullptr});
    }
}

void x11_platform::enqueue_typed(Window window, const std::string& text, message_lparam lparam) {
    x11_window_state* state = state_of(window);
    const std::optional<std::u16string> units = utf8_to_utf16(text);
    if (state == nullptr || !units || units->empty()) return;
    if (state->composition_seen) {
        state->composition_seen = false;
        auto data = std::make_shared<x11_message_data>();
        data->part = composition_part::result;
        data->composition = *units;
        enqueue(window, message::composition, 0, composition_has_result, std::move(data));
        return;
    }
    for (const char16_t unit : *units) enqueue(window, message::character, unit, lparam);
}

message_result x11_platform::dispatch_message(const platform_message& message) {
    if (procedure_ != nullptr) return procedure_(message.window, message.id, message.wparam, message.lparam);
    return default_window_procedure(message.window, message.id, message.wparam, message.lparam);
}

message_result x11_platform::default_window_procedure(native_window window, message_id id, message_wparam,
                                                      message_lparam) {
    switch (id) {
        case message::close:
            // As on other systems, an unhandled close destroys the window.
            destroy_window(window);
            return 0;
        case message::set_cursor:
            // The class cursor.
            set_cursor(cursor_shape::arrow);
            return 1;
        case message::non_client_hit_test:
            return hit_test_client;
        default:
            return 0;
    }
}

void x11_platform::sleep_milliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    timespec request{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

void x11_platform::update_client_position(Window window, x11_window_state& state, bool announce) {
    int x = 0;
    int y = 0;
    if (!connection_->client_origin(window, x, y)) return;
    if (state.position_known && x == state.client_x && y == state.client_y) return;
    state.position_known = true;
    state.client_x = x;
    state.client_y = y;
    if (announce) enqueue(window, message::move, 0, pack_halves(x, y));
}

void x11_platform::translate_configure(Window window, x11_window_state& state, const XConfigureEvent& event) {
    if (event.width != state.width || event.height != state.height) {
        state.width = event.width;
        state.height = event.height;
        const message_wparam kind = state.iconic                                           ? size_minimized
                                    : window_maximized(static_cast<native_window>(window)) ? size_maximized
                                                                                           : size_restored;
        enqueue(window, message::size, kind, pack_halves(state.width, state.height));
    }
    update_client_position(window, state, true);
}

void x11_platform::translate_wm_state(Window window, x11_window_state& state) {
    const Atom wm_state = connection_->atoms().wm_state;
    const auto items = read_item_property(connection_->display(), window, wm_state, wm_state, 2);
    const long value = items && !items->empty() ? static_cast<long>((*items)[0]) : -1;
    if (value == IconicState && !state.iconic) {
        // Minimised windows report a zero client area, as the window procedure expects.
        state.iconic = true;
        enqueue(window, message::size, size_minimized, 0);
    } else if (value == NormalState && state.iconic) {
        state.iconic = false;
        enqueue(window, message::size, size_restored, pack_halves(state.width, state.height));
    }
}

void x11_platform::translate_key(XKeyEvent& event, bool press) {
    x11_window_state* state = state_of(event.window);
    if (state == nullptr) return;
    const unsigned keycode = event.keycode & 0xFFu;
    if (press) {
        // Asked exactly once per press: an input method hands its text out only once.
        KeySym typed_keysym = NoSymbol;
        std::string typed = input_method_ ? input_method_->lookup(event, typed_keysym) : std::string{};
        const int virtual_key = virtual_key_for_keysym(XLookupKeysym(&event, 0));
        const message_lparam lparam = key_message_lparam(keycode >= 8 ? keycode - 8 : 0, keys_down_[keycode], false);
        if (virtual_key == 0 || state->composition_seen) {
            // Compose results and input-method commits come without a key of their own.
            enqueue_typed(event.window, typed, lparam);
            typed.clear();
            if (virtual_key == 0) return;
        }
        const bool system = (event.state & Mod1Mask) != 0 || virtual_key == 18 || virtual_key == 121;
        keys_down_[keycode] = true;
        std::shared_ptr<x11_message_data> data;
        if (!typed.empty()) {
            data = std::make_shared<x11_message_data>();
            data->typed = std::move(typed);
        }
        enqueue(event.window, system ? message::system_key_down : message::key_down,
                static_cast<message_wparam>(virtual_key), lparam, std::move(data));
        return;
    }
    const int virtual_key = virtual_key_for_keysym(XLookupKeysym(&event, 0));
    if (virtual_key == 0) return;
    const bool system = (event.state & Mod1Mask) != 0 || virtual_key == 18 || virtual_key == 121;
    Display* dpy = connection_->display();
    if (!connection_->detectable_auto_repeat() && XEventsQueued(dpy, QueuedAfterReading) > 0) {
        // Without detectable repeat a held key sends release/press pairs with one time stamp.
        XEvent next;
        XPeekEvent(dpy, &next);
        if (next.type == KeyPress && next.xkey.keycode == event.keycode && next.xkey.time == event.time) return;
    }
    keys_down_[keycode] = false;
    enqueue(event.window, system ? message::system_key_up : message::key_up, static_cast<message_wparam>(virtual_key),
            key_message_lparam(keycode - 8, true, true));
}

void x11_platform::translate_button(const XButtonEvent& event, bool press) {
    if (state_of(event.window) == nullptr) return;
    if (event.button == Button1) {
        // Presses in the caption band move the window instead of reaching the program, and so
        // does the release that ends them.
        if (press && hit_test(event.window, event.x_root, event.y_root) == hit_test_caption && press_caption(event)) {
            return;
        }
        const bool caption_release = !press && caption_drag_.window == event.window;
        if (press || caption_release) caption_drag_ = {};
        if (caption_release) return;
    }
    if (event.button == Button4 || event.button == Button5) {
        if (!press) return;
        // The wheel reports screen coordinates and its delta in the high half of wparam.
        const int delta = event.button == Button4 ? wheel_delta : -wheel_delta;
        const message_wparam wparam =
            MouseFlags(event.state) | (static_cast<message_wparam>(static_cast<std::uint16_t>(delta)) << 16);
        enqueue(event.window, message::mouse_wheel, wparam, pack_halves(event.x_root, event.y_root));
        return;
    }
    message_id id = 0;
    switch (event.button) {
        case Button1:
            id = press ? message::left_button_down : message::left_button_up;
            break;
        case Button2:
            id = press ? message::middle_button_down : message::middle_button_up;
            break;
        case Button3:
            id = press ? message::right_button_down : message::right_button_up;
            break;
        default:
            return;
    }
    message_wparam flags = MouseFlags(event.state);
    flags = press ? flags | ButtonFlag(event.button) : flags & ~ButtonFlag(event.button);
    enqueue(event.window, id, flags, pack_halves(event.x, event.y), pointer_data(event.time));
}

void x11_platform::translate_motion(const XMotionEvent& event) {
    if (caption_drag_.window == event.window && caption_drag_.by_hand) {
        follow_caption_drag(event);
        return;
    }
    // Only the latest of a burst of motion matters, as the cursor shape and the pointer record
    // only keep the last position.
    XMotionEvent latest = event;
    Display* dpy = connection_->display();
    while (XEventsQueued(dpy, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(dpy, &next);
        if (next.type != MotionNotify || next.xmotion.window != event.window || next.xmotion.state != event.state)
            break;
        XNextEvent(dpy, &next);
        latest = next.xmotion;
    }
    // As on other systems, the cursor shape is asked for before the move, and not while the
    // mouse is captured.
    if (capture_ == 0) {
        const message_result hit = hit_test(latest.window, latest.x_root, latest.y_root);
        enqueue(latest.window, message::set_cursor, static_cast<message_wparam>(latest.window),
                pack_halves(static_cast<int>(hit), static_cast<int>(message::mouse_move)));
    }
    enqueue(latest.window, message::mouse_move, MouseFlags(latest.state), pack_halves(latest.x, latest.y),
            pointer_data(latest.time));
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
            enqueue(window, message::show_window, 1, 0);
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
            enqueue(window, message::show_window, 0, 0);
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
            enqueue(window, focused ? message::set_focus : message::kill_focus, 0, 0);
            note_application_focus(window, focused);
            break;
        }
        case ClientMessage:
            if (event.xclient.message_type == atoms.wm_protocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == atoms.wm_delete_window) {
                enqueue(window, message::close, 0, 0);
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
