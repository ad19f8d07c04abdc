#pragma once
// Every input event of the window, in the order it arrived. Beside the polled reads of canvas.h
// (which keep only the last or the summed state), the window keeps a queue of typed events that
// the program takes one at a time with NextEvent. A program may use either or both: both are fed
// from the same input.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nevrane {

// The queue keeps at least this many events; when it is full the oldest event is dropped and
// counted (DroppedEventCount).
inline constexpr std::size_t kEventQueueCapacity = 4096;

// Modifier bits of key events and ModifiersHeld().
inline constexpr std::uint32_t modifier_shift = 1;
inline constexpr std::uint32_t modifier_control = 2;
inline constexpr std::uint32_t modifier_alt = 4;

// Pointer button bits (buttons held, and the button that changed).
inline constexpr std::uint32_t pointer_button_left = 1;
inline constexpr std::uint32_t pointer_button_right = 2;
inline constexpr std::uint32_t pointer_button_middle = 4;

enum class pointer_action { move, down, up, cancel };
enum class pointer_source { mouse, touch, pen };

// Named kinds of host lifecycle notifications.
enum class lifecycle_kind {
    activated,              // one of the program's windows came to the front
    deactivated,            // none of them is in front any more
    suspend,                // the machine is going to sleep
    resume,                 // it woke up
    power_changed,          // another power notification
    lock,                   // the session was locked
    unlock,                 // and unlocked
    log_on,                 // a user logged on to the session
    log_off,                // the user is logging off
    session_changed,        // another session notification
    session_ending_query,   // the session is about to end (shutdown, restart or log-off)
    session_ending,         // the session ends now
    session_end_cancelled,  // the announced end was cancelled
};

enum class clipboard_offer_kind {
    rendered,         // the offered text was handed to the system on request
    released,         // another owner took the clipboard, or a newer offer replaced this one
    owner_destroyed,  // the owner window was destroyed (the text was rendered first)
};

namespace event {

// A key went down or up. `name` is the name KeyPressed accepts (lower case), or "code:<scancode>"
// for a key without a name.
struct key {
    bool down = false;
    std::string name;
    std::uint32_t scancode = 0;  // the physical key, as the system numbers it
    bool repeat = false;         // a down event of a key held down
    std::uint32_t modifiers = 0;  // modifier_* bits held at the time
};

// Text typed (one or more characters, UTF-8), including an input method's committed text.
struct text {
    std::string utf8;
};

// The input method's composition changed; `composing` false ends it (text empty then).
struct composition {
    bool composing = false;
    std::string utf8;
    std::int32_t caret = 0;  // in bytes into utf8
};

// The pointer moved, a button or contact went down or up, or the system cancelled the contact.
struct pointer {
    pointer_action action = pointer_action::move;
    pointer_source source = pointer_source::mouse;
    std::int64_t id = 0;  // 1 for the mouse; the contact or pen id otherwise
    std::int32_t x = 0;   // client coordinates
    std::int32_t y = 0;
    std::int32_t pressure = 0;  // 0..1000
    std::uint32_t buttons = 0;  // pointer_button_* held after the event
    std::uint32_t changed = 0;  // for down and up: the button that changed
};

// The wheel turned, in 1/120 of a notch: dy > 0 away from the user, dx > 0 to the right.
struct wheel {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

// Files were dropped on the window: every path, as UTF-8.
struct drop {
    std::vector<std::string> paths;
};

// The client area has a new size.
struct resize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct focus {
    bool focused = false;
};

// The user asked to close the window (it is hidden already; the program decides what follows).
struct close {};

struct lifecycle {
    lifecycle_kind kind = lifecycle_kind::activated;
};

struct clipboard {
    clipboard_offer_kind kind = clipboard_offer_kind::rendered;
};

}  // namespace event

using canvas_event = std::variant<event::key, event::text, event::composition, event::pointer, event::wheel,
                                  event::drop, event::resize, event::focus, event::close, event::lifecycle,
                                  event::clipboard>;

// The oldest event of the window the program opened last that it has not taken yet, after
// pumping the window system's messages; empty when there is none or no window is open.
std::optional<canvas_event> NextEvent();

// Events dropped because the queue was full, since the window opened.
std::uint64_t DroppedEventCount();

}  // namespace nevrane
