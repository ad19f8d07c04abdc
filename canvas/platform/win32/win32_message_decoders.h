#pragma once
// The pieces of the window procedure that decode one family of messages into the shared
// canvas's neutral calls (canvas/platform/platform_events.h). Each works on the message being
// dispatched; the procedure gives the message its answer.
#include "canvas/platform/platform_events.h"
#include "canvas/platform/win32/win32_platform.h"

#include <optional>

namespace nevrane {

// A message's answer to the system; none sends the message on to the default procedure.
using message_answer = std::optional<LRESULT>;

// --- Keys and text ---
// A key down or up message (the system key messages included).
void DeliverKey(HWND window, WPARAM virtual_key, LPARAM lparam, bool down);
// One UTF-16 unit of a character message: surrogate pairs are joined per window, lone halves
// dropped.
void DeliverUtf16Unit(HWND window, WPARAM unit);
// The Unicode character message: a whole code point, or the probe asking whether the window
// takes them.
LRESULT DeliverUnicodeCharacter(HWND window, WPARAM code_point);
// Drops the high surrogate waiting for its pair.
void ForgetPendingSurrogate(HWND window);

// --- Pointer ---
// Mouse moves and button presses in client coordinates; answers 0 when the custom chrome took
// the event.
message_answer DeliverMouseMessage(HWND window, UINT id, WPARAM wparam, LPARAM lparam);
// The vertical or horizontal wheel.
void DeliverWheel(HWND window, UINT id, WPARAM wparam, LPARAM lparam);
// The mouse capture was lost, or the system cancelled the mouse mode.
void DeliverPointerEnd(HWND window, pointer_input_action action);
// The touch message: every contact in order; the touch data is always released.
void DeliverTouch(HWND window, WPARAM wparam, LPARAM touch);
// Pointer update, down and up messages of mouse, touch and pen devices.
void DeliverPointerMessage(HWND window, UINT id, WPARAM wparam, LPARAM lparam);
// A raw input report: relative mouse motion.
void DeliverRawInput(HWND window, LPARAM input);

// --- Input method ---
// The composition message: a result string commits, a composition string changes the pre-edit
// text; other announcements are the default procedure's.
message_answer DeliverComposition(HWND window, LPARAM lparam);

// --- Drops ---
// Every path of the drop; the drop is always finished.
void DeliverDroppedFiles(HWND window, WPARAM drop);

// --- Host lifecycle ---
// Activation, power, session and end-of-session messages; answers their result.
LRESULT DeliverLifecycle(HWND window, UINT id, WPARAM wparam, LPARAM lparam);

}  // namespace nevrane
