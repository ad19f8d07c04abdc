// Pens on Wayland: each tablet-v2 tool is a pen whose events, gathered up to the tool's frame,
// become one pen sample on the window the tool is over (wayland_input_translation.h).
#include "canvas/platform/wayland/wayland_platform.h"

namespace nevrane {

namespace {

// Each listener in this file is added with this platform as its data pointer, so the cast gives
// back the object that registered it.
wayland_platform& Backend(void* data) { return *static_cast<wayland_platform*>(data); }

// libwayland calls listener entries by position, so the order here has to follow the protocol's
// event order. A pad arrives as a new object that the client owns, which is why it is destroyed
// even though it is not used.
const zwp_tablet_seat_v2_listener kTabletSeatListener = {
    [](void* data, zwp_tablet_seat_v2*, zwp_tablet_v2* tablet) { Backend(data).on_tablet_added(tablet); },
    [](void* data, zwp_tablet_seat_v2*, zwp_tablet_tool_v2* tool) { Backend(data).on_tool_added(tool); },
    // Pads (the tablet's own buttons and rings) give no pointer input.
    [](void*, zwp_tablet_seat_v2*, zwp_tablet_pad_v2* pad) { zwp_tablet_pad_v2_destroy(pad); },
};

// The tablets are kept only because the compositor names a tool's tablet when it comes near:
// a tablet destroyed here would get its tools no proximity events.
const zwp_tablet_v2_listener kTabletListener = {
    [](void*, zwp_tablet_v2*, const char*) {},
    [](void*, zwp_tablet_v2*, std::uint32_t, std::uint32_t) {},
    [](void*, zwp_tablet_v2*, const char*) {},
    [](void*, zwp_tablet_v2*) {},
    [](void* data, zwp_tablet_v2* tablet) { Backend(data).on_tablet_removed(tablet); },
};

// Events that are not used still need an entry, because a null one would abort when the event
// arrives. The handlers only record state in the tool's frame; on_tool_frame is the one that turns
// it into a sample.
const zwp_tablet_tool_v2_listener kToolListener = {
    [](void*, zwp_tablet_tool_v2*, std::uint32_t) {},
    [](void*, zwp_tablet_tool_v2*, std::uint32_t, std::uint32_t) {},
    [](void*, zwp_tablet_tool_v2*, std::uint32_t, std::uint32_t) {},
    [](void*, zwp_tablet_tool_v2*, std::uint32_t) {},
    [](void*, zwp_tablet_tool_v2*) {},
    [](void* data, zwp_tablet_tool_v2* tool) { Backend(data).on_tool_removed(tool); },
    [](void* data, zwp_tablet_tool_v2* tool, std::uint32_t, zwp_tablet_v2*, wl_surface* surface) {
        Backend(data).on_tool_proximity(tool, surface, true);
    },
    [](void* data, zwp_tablet_tool_v2* tool) { Backend(data).on_tool_proximity(tool, nullptr, false); },
    [](void* data, zwp_tablet_tool_v2* tool, std::uint32_t serial) { Backend(data).on_tool_tip(tool, serial, true); },
    [](void* data, zwp_tablet_tool_v2* tool) { Backend(data).on_tool_tip(tool, 0, false); },
    [](void* data, zwp_tablet_tool_v2* tool, wl_fixed_t x, wl_fixed_t y) {
        // Wayland's fixed-point numbers carry 8 fractional bits: a raw 2688 is 2688 / 256 = 10.5
        // surface units.
        Backend(data).on_tool_motion(tool, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, zwp_tablet_tool_v2* tool, std::uint32_t pressure) { Backend(data).on_tool_pressure(tool, pressure); },
    [](void*, zwp_tablet_tool_v2*, std::uint32_t) {},
    [](void*, zwp_tablet_tool_v2*, wl_fixed_t, wl_fixed_t) {},
    [](void*, zwp_tablet_tool_v2*, wl_fixed_t) {},
    [](void*, zwp_tablet_tool_v2*, std::int32_t) {},
    [](void*, zwp_tablet_tool_v2*, wl_fixed_t, std::int32_t) {},
    [](void* data, zwp_tablet_tool_v2* tool, std::uint32_t serial, std::uint32_t button, std::uint32_t state) {
        Backend(data).on_tool_button(tool, serial, button, state == ZWP_TABLET_TOOL_V2_BUTTON_STATE_PRESSED);
    },
    [](void* data, zwp_tablet_tool_v2* tool, std::uint32_t) { Backend(data).on_tool_frame(tool); },
};

// More tools than any desk holds are not followed.
constexpr std::size_t kMaxTools = 64;

}  // namespace

void wayland_platform::create_tablet_seat() {
    // Needs both the manager and the seat, and does nothing once the tablet seat exists, so it can
    // be called again whenever one of them turns up.
    if (tablet_manager_ == nullptr || seat_ == nullptr || tablet_seat_ != nullptr) return;
    tablet_seat_ = zwp_tablet_manager_v2_get_tablet_seat(tablet_manager_, seat_);
    zwp_tablet_seat_v2_add_listener(tablet_seat_, &kTabletSeatListener, this);
}

// Tools go first, through on_tool_removed, so that a pen still touching ends its contact. Each
// round starts again from begin() because the removal erases the entry it was given.
void wayland_platform::forget_tablets() {
    while (!tools_.empty()) on_tool_removed(tools_.begin()->first);
    for (zwp_tablet_v2* tablet : tablets_) zwp_tablet_v2_destroy(tablet);
    tablets_.clear();
    if (tablet_seat_ != nullptr) zwp_tablet_seat_v2_destroy(tablet_seat_);
    // Cleared so that create_tablet_seat can make a new one later.
    tablet_seat_ = nullptr;
}

void wayland_platform::on_tablet_added(zwp_tablet_v2* tablet) {
    tablets_.insert(tablet);
    zwp_tablet_v2_add_listener(tablet, &kTabletListener, this);
}

void wayland_platform::on_tablet_removed(zwp_tablet_v2* tablet) {
    // Only a tablet still in the set is destroyed, which keeps one object from being destroyed
    // twice.
    if (tablets_.erase(tablet) != 0) zwp_tablet_v2_destroy(tablet);
}

void wayland_platform::on_tool_added(zwp_tablet_tool_v2* tool) {
    // A tool over the limit is destroyed before it gets a listener or an entry, so nothing later
    // refers to it.
    if (tools_.size() >= kMaxTools) {
        zwp_tablet_tool_v2_destroy(tool);
        return;
    }
    wayland_tablet_tool& added = tools_[tool];
    // The serial is what pen_sample makes the pointer id from. It is given once per tool and has
    // to outlive every reset of the frame.
    added.frame.tool_serial = next_tool_serial_++;
    zwp_tablet_tool_v2_add_listener(tool, &kToolListener, this);
}

void wayland_platform::on_tool_removed(zwp_tablet_tool_v2* tool) {
    const auto found = tools_.find(tool);
    if (found == tools_.end()) return;
    // A tool unplugged while touching ends its contact.
    found->second.frame.left_range = true;
    // Runs before the erase because on_tool_frame looks the tool up again. With the tip down and
    // unchanged, left_range makes this frame an up; a hovering tool gives no sample.
    on_tool_frame(tool);
    tools_.erase(found);
    zwp_tablet_tool_v2_destroy(tool);
}

void wayland_platform::on_tool_proximity(zwp_tablet_tool_v2* tool, wl_surface* surface, bool entered) {
    const auto found = tools_.find(tool);
    if (found == tools_.end()) return;
    if (entered) {
        const std::uint32_t serial = found->second.frame.tool_serial;
        // Coming near starts from a blank frame, so pressure, buttons and position from the last
        // visit do not leak into this one. Only the serial is carried over.
        found->second = {window_of(surface), {}};
        found->second.frame.tool_serial = serial;
    } else {
        // Only marked here: the window must stay known until the frame event, which may still have
        // to send it the up.
        found->second.frame.left_range = true;
    }
}

void wayland_platform::on_tool_tip(zwp_tablet_tool_v2* tool, std::uint32_t serial, bool down) {
    const auto found = tools_.find(tool);
    // A repeated down or up is dropped; otherwise it would flip tip_changed without the tip having
    // moved.
    if (found == tools_.end() || found->second.frame.tip_down == down) return;
    // Only a down brings a serial. The listener passes 0 for an up, and storing that would make
    // offer_clipboard_text refuse as if there had been no input.
    if (down) input_serial_ = serial;
    tablet_tool_frame& frame = found->second.frame;
    frame.tip_down = down;
    // Down and up within one frame leave the tip as it was.
    frame.tip_changed = !frame.tip_changed;
}

void wayland_platform::on_tool_motion(zwp_tablet_tool_v2* tool, double x, double y) {
    const auto found = tools_.find(tool);
    if (found == tools_.end()) return;
    const wayland_window_state* state = state_of(found->second.window);
    // Without a known window the unit scale stands in; on_tool_frame sends nothing for such a tool
    // anyway.
    const std::uint32_t scale = state != nullptr ? state->scale : kWaylandScaleUnit;
    found->second.frame.x = wayland_physical_position(x, scale);
    found->second.frame.y = wayland_physical_position(y, scale);
}

void wayland_platform::on_tool_pressure(zwp_tablet_tool_v2* tool, std::uint32_t pressure) {
    const auto found = tools_.find(tool);
    // Kept in the tablet's own range; pen_sample scales it, so 32768 of 65535 becomes 500 of 1000.
    if (found != tools_.end()) found->second.frame.pressure = pressure;
}

void wayland_platform::on_tool_button(zwp_tablet_tool_v2* tool, std::uint32_t serial, std::uint32_t button,
                                      bool pressed) {
    const auto found = tools_.find(tool);
    if (found == tools_.end()) return;
    if (pressed) input_serial_ = serial;
    std::uint32_t& held = found->second.frame.barrel_buttons;
    // A code that is no barrel button maps to 0, and then both branches leave the held set as it
    // was. With right and middle held, releasing the first stylus button leaves middle.
    held = pressed ? held | pen_button_of_code(button) : held & ~pen_button_of_code(button);
}

void wayland_platform::on_tool_frame(zwp_tablet_tool_v2* tool) {
    const auto found = tools_.find(tool);
    if (found == tools_.end()) return;
    wayland_tablet_tool& state = found->second;
    // A window that has gone gets no sample, but the clean-up below still runs so the tool's state
    // stays right.
    if (state_of(state.window) != nullptr) {
        if (const std::optional<pointer_input> sample = pen_sample(state.frame)) OnPointer(state.window, *sample);
    }
    // The change belongs to this frame alone. Left set, the next motion with the tip down would be
    // reported as a second down.
    state.frame.tip_changed = false;
    if (state.frame.left_range) {
        const std::uint32_t serial = state.frame.tool_serial;
        // Out of range the tool forgets its window and its whole frame, left_range included, and
        // keeps only its serial for the next approach.
        state = {};
        state.frame.tool_serial = serial;
    }
}

}  // namespace nevrane
