#pragma once
// The window procedure of both canvas window classes: it decodes the system's messages into the
// shared canvas's neutral calls and gives each message the answer the system expects.
#include "canvas/platform/win32/win32_platform.h"

namespace nevrane {

// Bytes each canvas window keeps for the procedure (the classes' extra window memory): the high
// surrogate of a character waiting for its pair.
inline constexpr int kCanvasWindowExtraBytes = static_cast<int>(sizeof(LONG_PTR));

// Never lets an exception out: a failure is recorded for the program's next canvas call and the
// message is answered 0. The classes give each window kCanvasWindowExtraBytes of extra memory.
LRESULT CALLBACK CanvasWindowProcedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam) noexcept;

}  // namespace nevrane
