// Touch on Wayland: each wl_touch contact is a contact of a touch report, at the position on the
// window it went down on in physical pixels (a contact stays with that window until it lifts).
#include "canvas/platform/wayland/wayland_platform.h"

namespace nevrane {

namespace {

// The data pointer is the platform that update_touch passed when it added the listener.
wayland_platform& Backend(void* data) { return *static_cast<wayland_platform*>(data); }

// Entries stand in the protocol's event order. The frame event is ignored because each contact's
// down, motion and up is sent on as it arrives.
const wl_touch_listener kTouchListener = {
    [](void* data, wl_touch*, std::uint32_t serial, std::uint32_t, wl_surface* surface, std::int32_t id, wl_fixed_t x,
       wl_fixed_t y) { Backend(data).on_touch_down(serial, surface, id, wl_fixed_to_double(x), wl_fixed_to_double(y)); },
    [](void* data, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t id) { Backend(data).on_touch_up(id); },
    [](void* data, wl_touch*, std::uint32_t, std::int32_t id, wl_fixed_t x, wl_fixed_t y) {
        Backend(data).on_touch_motion(id, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void*, wl_touch*) {},
    [](void* data, wl_touch*) { Backend(data).on_touch_cancel(); },
    [](void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_touch*, std::int32_t, wl_fixed_t) {},
};

// More contacts than any screen reports are not followed.
constexpr std::size_t kMaxContacts = 64;

}  // namespace

void wayland_platform::update_touch(bool available) {
    // Both branches check touch_ first, so repeating the same availability changes nothing.
    if (available && touch_ == nullptr && seat_ != nullptr) {
        touch_ = wl_seat_get_touch(seat_);
        wl_touch_add_listener(touch_, &kTouchListener, this);
    } else if (!available && touch_ != nullptr) {
        // No up can arrive once the touch object is destroyed, so contacts still down are
        // cancelled while their windows can be told.
        on_touch_cancel();
        wl_touch_destroy(touch_);
        touch_ = nullptr;
    }
}

void wayland_platform::on_touch_down(std::uint32_t serial, wl_surface* surface, std::int32_t id, double x, double y) {
    const native_window window = window_of(surface);
    // At the limit an id that is already followed is still accepted, since it replaces its entry
    // instead of adding one.
    if (window == native_window::none || (contacts_.size() >= kMaxContacts && contacts_.count(id) == 0)) return;
    // Kept for requests that must name a recent input, such as setting the clipboard selection.
    input_serial_ = serial;
    const std::uint32_t scale = state_of(window)->scale;
    x = wayland_physical_position(x, scale);
    y = wayland_physical_position(y, scale);
    // The last position is stored with the window because an up event carries only the id.
    contacts_[id] = {window, x, y};
    OnPointer(window, touch_contact(touch_phase::down, id, x, y));
}

void wayland_platform::on_touch_motion(std::int32_t id, double x, double y) {
    const auto found = contacts_.find(id);
    const wayland_window_state* state = found != contacts_.end() ? state_of(found->second.window) : nullptr;
    // Motion is dropped for an id whose down was not taken and for a contact whose window has
    // gone.
    if (state == nullptr) return;
    x = wayland_physical_position(x, state->scale);
    y = wayland_physical_position(y, state->scale);
    // Updated before the report so that a later up or cancel ends where the finger was last seen.
    found->second.x = x;
    found->second.y = y;
    OnPointer(found->second.window, touch_contact(touch_phase::motion, id, x, y));
}

void wayland_platform::on_touch_up(std::int32_t id) {
    const auto found = contacts_.find(id);
    if (found == contacts_.end()) return;
    // Copied because the erase invalidates the iterator. The entry goes even when the window no
    // longer exists, which frees its place under the limit.
    const wayland_contact contact = found->second;
    contacts_.erase(found);
    if (state_of(contact.window) != nullptr) {
        OnPointer(contact.window, touch_contact(touch_phase::up, id, contact.x, contact.y));
    }
}

void wayland_platform::on_touch_cancel() {
    // The compositor took the contacts for a gesture of its own: each one is cancelled.
    for (const auto& entry : contacts_) {
        if (state_of(entry.second.window) == nullptr) continue;
        // Built as an up so that it holds no buttons, then its action is turned into a cancel so
        // the window does not take it for a finished tap.
        pointer_input input = touch_contact(touch_phase::up, entry.first, entry.second.x, entry.second.y);
        input.action = pointer_input_action::cancel;
        OnPointer(entry.second.window, input);
    }
    contacts_.clear();
}

}  // namespace nevrane
