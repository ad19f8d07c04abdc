// Cursor clipping, raw mouse input and the clipboard with delayed rendering on Win32.
#include "canvas/platform/win32/win32_platform.h"

#include <cstddef>
#include <string>

namespace nevrane {

namespace {

// Confines and hides the cursor, subscribes to raw mouse reports and puts text on the clipboard
// only when it is asked for. offer_clipboard_text claims the clipboard with a promise instead of
// data; create_text_block builds the text and set_clipboard_text hands it over. A block belongs to
// the caller until the system accepts it, so free_text_block is only for blocks that were not
// accepted.
constexpr USHORT kGenericDesktopPage = 1;
constexpr USHORT kMouseUsage = 2;

HGLOBAL AsGlobal(native_text_block block) { return reinterpret_cast<HGLOBAL>(static_cast<std::uintptr_t>(block)); }

}  // namespace

bool win32_platform::client_rect_on_screen(native_window window, screen_rect& area) {
    RECT client{};
    if (!GetClientRect(AsHwnd(window), &client)) return false;
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    // MapWindowPoints returns 0 on failure but also for a client area whose origin is at screen
    // (0, 0). Only the error code tells these apart, so an older error must be cleared first.
    SetLastError(0);
    if (MapWindowPoints(AsHwnd(window), nullptr, corners, 2) == 0 && GetLastError() != 0) return false;
    area = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return true;
}

bool win32_platform::clip_cursor(native_window, const screen_rect& area) {
    const RECT clip{area.left, area.top, area.right, area.bottom};
    return ClipCursor(&clip) != FALSE;
}

void win32_platform::unclip_cursor() { ClipCursor(nullptr); }

void win32_platform::hide_cursor(native_window) { SetCursor(nullptr); }

bool win32_platform::register_raw_mouse(native_window window) {
    RAWINPUTDEVICE device{kGenericDesktopPage, kMouseUsage, 0, AsHwnd(window)};
    return RegisterRawInputDevices(&device, 1, sizeof device) != FALSE;
}

void win32_platform::unregister_raw_mouse() {
    // Removal requires a null target window; the call fails if one is named.
    RAWINPUTDEVICE device{kGenericDesktopPage, kMouseUsage, RIDEV_REMOVE, nullptr};
    RegisterRawInputDevices(&device, 1, sizeof device);
}

native_text_block win32_platform::create_text_block(const std::string& utf8) {
    const int length =
        utf8.empty() ? 0 : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // A length of 0 for text that is not empty is a failed conversion. Empty text is valid and
    // gives a block with just the terminator.
    if (length < 0 || (length == 0 && !utf8.empty())) return native_text_block::none;
    // One more unit for the terminator: "abc" takes (3 + 1) * 2 = 8 bytes.
    const std::size_t bytes = (static_cast<std::size_t>(length) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr) return native_text_block::none;
    auto* text = static_cast<wchar_t*>(GlobalLock(block));
    if (text == nullptr) {
        GlobalFree(block);
        return native_text_block::none;
    }
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text, length);
    text[length] = L'\0';
    GlobalUnlock(block);
    return static_cast<native_text_block>(reinterpret_cast<std::uintptr_t>(block));
}

void win32_platform::free_text_block(native_text_block block) {
    if (block != native_text_block::none) GlobalFree(AsGlobal(block));
}

bool win32_platform::offer_clipboard_text(native_window owner) {
    const HWND window = AsHwnd(owner);
    if (!OpenClipboard(window)) return false;
    // Emptying tells the previous owner (this window too) that it lost the clipboard.
    const bool emptied = EmptyClipboard() != FALSE;
    if (emptied) SetClipboardData(CF_UNICODETEXT, nullptr);  // rendered on request
    CloseClipboard();
    // SetClipboardData returns null for a promise even when it works, so success is judged by who
    // owns the clipboard and whether the format is listed.
    return emptied && GetClipboardOwner() == window && IsClipboardFormatAvailable(CF_UNICODETEXT);
}

native_window win32_platform::clipboard_owner() { return AsNativeWindow(GetClipboardOwner()); }

bool win32_platform::open_clipboard(native_window window) { return OpenClipboard(AsHwnd(window)) != FALSE; }

void win32_platform::close_clipboard() { CloseClipboard(); }

// On success the system owns the block and the caller must not free it; on false it is still the
// caller's.
bool win32_platform::set_clipboard_text(native_text_block block) {
    return SetClipboardData(CF_UNICODETEXT, AsGlobal(block)) != nullptr;
}

}  // namespace nevrane
