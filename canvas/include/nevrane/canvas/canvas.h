#pragma once
// The canvas's public operations: what a program calls to open its window, draw frames and poll
// input. Coordinates are client-area pixels, origin top-left; colours are sRGB channels 0..255.
//
// Every operation works on the window the program opened last and runs on the thread that
// opened it. One that needs an open window and finds none throws nevrane::kelm_runtime_exception
// (<nevrane/runtime/runtime_error.h>) with "window/canvas runtime window is not open for <name>".
#include <cstdint>
#include <string>

namespace nevrane {

// Window lifecycle.

// Opens a window titled `title` (UTF-8) with a 1000 x 700 client area and an OpenGL context on an
// sRGB framebuffer, and makes it current. While the current window is still open it is reused
// instead (its title unchanged). `parent_id` names an owning window, 0 for none. Throws
// kelm_runtime_exception ("failed to create window/canvas window", ...) when no window or
// context can be made, for instance without a display.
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
// no input (-1 or false) and consumes nothing.

// True when one of the program's windows is the foreground window.
bool AnyWindowForeground();
// The pointer's position in client coordinates, or -1.
std::int32_t MouseX();
std::int32_t MouseY();
// True while the named button ("left", "right", "middle"; any case) is held.
bool MouseDown(const std::string& name);
// True when the named key was pressed since the last true answer for it: each key-down that is
// not an automatic repeat is counted (up to 255) and each true answer takes one. Names: letters,
// digits, "space", "enter", "tab", "escape", arrows, "home", "end", "pageup", "pagedown",
// "shift", "f1".."f12"; any case. Counts are emptied when the window loses the focus.
bool KeyPressed(const std::string& name);

// True when the window the program opened last is still open with its native window.
bool CurrentWindowStillOpen();

}  // namespace nevrane
