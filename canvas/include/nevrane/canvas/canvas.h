#pragma once
// The canvas's public operations: what a program calls to open its window, draw frames and poll
// input. Coordinates are client-area pixels, origin top-left; colours are sRGB channels 0..255.
//
// Every operation works on the window the program opened last. Call them all on the thread that
// opened the window: its events are delivered to that thread only, and the canvas takes no locks
// and checks no thread, so a call from another thread races with the window's own state (and on
// Windows pumps an empty queue). One that needs an open window and finds none throws
// nevrane::kelm_runtime_exception (<nevrane/runtime/runtime_error.h>) with
// "window/canvas runtime window is not open for <name>".
#include "nevrane/canvas/accessibility.h"
#include "nevrane/canvas/events.h"

#include <cstdint>
#include <string>

namespace nevrane {

// Window lifecycle.

// Opens a window titled `title` (UTF-8) with a 1000 x 700 client area and an OpenGL context on an
// sRGB framebuffer, and makes it current. While the current window is still open it is reused
// instead (its title unchanged). `parent_id` names an owning window, 0 for none. Throws
// kelm_runtime_exception ("failed to create window/canvas window", ...) when no window or
// context can be made, for instance without a display.
// A process makes at most 16 windows in its life (ids 1..16; closing one gives no id back). Once
// 16 were made, OpenWindow makes none and returns without an error; the next operation that
// needs a window raises the not-open error.
void OpenWindow(const std::string& title, std::int32_t parent_id);
// Closes every window of the process and releases what they hold; call it before returning.
void CloseAllWindows();
// Hands the window system's waiting messages to the windows: counts key presses, records size,
// focus and close requests. Every other operation does this too.
void PumpMessages();

// Frames.

// Starts a frame: clears the client area to the colour and sets up pixel coordinates.
void BeginFrame(int r, int g, int b);
// Ends the frame and presents it.
void EndFrame();
// Waits `milliseconds` in slices of at most 5 ms, pumping messages in between.
void SleepCancellable(int milliseconds);

// Shapes, drawn between BeginFrame and EndFrame; blending happens in linear light.

// A filled quadrilateral `thickness` pixels wide along the segment, with alpha 0..255.
void DrawLineRgba(int x1, int y1, int x2, int y2, int thickness, int r, int g, int b, int a);
// An opaque filled rectangle.
void DrawRectRgba(int x, int y, int width, int height, int r, int g, int b);
// An opaque filled rectangle 44 pixels high with corners of radius up to 10.
void DrawRoundedRectRgba(int x, int y, int width, int r, int g, int b);

// Text: size up to 249 draws 15 px, exactly 330 draws 28 px, anything else 20 px.
// One line of UTF-8 text with its top edge at y (baseline at y + 12, 16 or 23). Printable ASCII is
// drawn; every other UTF-8 sequence, tab and line break shows as "?". No wrapping or clipping.
void DrawTextStyled(const std::string& text, int x, int y, int size, int r, int g, int b);

// Input, polled. While none of the program's windows is in the foreground every query answers
// no input (-1, 0 or false) and consumes nothing.
//
// The pointer reads (MouseX, MouseY, MouseDown, PointerState) ask the window system for the
// pointer as it is at the moment of the call. They follow the pointer outside the window: the
// position is then negative or beyond the client size, and a button held counts wherever it was
// pressed. During a drag (a button pressed in the window and held while the pointer leaves it)
// they keep answering the live position and the held button, unclamped.
//
// Key names, any case: letters "a".."z", digits "0".."9", "f1".."f24", "space", "enter" (or
// "return"), "tab", "escape" (or "esc"), "backspace", "delete" (or "del"), "insert", "home", "end",
// "pageup", "pagedown", the arrows "left", "right", "up", "down", the modifiers "shift",
// "control" (or "ctrl"), "alt", "super", the locks "capslock", "numlock", "scrolllock", "menu",
// "printscreen", "pause", the keypad "kp0".."kp9", "kpadd", "kpsubtract", "kpmultiply",
// "kpdivide", "kpdecimal", and the punctuation keys named after the US layout: "minus",
// "equals", "leftbracket", "rightbracket", "backslash", "semicolon", "apostrophe", "grave",
// "comma", "period", "slash". The left and right keys of a modifier are one key. Any other name
// is never pressed or held. Key reads answer only while the window has the keyboard focus.

// True when one of the program's windows is the foreground window.
bool AnyWindowForeground();
// The pointer's position in client coordinates, or -1. Two calls are two reads: the pointer may
// move between them (PointerState reads both at once).
std::int32_t MouseX();
std::int32_t MouseY();
// True while the named button ("left", "right", "middle"; any case) is held.
bool MouseDown(const std::string& name);
// True when the named key was pressed since the last true answer for it: each key-down that is
// not an automatic repeat is counted (up to 255) and each true answer takes one. Counts are
// emptied when the window loses the focus.
bool KeyPressed(const std::string& name);
// True while the named key is held down now.
bool KeyDown(const std::string& name);
// The modifier keys held now: the sum of modifier_shift (1), modifier_control (2) and
// modifier_alt (4).
std::uint32_t ModifiersHeld();

// The pointer's client position and the buttons held, read together in one request.
struct pointer_state {
    bool known = false;   // false while no window of the program is in front, or the system cannot tell
    std::int32_t x = -1;  // client coordinates (outside the window too, see above); -1 when not known
    std::int32_t y = -1;
    std::uint32_t buttons = 0;  // the pointer_button_* bits held
};
// Raises the not-open error without a window, like MouseX.
pointer_state PointerState();

// Pointer lock. While the lock is requested and the window is in front, the cursor stays inside
// the client area, is hidden, and the mouse's raw relative motion is summed. Losing the focus,
// minimising or closing the window suspends the confinement (the sums restart at 0); regaining
// the focus engages it again while the lock is requested.
struct raw_motion_sums {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};
// Requests the lock for the target window (a lock held by another window of the program ends);
// answers whether the cursor is confined now. Raises the not-open error without a window.
bool RequestPointerLock();
// Ends the lock, shows the cursor and lets it leave the window.
void ReleasePointerLock();
// The raw motion summed since the last call (or since the confinement began), and restarts the
// sums at 0. Each sum stops at the limits of the signed 32-bit range instead of wrapping.
raw_motion_sums TakeRawMotion();

// Clipboard text with delayed rendering. The window becomes the clipboard's owner at once, but
// the text is converted only when another program asks for it.
// last_event: 0 nothing yet, 2 rendered (handed to the system on request), 3 released by the
// system (another owner took the clipboard, or a newer offer replaced this one), 4 released
// because the owner window was destroyed (the text was rendered first, so it stays readable
// where the system keeps it).
struct clipboard_offer_state {
    bool active = false;
    std::uint64_t last_event = 0;
    std::uint64_t events = 0;  // all events so far
    std::uint64_t rendered = 0;
    std::uint64_t released = 0;
    std::uint64_t owner_destroyed = 0;
};
// Offers UTF-8 text from the target window; false when the clipboard refused. Raises the
// not-open error without a window.
bool OfferClipboardText(const std::string& utf8);
clipboard_offer_state ReadClipboardOffer();

// Host lifecycle notifications, last one wins; count says how many arrived.
// kind 1 application activation: parameter 1 activated, 0 deactivated; flag = parameter != 0.
// kind 2 power: parameter 4 suspend (flag 0), 7 or 18 resume (flag 1); other values flag 1
//        only when the window has the focus.
// kind 3 session change: parameter 7 lock and 6 log-off (flag 0), 8 unlock and 5 log-on
//        (flag 1); other values flag 1 only when the window has the focus.
// kind 4 query end of session: parameter 0 for a shutdown or restart, 0x80000000 for a log-off;
//        flag 0.
// kind 5 end of session: parameter 1 when the session ends, 0 when its end was cancelled;
//        flag = parameter == 0.
// window_id names the window that received it (0 when none of the program's windows did).
struct lifecycle_state {
    std::uint64_t count = 0;
    int kind = 0;
    std::uint64_t parameter = 0;
    std::int32_t window_id = 0;
    bool flag = false;
};
lifecycle_state ReadLifecycleRecord();

// Pointer, typed text, composition and drops, as recorded for the window the program opened
// last. Each read pumps the messages first; with no window the reads answer empty values.

// Text typed since the previous read, each character exactly once.
struct typed_text_read {
    std::string text;  // UTF-8, printable characters only
    // Characters typed but not kept: between two reads the window keeps at most 512 bytes of
    // text, and whatever would not fit is counted here instead.
    std::uint64_t dropped_characters = 0;
};
// Takes the text typed since the last call.
typed_text_read ReadTypedText();

// The input method's composition in progress.
struct composition_read {
    bool composing = false;
    std::string text;            // UTF-8; empty while nothing is being composed
    std::uint64_t revision = 0;  // grows with every change of the composition
};
composition_read Composition();

// Event kinds of pointer events.
inline constexpr std::uint64_t pointer_kind_move = 200;
inline constexpr std::uint64_t pointer_kind_down = 201;
inline constexpr std::uint64_t pointer_kind_up = 202;
inline constexpr std::uint64_t pointer_kind_wheel = 203;
inline constexpr std::uint64_t pointer_kind_capture_lost = 204;
inline constexpr std::uint64_t pointer_kind_cancelled = 205;

// The last mouse (type 1), touch (2) or pen (3) event.
struct pointer_event {
    std::uint64_t sequence = 0;  // the runtime's event sequence number; 0 before any event
    std::uint64_t kind = 0;      // pointer_kind_*
    std::int64_t id = 0;
    std::int64_t type = 0;
    std::int64_t buttons = 0;
    std::int64_t pressure = 0;  // 0..1000
    std::int64_t wheel = 0;     // multiples of 120 per notch for the wheel
    std::int64_t client_x = 0;
    std::int64_t client_y = 0;
    std::int64_t raw_x = 0;  // as the system reported it (screen coordinates for touch and pen)
    std::int64_t raw_y = 0;
    bool in_contact = false;
    bool capture_lost = false;
    bool cancelled = false;
};
pointer_event LastPointerEvent();

// What the last pointer-down event recorded.
struct pointer_down_event {
    std::uint64_t sequence = 0;  // 0 before any down event
    std::int64_t id = 0;
    std::int64_t type = 0;
    std::int64_t pressure = 0;
    std::int64_t client_x = 0;
    std::int64_t client_y = 0;
    std::int64_t raw_x = 0;
    std::int64_t raw_y = 0;
    bool in_contact = false;
};
pointer_down_event PointerDownSnapshot();

// Touch contacts received since the window opened.
std::uint64_t TouchCount();

// The last drop of files on the window.
struct file_drop {
    std::uint64_t sequence = 0;  // the runtime's event sequence number; 0 before any drop
    std::uint64_t count = 0;     // files dropped
    std::string path;            // UTF-8, only when exactly one file was dropped
};
file_drop LastFileDrop();

// Where the text caret is, in client pixels: input-method windows open there (the candidate
// list below y + height). A negative x or y, or a height of 0, unsets it.
void SetCaretRect(std::int32_t x, std::int32_t y, std::int32_t height);

// True when the window the program opened last is still open with its native window.
bool CurrentWindowStillOpen();

}  // namespace nevrane
