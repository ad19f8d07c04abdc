/*
 * Turns the callbacks into lines of text appended to one process-wide record, so a test can check
 * what arrived and in which order. The On... functions and the questions build their line through
 * Record, and NameOf supplies words for enum values. Key, pointer, wheel and drop callbacks also
 * store the full input in the record, ahead of the line. Some questions are answered from fields
 * of that same record, so a test has to set them before the event arrives. Failures go to a list
 * of their own and leave no line.
 */
#include "canvas/platform/win32/tests/recorded_events.h"

#include "canvas/window/callback_failure.h"

#include <sstream>

namespace nevrane {

namespace {

// Writes the parts in order with one space between them, so Record("moved", 3, -4) appends "moved
// 3 -4". The stream keeps its default format, which prints a bool as 1 or 0: a window being shown
// gives "shown 1".
template <typename... Parts>
void Record(const Parts&... parts) {
    std::ostringstream line;
    // Empty for the first part and a space from then on, so a line neither starts nor ends with a
    // separator.
    const char* separator = "";
    ((line << separator << parts, separator = " "), ...);
    Recorded().calls.push_back(line.str());
}

// The restored case leaves the switch for the final return, so a value outside the enum reads
// "restored" too.
const char* NameOf(window_size_state state) {
    switch (state) {
        case window_size_state::minimized:
            return "minimized";
        case window_size_state::maximized:
            return "maximized";
        case window_size_state::restored:
            break;
    }
    return "restored";
}

// Works as the overload above: move, and a value outside the enum, end at the final return.
const char* NameOf(pointer_input_action action) {
    switch (action) {
        case pointer_input_action::down:
            return "down";
        case pointer_input_action::up:
            return "up";
        case pointer_input_action::cancel:
            return "cancel";
        case pointer_input_action::capture_lost:
            return "capture_lost";
        case pointer_input_action::move:
            break;
    }
    return "move";
}

// The switch has no default, and "?" appears just for a value that none of the cases names.
const char* NameOf(lifecycle_kind kind) {
    switch (kind) {
        case lifecycle_kind::activated:
            return "activated";
        case lifecycle_kind::deactivated:
            return "deactivated";
        case lifecycle_kind::suspend:
            return "suspend";
        case lifecycle_kind::resume:
            return "resume";
        case lifecycle_kind::power_changed:
            return "power_changed";
        case lifecycle_kind::lock:
            return "lock";
        case lifecycle_kind::unlock:
            return "unlock";
        case lifecycle_kind::log_on:
            return "log_on";
        case lifecycle_kind::log_off:
            return "log_off";
        case lifecycle_kind::session_changed:
            return "session_changed";
        case lifecycle_kind::session_ending_query:
            return "session_ending_query";
        case lifecycle_kind::session_ending:
            return "session_ending";
        case lifecycle_kind::session_end_cancelled:
            return "session_end_cancelled";
    }
    return "?";
}

}  // namespace

// Searching backwards from position 0 can match nowhere but at the start of the line. "pointer"
// therefore does not find "made-up pointer" lines, and an empty prefix returns all calls.
std::vector<std::string> recorded_events::starting_with(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
}

// The record is built on the first call and lives until the process ends. Callers get the object
// itself, so what a test sets here is what the callbacks read.
recorded_events& Recorded() {
    static recorded_events recorded;
    return recorded;
}

// The callbacks are noexcept, so an exception thrown while a line is built would end the process.
void OnWindowMoved(native_window, std::int32_t x, std::int32_t y) noexcept { Record("moved", x, y); }
void OnWindowResized(native_window, std::int32_t width, std::int32_t height, window_size_state state) noexcept {
    Record("resized", width, height, NameOf(state));
}
void OnWindowShown(native_window, bool visible) noexcept { Record("shown", visible); }
void OnWindowFocus(native_window, bool focused) noexcept { Record("focus", focused); }
void OnWindowCloseRequested(native_window) noexcept { Record("close"); }
void OnWindowDestroyed(native_window) noexcept { Record("destroyed"); }
void OnWindowScaleChanged(native_window, std::uint32_t dpi) noexcept { Record("scale", dpi); }

void OnKey(native_window, const key_input& key) noexcept {
    Recorded().keys.push_back(key);
    Record("key", static_cast<int>(key.key), key.scancode, key.down ? "down" : "up");
}
// The cast puts the code point into the line as a decimal number: U+20AC gives "text 8364".
void OnText(native_window, char32_t code_point) noexcept { Record("text", static_cast<std::uint32_t>(code_point)); }
void OnCompositionStarted(native_window) noexcept { Record("composition started"); }
// Empty text still gets its separators, so an empty composition with the caret at 0 gives two
// spaces before the 0.
void OnCompositionChanged(native_window, std::string_view utf8, std::int32_t caret) noexcept {
    Record("composition changed", std::string(utf8), caret);
}
void OnCompositionCommitted(native_window, std::string_view utf8) noexcept {
    Record("composition committed", std::string(utf8));
}
void OnCompositionEnded(native_window) noexcept { Record("composition ended"); }

bool OnPointer(native_window, const pointer_input& pointer) noexcept {
    Recorded().pointers.push_back(pointer);
    Record(pointer.made_up ? "made-up pointer" : "pointer", NameOf(pointer.action), pointer.client_x, pointer.client_y);
    return Recorded().chrome_takes_pointer;
}
void OnWheel(native_window, const wheel_input& wheel) noexcept {
    Recorded().wheels.push_back(wheel);
    Record("wheel", wheel.dx, wheel.dy);
}
void OnRawMotion(native_window, std::int32_t dx, std::int32_t dy) noexcept { Record("raw", dx, dy); }

// The line holds just the number of paths; the paths themselves are in drops. The drop is accepted
// whatever it contains.
bool OnFilesDropped(native_window, const std::vector<std::string>& paths) noexcept {
    Recorded().drops.push_back(paths);
    Record("drop", paths.size());
    return true;
}

void OnLifecycle(native_window, lifecycle_kind kind, std::uint64_t detail) noexcept {
    Record("lifecycle", NameOf(kind), detail);
}

void OnClipboardRenderRequest(native_window) noexcept { Record("clipboard render"); }
void OnClipboardRenderAll(native_window) noexcept { Record("clipboard render all"); }
void OnClipboardLost(native_window) noexcept { Record("clipboard lost"); }

std::optional<std::uint32_t> CustomChromeZone(native_window, std::int32_t client_x, std::int32_t client_y) noexcept {
    Record("zone?", client_x, client_y);
    return Recorded().chrome_zone;
}
std::optional<client_size_limits> ClientSizeLimits(native_window) noexcept {
    Record("limits?");
    return std::nullopt;
}
bool OnCursorRequest(native_window) noexcept {
    Record("cursor?");
    return Recorded().cursor_set;
}
native_accessible AccessibilityRootRequested(native_window) noexcept {
    Record("root?");
    return Recorded().root;
}

// current_exception gives null outside a handler, so this has to be called while the exception is
// being handled.
void RecordCallbackFailure() noexcept { Recorded().failures.push_back(std::current_exception()); }

}  // namespace nevrane
