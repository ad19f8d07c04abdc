#pragma once
// Windows a program shapes itself: any client size, resizable or fixed, with the canvas's own
// chrome, the system's frame or none, the cursor it asks for, and the clipboard's text read back.
// OpenWindow (canvas.h) stays as it is: a 1000 x 700 window with the canvas's chrome inside the
// system's frame. Everything here works on the window the program opened last, like canvas.h.
#include <cstdint>
#include <string>

namespace nevrane {

// Who draws and handles the window's border and caption.
enum class window_chrome {
    // The system's frame: its caption moves the window, its border resizes it, its buttons
    // minimise, maximise and close. Every click in the client area reaches the program.
    system,
    // No frame: the whole client area belongs to the program, which moves and resizes nothing.
    none,
    // No system frame; the canvas's zones (ChromeZoneAt, chrome_layout) act inside the client
    // area, invisible, so the program draws whatever it wants under them. A press in any zone but
    // zone_client is the chrome's: neither the press nor its release reaches the program's event
    // queue (pointer moves still do). The caption band moves the window (a double-click in it
    // maximises or restores), the caption buttons act when the button comes up over them, and the
    // border resizes the window (only when it is resizable).
    canvas,
};

struct window_options {
    std::string title;  // UTF-8; an invalid one gives an empty title
    std::int32_t width = 800;  // the client area, clamped to 1..16384
    std::int32_t height = 600;
    bool resizable = true;
    // Limits of the client size while resizable; 0 means no limit.
    std::int32_t min_width = 0;
    std::int32_t min_height = 0;
    std::int32_t max_width = 0;
    std::int32_t max_height = 0;
    bool start_maximized = false;
    bool start_fullscreen = false;
    // Frames between buffer swaps: 1 waits for the display's vertical blank, 0 presents at once.
    std::int32_t swap_interval = 1;
    window_chrome chrome = window_chrome::system;
    std::int32_t parent_id = 0;  // an owning window, 0 for none
};

// Opens a window with the options and makes it current. Unlike OpenWindow it always makes a new
// window (up to the same limit of 16 per process, after which it makes none and returns). Throws
// kelm_runtime_exception like OpenWindow when no window or context can be made.
void OpenWindowWithOptions(const window_options& options);

// The client area's size is FrameSize() (drawing.h): it follows every resize, which also arrives
// as event::resize (events.h) with the same values.

// The scale the system asks content to be drawn at: 1.0 at 96 dpi, 1.5 at 144 (Xft.dpi on X11,
// the monitor's DPI on Windows, the output's scale on Wayland). Raises the not-open error
// without a window.
float ContentScale();

// Sets the window's title (UTF-8; an invalid one leaves the title unchanged and answers false).
bool SetWindowTitle(const std::string& title);

// Makes the window cover its monitor without any frame, or returns it to where it was.
void SetFullscreen(bool fullscreen);
// Whether the window is fullscreen as the canvas last asked for it.
bool IsFullscreen();

// Zones of the canvas's chrome (window_chrome::canvas, and OpenWindow's windows).
enum class chrome_zone : std::uint32_t {
    client = 1,
    caption = 2,
    minimize = 8,
    maximize = 9,
    left = 10,
    right = 11,
    top = 12,
    top_left = 13,
    top_right = 14,
    bottom = 15,
    bottom_left = 16,
    bottom_right = 17,
    close = 20,
};

// Where the zones lie in a client area of width w, so that the program can draw them: the border
// is `border` pixels wide on each side; the caption buttons are `button_width` wide each, side by
// side at the right end (close rightmost, then maximise, then minimise), from y = button_top to
// y = button_bottom inclusive; the caption band runs from x = border to w - caption_right_gap and
// from y = border to y = caption_bottom inclusive.
struct chrome_layout {
    std::int32_t border = 8;
    std::int32_t button_width = 46;
    std::int32_t button_top = 8;
    std::int32_t button_bottom = 37;
    std::int32_t caption_bottom = 53;
    std::int32_t caption_right_gap = 152;
};
chrome_layout ChromeLayout();

// The zone at client point (x, y) of the current window; client everywhere when the window has
// no canvas chrome. Raises the not-open error without a window.
chrome_zone ChromeZoneAt(std::int32_t x, std::int32_t y);

// Cursor shapes over the client area.
enum class cursor_kind {
    arrow,
    text,        // the I-beam
    hand,
    crosshair,
    resize_west_east,
    resize_north_south,
    resize_north_west_south_east,
    resize_north_east_south_west,
    not_allowed,
    hidden,
};
// Shows the cursor over the window's client area from now on. Over the canvas chrome's border
// its own resize cursors still win, and a pointer lock still hides the cursor. Raises the
// not-open error without a window.
void SetCursorShape(cursor_kind cursor);

// The clipboard's text as another program (or this one) offered it.
struct clipboard_text {
    bool available = false;
    std::string utf8;    // the text, when available
    std::string reason;  // why there is none: "no owner", "no text", "timed out", "refused", ...
};
// Reads the clipboard's text as UTF-8, waiting for its owner at most about one second; an owner
// that does not answer in time, or answers with no text or with invalid UTF-8, gives an empty
// answer with the reason. The program's own offer (OfferClipboardText) is read back as offered.
// Raises the not-open error without a window.
clipboard_text ReadClipboardText();

}  // namespace nevrane
