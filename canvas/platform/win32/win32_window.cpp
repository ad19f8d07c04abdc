// Creating, showing and measuring windows on Win32, and the per-window registrations.
#include "canvas/platform/win32/win32_platform.h"

#include "nevrane/runtime/unicode_text.h"

#include <shellapi.h>
#include <wtsapi32.h>

#include <string>

namespace nevrane {

namespace {

// Puts the window on the taskbar while it is visible, even when it has an owner.
constexpr DWORD kWindowExStyle = WS_EX_APPWINDOW;

// The title as UTF-16; empty when it is not valid UTF-8.
std::wstring WideTitle(const std::string& title) {
    const auto wide = utf8_to_utf16(title);
    if (!wide) return {};
    return std::wstring(wide->begin(), wide->end());
}

}  // namespace

DWORD WindowStyleFor(const window_creation& creation) {
    // Without a frame the window still minimises and maximises from the taskbar.
    if (!creation.system_frame) return WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // Without resizing, both the sizing border and the maximise box go, since maximising would
    // change the size too. The frameless case above doesn't look at resizable.
    return creation.resizable ? WS_OVERLAPPEDWINDOW : WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
}

native_window win32_platform::create_window(const window_creation& creation) {
    const DWORD style = WindowStyleFor(creation);
    // The caller gives the client size, CreateWindowExW wants the outer one. The adjustment moves
    // left and top below zero, so the size is the difference: 800 wide with 8-pixel borders
    // becomes -8 to 808, or 816. A frameless popup stays as it is.
    RECT outer{0, 0, creation.client_width, creation.client_height};
    AdjustWindowRectEx(&outer, style, FALSE, kWindowExStyle);
    const bool translucent = creation.kind == window_kind::translucent;
    // Layering is fixed together with the window class chosen below; both follow from the same
    // flag.
    const DWORD ex_style = translucent ? kWindowExStyle | WS_EX_LAYERED : kWindowExStyle;
    const std::wstring title = WideTitle(creation.title);
    HWND window =
        CreateWindowExW(ex_style, translucent ? kTranslucentWindowClass : kOpaqueWindowClass, title.c_str(),
                        style, CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                        AsHwnd(creation.owner), nullptr, GetModuleHandleW(nullptr), nullptr);
    return AsNativeWindow(window);
}

void win32_platform::destroy_window(native_window window) {
    // The system reuses window handles, so a record left behind could make a later window count as
    // fullscreen and be given this one's old placement.
    fullscreen_.erase(AsHwnd(window));
    if (window != native_window::none) DestroyWindow(AsHwnd(window));
}

void win32_platform::show_window(native_window window, show_command command) {
    int native = SW_SHOWNORMAL;
    switch (command) {
        case show_command::normal:
            native = SW_SHOWNORMAL;
            break;
        case show_command::hide:
            native = SW_HIDE;
            break;
        case show_command::minimize:
            native = SW_MINIMIZE;
            break;
        case show_command::maximize:
            native = SW_MAXIMIZE;
            break;
        case show_command::restore:
            native = SW_RESTORE;
            break;
    }
    // The result is not an error code: it tells whether the window was visible before, so it is
    // dropped.
    ShowWindow(AsHwnd(window), native);
}

// Paints at once if some area is invalid, without waiting for the message queue to run empty;
// otherwise it does nothing.
void win32_platform::update_window(native_window window) { UpdateWindow(AsHwnd(window)); }

bool win32_platform::window_maximized(native_window window) { return IsZoomed(AsHwnd(window)) != FALSE; }

// Screen coordinates of the outer window, frame included. rect is left untouched on failure.
bool win32_platform::window_rect(native_window window, screen_rect& rect) {
    RECT native{};
    if (!GetWindowRect(AsHwnd(window), &native)) return false;
    rect = {native.left, native.top, native.right, native.bottom};
    return true;
}

bool win32_platform::set_window_rect(native_window window, const screen_rect& rect) {
    // The null handle is ignored because of SWP_NOZORDER. SWP_NOCOPYBITS discards the old client
    // pixels, so they aren't shown shifted or stale at the new size.
    return SetWindowPos(AsHwnd(window), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS) != FALSE;
}

void win32_platform::accept_dropped_files(native_window window) { DragAcceptFiles(AsHwnd(window), TRUE); }

void win32_platform::register_touch_window(native_window window) {
    // By name: touch windows came after the oldest system the program declares.
    using register_touch_window_fn = BOOL(WINAPI*)(HWND, ULONG);
    // Looked up once per process, a failed lookup included; user32 stays loaded, so the pointer
    // remains good.
    static const auto register_touch =
        LoadByName<register_touch_window_fn>(GetModuleHandleW(L"user32.dll"), "RegisterTouchWindow");
    if (register_touch != nullptr) register_touch(AsHwnd(window), 0);
}

// Makes the system send WM_WTSSESSION_CHANGE, which the window procedure hands to
// DeliverLifecycle. Each registration should be undone with the call below before the window is
// destroyed.
void win32_platform::register_session_notifications(native_window window) {
    WTSRegisterSessionNotification(AsHwnd(window), NOTIFY_FOR_THIS_SESSION);
}

void win32_platform::unregister_session_notifications(native_window window) {
    WTSUnRegisterSessionNotification(AsHwnd(window));
}

void win32_platform::apply_caption_colours(native_window window, std::uint32_t caption, std::uint32_t border,
                                           std::uint32_t text) {
    // Loaded by name: the window manager's library is optional, and its absence leaves the
    // system's colours.
    HMODULE dwm = LoadSystemLibrary(L"dwmapi.dll");
    if (dwm == nullptr) return;
    using set_attribute_fn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    const auto set_attribute = LoadByName<set_attribute_fn>(dwm, "DwmSetWindowAttribute");
    if (set_attribute != nullptr) {
        HWND handle = AsHwnd(window);
        const DWORD dark = 1;
        const DWORD colours[3] = {caption, border, text};
        // Both numbers are set and the results ignored: a system that doesn't know one rejects it
        // and the other still applies. The same holds for the three colours.
        set_attribute(handle, 20, &dark, sizeof(dark));  // immersive dark mode
        set_attribute(handle, 19, &dark, sizeof(dark));  // the same before it was documented
        set_attribute(handle, 35, &colours[0], sizeof(DWORD));
        set_attribute(handle, 34, &colours[1], sizeof(DWORD));
        set_attribute(handle, 36, &colours[2], sizeof(DWORD));
    }
    // The entry point is valid only while the library is loaded, so it is looked up on each call
    // and not kept in a static like the user32 ones.
    FreeLibrary(dwm);
}

std::uint32_t win32_platform::window_dpi(native_window window) {
    // By name: systems before per-monitor DPI lack it, and 0 keeps the scale as it is.
    using dpi_for_window_fn = UINT(WINAPI*)(HWND);
    static const auto dpi_for_window =
        LoadByName<dpi_for_window_fn>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    if (dpi_for_window == nullptr) return 0;
    // Also 0 for an invalid window, so callers meet the same value in both cases.
    return dpi_for_window(AsHwnd(window));
}

native_monitor win32_platform::nearest_monitor(native_window window) {
    // Yields a monitor even when the window lies outside all of them, so a window dragged off
    // screen still gets an answer.
    HMONITOR monitor = MonitorFromWindow(AsHwnd(window), MONITOR_DEFAULTTONEAREST);
    return static_cast<native_monitor>(reinterpret_cast<std::uintptr_t>(monitor));
}

}  // namespace nevrane
