#include "canvas/input/key_events.h"

#include "canvas/window/canvas_runtime.h"

namespace nevrane {

namespace {

std::uint64_t ModifierBit(message_wparam key) {
    switch (key) {
        case 16:
            return modifier_shift;
        case 17:
            return modifier_control;
        case 18:
            return modifier_alt;
        default:
            return 0;
    }
}

// A repeat count above 1, or the key was already down.
constexpr std::uint64_t kRepeatBits = 0x4000FFFEu;

}  // namespace

void RecordKeyEvent(canvas_window& window, message_wparam key, message_lparam lparam, bool is_down) {
    window.event_payload_first = key;
    window.event_payload_second = key;
    const std::uint64_t bit = ModifierBit(key);
    if (is_down) {
        window.modifiers |= bit;
    } else {
        window.modifiers &= ~bit;
    }
    window.event_modifiers = window.modifiers;
    window.event_fixed_fields = {1, 1, 0};
    // Every release has the previous-state bit set, so only a press can be a repeat: a release
    // is always stamped as one.
    const bool repeat = is_down && (static_cast<std::uint64_t>(lparam) & kRepeatBits) != 0;
    window.event_repeat = repeat ? 1 : 0;
    if (!is_down) {
        StampWindow(window, event_key_up);
        return;
    }
    if (!repeat && key <= 255 && window.key_presses[key] < 255) ++window.key_presses[key];
    StampWindow(window, event_key_down);
}

}  // namespace nevrane
