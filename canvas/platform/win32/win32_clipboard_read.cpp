// Reading the clipboard's Unicode text on Win32. The clipboard is opened with a bounded number of
// tries (another program may hold it open); the program's own delayed offer is rendered by the
// system through the window's own procedure when the data is asked for.
#include "canvas/platform/win32/win32_platform.h"

#include "nevrane/runtime/unicode_text.h"

#include <cwchar>
#include <string>

namespace nevrane {

namespace {

clipboard_text Empty(const char* reason) { return {false, {}, reason}; }

// The text up to its terminator, never beyond the block.
clipboard_text TextOfBlock(HANDLE block) {
    const SIZE_T bytes = GlobalSize(block);
    const auto* units = static_cast<const wchar_t*>(GlobalLock(block));
    if (units == nullptr) return Empty("no text");
    const std::size_t capacity = bytes / sizeof(wchar_t);
    const std::size_t length = wcsnlen(units, capacity);
    const std::u16string text(units, units + length);
    GlobalUnlock(block);
    auto utf8 = utf16_to_utf8(text);
    if (!utf8) return Empty("invalid text");
    return {true, std::move(*utf8), {}};
}

}  // namespace

clipboard_text win32_platform::read_clipboard_text(native_window window, int timeout_ms) {
    if (GetClipboardOwner() == nullptr && CountClipboardFormats() == 0) return Empty("no owner");
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return Empty("no text");
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    while (!OpenClipboard(AsHwnd(window))) {
        if (GetTickCount64() >= deadline) return Empty("timed out");
        Sleep(10);
    }
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    clipboard_text read = block != nullptr ? TextOfBlock(block) : Empty("no text");
    CloseClipboard();
    return read;
}

}  // namespace nevrane
