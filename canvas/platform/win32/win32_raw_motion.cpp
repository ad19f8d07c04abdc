// Raw input reports: the unaccelerated relative motion of the mouse.
#include "canvas/platform/win32/win32_message_decoders.h"

#include <cstddef>

namespace nevrane {

// A single fixed buffer is enough for mouse reports; a larger report from another device makes the
// call fail and is ignored.
void DeliverRawInput(HWND window, LPARAM input) {
    RAWINPUT report{};
    UINT size = sizeof report;
    const UINT copied =
        GetRawInputData(reinterpret_cast<HRAWINPUT>(input), RID_INPUT, &report, &size, sizeof(RAWINPUTHEADER));
    if (copied == static_cast<UINT>(-1) || copied < offsetof(RAWINPUT, data) + sizeof(RAWMOUSE)) return;
    // Absolute devices send positions, not distances, and passing those on would look like huge
    // jumps.
    if (report.header.dwType != RIM_TYPEMOUSE || (report.data.mouse.usFlags & MOUSE_MOVE_ABSOLUTE) != 0) return;
    OnRawMotion(AsNativeWindow(window), report.data.mouse.lLastX, report.data.mouse.lLastY);
}

}  // namespace nevrane
