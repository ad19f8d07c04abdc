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

// True when the window the program opened last is still open with its native window.
bool CurrentWindowStillOpen();

}  // namespace nevrane
