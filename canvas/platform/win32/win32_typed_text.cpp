// Character messages: UTF-16 units joined into code points. A window's high surrogate waits for
// its pair in the window's own extra memory (kCanvasWindowExtraBytes), so two windows typing at
// once never mix halves.
#include "canvas/platform/win32/win32_message_decoders.h"

namespace nevrane {

namespace {

bool IsHighSurrogate(WPARAM unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(WPARAM unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

WPARAM TakePendingSurrogate(HWND window) { return static_cast<WPARAM>(SetWindowLongPtrW(window, 0, 0)); }

void DeliverCodePoint(HWND window, WPARAM code_point) {
    if (code_point > 0x10FFFF || IsHighSurrogate(code_point) || IsLowSurrogate(code_point)) return;
    OnText(AsNativeWindow(window), static_cast<char32_t>(code_point));
}

}  // namespace

void ForgetPendingSurrogate(HWND window) { TakePendingSurrogate(window); }

void DeliverUtf16Unit(HWND window, WPARAM unit) {
    const WPARAM high = TakePendingSurrogate(window);
    if (IsHighSurrogate(unit)) {
        SetWindowLongPtrW(window, 0, static_cast<LONG_PTR>(unit));
        return;
    }
    if (IsLowSurrogate(unit)) {
        if (high == 0) return;
        DeliverCodePoint(window, 0x10000 + (high - 0xD800) * 0x400 + (unit - 0xDC00));
        return;
    }
    DeliverCodePoint(window, unit);
}

LRESULT DeliverUnicodeCharacter(HWND window, WPARAM code_point) {
    // The probe: answering TRUE tells the system this window takes whole code points.
    if (code_point == UNICODE_NOCHAR) return TRUE;
    ForgetPendingSurrogate(window);
    DeliverCodePoint(window, code_point);
    return 0;
}

}  // namespace nevrane
