/*
 * Applies one key press or release to the window's record, then queues the matching event.
 * Modifiers, the held table and the press counter are updated before the event is queued. A key
 * without a known code skips the held table and the counter but still produces an event.
 */
#include "canvas/input/key_events.h"

#include "canvas/input/event_queue.h"
#include "canvas/input/key_names.h"
#include "canvas/window/event_target.h"

namespace nevrane {

namespace {

std::uint64_t ModifierBit(key_code key) {
    switch (key) {
        case key_code::shift:
            return modifier_shift;
        case key_code::control:
            return modifier_control;
        case key_code::alt:
            return modifier_alt;
        default:
            return 0;
    }
}

// A key with no name is reported by scancode, for example code:86.
std::string EventName(const key_input& key) {
    const std::string_view name = KeyName(key.key);
    if (!name.empty()) return std::string(name);
    return "code:" + std::to_string(key.scancode);
}

}  // namespace

void OnKey(native_window handle, const key_input& key) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        const auto index = static_cast<std::size_t>(key.key);
        const bool known = key.key != key_code::none && index < kKeyCodeCount;
        window.event_payload_first = index;
        window.event_payload_second = index;
        // The system's view of the modifiers wins: a modifier released while another window had
        // the focus must not stay held here.
        const std::uint64_t bit = ModifierBit(key.key);
        // The key's own bit is forced to match down, whether or not the reported modifiers already
        // include this change.
        window.modifiers = key.down ? (key.modifiers | bit) : (key.modifiers & ~bit);
        if (known) window.keys_held[index] = key.down;
        window.event_modifiers = window.modifiers;
        window.event_fixed_fields = {1, 1, 0};
        // Only a press can be a repeat.
        const bool repeat = key.down && key.repeat;
        window.event_repeat = repeat ? 1 : 0;
        if (!key.down) {
            StampWindow(window, event_key_up);
        } else {
            // Auto-repeat is not a new press, and the counter stops at 255 because one more would
            // wrap its byte to 0.
            if (!repeat && known && window.key_presses[index] < 255) ++window.key_presses[index];
            StampWindow(window, event_key_down);
        }
        // The event leaves out the key's own modifier: shift pressed alone carries no shift bit,
        // while a letter pressed under shift does.
        QueueEvent(window, event::key{key.down, EventName(key), key.scancode, repeat,
                                       static_cast<std::uint32_t>(key.modifiers & ~bit)});
    });
}

}  // namespace nevrane
