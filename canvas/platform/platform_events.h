#pragma once
// What a backend tells the shared canvas: one function per kind of event, each taking a typed,
// neutral record. A backend decodes its own native events (window messages, X events, protocol
// events) and calls these while the program pumps; the shared code keeps the window record, the
// polled reads and the event queue, runs the pointer lock, the clipboard offer and the custom
// chrome, and never learns which system delivered the event.
//
// Calls naming a window the canvas does not know are ignored (a window being destroyed may still
// deliver events). The functions do not throw.
#include "canvas/input/key_codes.h"
#include "canvas/platform/accessible_object.h"
#include "canvas/platform/native_handles.h"
#include "nevrane/canvas/events.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nevrane {

// --- The window ---

enum class window_size_state { restored, minimized, maximized };

// The window's outer position on the screen changed.
void OnWindowMoved(native_window window, std::int32_t x, std::int32_t y) noexcept;
// The client area has a new size (a minimised window reports 0 x 0).
void OnWindowResized(native_window window, std::int32_t width, std::int32_t height, window_size_state state) noexcept;
void OnWindowShown(native_window window, bool visible) noexcept;
void OnWindowFocus(native_window window, bool focused) noexcept;
// The user or the window manager asked to close the window: the canvas hides it and records the
// request; the program destroys it.
void OnWindowCloseRequested(native_window window) noexcept;
// The native window is gone (destroyed by the program or by someone else).
void OnWindowDestroyed(native_window window) noexcept;
// The window's resolution changed (dots per inch; 96 is a scale of 1).
void OnWindowScaleChanged(native_window window, std::uint32_t dpi) noexcept;

// The client size limits the program set for the window (0 = none); nothing for a window that is
// not the canvas's or has no limits. A window that is not resizable has both limits at its size.
struct client_size_limits {
    std::int32_t min_width = 0;
    std::int32_t min_height = 0;
    std::int32_t max_width = 0;
    std::int32_t max_height = 0;
};
std::optional<client_size_limits> ClientSizeLimits(native_window window) noexcept;

// --- Keys and text ---

struct key_input {
    key_code key = key_code::none;  // none for a key the canvas has no code for
    std::uint32_t scancode = 0;     // the physical key, as the system numbers it
    bool down = false;
    bool repeat = false;          // a down event of a key that was already down
    std::uint32_t modifiers = 0;  // modifier_* bits held with the event (the key itself excluded)
};
void OnKey(native_window window, const key_input& key) noexcept;

// One typed character (a Unicode scalar value; controls are not text and are ignored).
void OnText(native_window window, char32_t code_point) noexcept;

// Input-method composition: started, changed (the whole pre-edit text and its caret, in bytes),
// committed (the result is typed and the composition ends), ended without a result.
void OnCompositionStarted(native_window window) noexcept;
void OnCompositionChanged(native_window window, std::string_view utf8, std::int32_t caret) noexcept;
void OnCompositionCommitted(native_window window, std::string_view utf8) noexcept;
void OnCompositionEnded(native_window window) noexcept;

// --- Pointer ---

// The pointer record's button field: for the mouse the held buttons and modifier keys, for
// touch and pen contacts the contact's state bits.
inline constexpr std::uint32_t record_mouse_left = 0x01;
inline constexpr std::uint32_t record_mouse_right = 0x02;
inline constexpr std::uint32_t record_mouse_shift = 0x04;
inline constexpr std::uint32_t record_mouse_control = 0x08;
inline constexpr std::uint32_t record_mouse_middle = 0x10;
inline constexpr std::uint32_t record_contact_in_range = 0x02;
inline constexpr std::uint32_t record_contact_in_contact = 0x04;
inline constexpr std::uint32_t record_contact_first_button = 0x10;

enum class pointer_input_action { move, down, up, cancel, capture_lost };

struct pointer_input {
    pointer_input_action action = pointer_input_action::move;
    pointer_source source = pointer_source::mouse;
    std::int64_t id = 1;
    std::int32_t client_x = 0;
    std::int32_t client_y = 0;
    // The position as the system reported it (the client position for the mouse, the screen
    // position for touch and pen contacts).
    std::int32_t raw_x = 0;
    std::int32_t raw_y = 0;
    std::uint32_t buttons = 0;         // pointer_button_* held after the event
    std::uint32_t changed = 0;         // down and up: the pointer_button_* that changed
    std::uint32_t record_buttons = 0;  // record_* bits, as the pointer record keeps them
    std::int32_t pressure = -1;        // 0..1000; -1: not reported (1000 on down, else 0)
    // A contact of a touch report: counted by TouchCount, in contact exactly while going down.
    // Other samples are in contact on down and while the window holds the pointer's capture.
    bool touch_report = false;
    // A mouse event the system made up from a touch or pen contact: the contact itself arrives
    // as its own sample, so this one is neither recorded nor queued; the chrome still acts on it.
    bool made_up = false;
};
// Records the sample. For the left button of the mouse the custom chrome may take the event (a
// caption button pressed or released, a resize drag begun, followed or ended): true then, and
// the backend hands the event to nothing else.
bool OnPointer(native_window window, const pointer_input& pointer) noexcept;

// The wheel, in 1/120 of a notch; (screen_x, screen_y) is where the pointer was.
struct wheel_input {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t screen_x = 0;
    std::int32_t screen_y = 0;
    std::uint32_t record_buttons = 0;
};
void OnWheel(native_window window, const wheel_input& wheel) noexcept;

// Unaccelerated relative motion of the mouse (summed while the pointer lock confines it).
void OnRawMotion(native_window window, std::int32_t dx, std::int32_t dy) noexcept;

// --- Drops ---

// Files dropped on the window: one entry per file in the drop, UTF-8; an entry the backend could
// not read is empty. Answers whether the drop was taken (the backend tells the source).
bool OnFilesDropped(native_window window, const std::vector<std::string>& paths) noexcept;

// --- Host lifecycle ---

// A notification for the window (none when it reached no window of the program). `detail` is
// only kept by the lifecycle record of power_changed and session_changed: the system's own value.
void OnLifecycle(native_window window, lifecycle_kind kind, std::uint64_t detail = 0) noexcept;

// --- The clipboard offer ---

// Another program asked for the offered text: hand it to the clipboard now.
void OnClipboardRenderRequest(native_window owner) noexcept;
// The owner is going away: hand over the text if the window still owns the clipboard.
void OnClipboardRenderAll(native_window owner) noexcept;
// Another owner took the clipboard.
void OnClipboardLost(native_window owner) noexcept;

// --- Questions the backend asks while it answers its system ---

// The custom chrome's zone (chrome/hit_zone.h) of a client point; none when the window has no
// custom chrome.
std::optional<std::uint32_t> CustomChromeZone(native_window window, std::int32_t client_x,
                                              std::int32_t client_y) noexcept;
// The cursor over the window's client area should be set now (the pointer moved or the system
// asks): the pointer lock hides it, the chrome shows its resize cursors. False leaves the
// cursor to the system's default.
bool OnCursorRequest(native_window window) noexcept;
// The same, for a backend that knows where the pointer is (the client point of the motion that
// asks): it spares the shared code a round trip to the system on every motion.
bool OnCursorRequest(native_window window, std::int32_t client_x, std::int32_t client_y) noexcept;
// A client asks for the window's accessibility root: its object, or none when the window
// publishes no root (or no client can be reached).
native_accessible AccessibilityRootRequested(native_window window) noexcept;

}  // namespace nevrane
