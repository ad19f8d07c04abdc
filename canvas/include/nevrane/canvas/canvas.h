#pragma once
// The canvas's public operations: what a program calls to open its window, draw frames and poll
// input. Coordinates are client-area pixels, origin top-left; colours are sRGB channels 0..255.
#include <cstdint>
#include <string>

namespace nevrane {

// Window lifecycle.
void OpenWindow(const std::string& title, std::int32_t parent_id);
void CloseAllWindows();
void PumpMessages();

// Frames.
void BeginFrame(int r, int g, int b);
void EndFrame();
void SleepCancellable(int milliseconds);

// Shapes.
void DrawLineRgba(int x1, int y1, int x2, int y2, int thickness, int r, int g, int b, int a);
void DrawRectRgba(int x, int y, int width, int height, int r, int g, int b);
void DrawRoundedRectRgba(int x, int y, int width, int r, int g, int b);

// Text: size up to 249 draws 15 px, exactly 330 draws 28 px, anything else 20 px.
void DrawTextStyled(const std::string& text, int x, int y, int size, int r, int g, int b);

// Input.
bool AnyWindowForeground();
std::int32_t MouseX();
std::int32_t MouseY();
bool MouseDown(const std::string& name);
bool KeyPressed(const std::string& name);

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
    std::string text;  // UTF-8; empty while nothing is being composed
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
