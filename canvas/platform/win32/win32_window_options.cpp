// What windows opened with options ask of the Win32 backend: the title, fullscreen and the swap
// interval.
#include "canvas/platform/win32/win32_platform.h"

#include "nevrane/runtime/unicode_text.h"

#include <string>

namespace nevrane {

void win32_platform::set_window_title(native_window window, const std::string& title) {
    const auto wide = utf8_to_utf16(title);
    if (!wide) return;
    const std::wstring text(wide->begin(), wide->end());
    SetWindowTextW(AsHwnd(window), text.c_str());
}

bool win32_platform::set_fullscreen(native_window window, bool fullscreen) {
    HWND handle = AsHwnd(window);
    const auto found = fullscreen_.find(handle);
    if (fullscreen == (found != fullscreen_.end())) return true;
    if (!fullscreen) {
        // Back to the style and place it had; the frame is redrawn with the new style.
        const windowed_placement placement = found->second;
        fullscreen_.erase(found);
        SetWindowLongPtrW(handle, GWL_STYLE, placement.style);
        const RECT& rect = placement.rect;
        return SetWindowPos(handle, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                            SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER) != FALSE;
    }
    windowed_placement placement;
    placement.style = GetWindowLongPtrW(handle, GWL_STYLE);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetWindowRect(handle, &placement.rect) ||
        !GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return false;
    }
    fullscreen_.emplace(handle, placement);
    // A popup keeps its visibility bit; everything that draws a frame goes.
    SetWindowLongPtrW(handle, GWL_STYLE, (placement.style & WS_VISIBLE) | WS_POPUP);
    const RECT& area = monitor.rcMonitor;
    return SetWindowPos(handle, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                        SWP_FRAMECHANGED | SWP_NOOWNERZORDER) != FALSE;
}

bool win32_platform::set_swap_interval(native_surface, int interval) {
    // The entry point belongs to the current context, which is the window's while it is made.
    using swap_interval_fn = BOOL(WINAPI*)(int);
    const auto entry = LoadGlEntryPoint<swap_interval_fn>("wglSwapIntervalEXT");
    return entry != nullptr && entry(interval) != FALSE;
}

}  // namespace nevrane
