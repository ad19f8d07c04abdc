// The message table of the canvas windows. Windows the canvas does not know (still being
// created, or on their way out) get the same answers: the shared calls ignore them.
#include "canvas/platform/win32/win32_window_procedure.h"

#include "canvas/chrome/hit_zone.h"
#include "canvas/platform/win32/uia_provider.h"
#include "canvas/platform/win32/win32_message_decoders.h"
#include "canvas/platform/win32/win32_message_numbers.h"
#include "canvas/window/callback_failure.h"

#include <windowsx.h>

namespace nevrane {

namespace {

window_size_state SizeState(WPARAM kind) {
    switch (kind) {
        case SIZE_MINIMIZED:
            return window_size_state::minimized;
        case SIZE_MAXIMIZED:
            return window_size_state::maximized;
        default:
            return window_size_state::restored;
    }
}

// With the custom chrome the whole window is client area, except the caption band, which moves
// the window as the system's caption would.
message_answer AnswerHitTest(HWND window, LPARAM lparam) {
    POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    if (!ScreenToClient(window, &point)) return std::nullopt;
    const std::optional<std::uint32_t> zone = CustomChromeZone(AsNativeWindow(window), point.x, point.y);
    if (!zone) return std::nullopt;
    return *zone == zone_caption ? HTCAPTION : HTCLIENT;
}

// The program's client size limits, as the outer sizes the system tracks.
message_answer AnswerSizeLimits(HWND window, LPARAM lparam) {
    const std::optional<client_size_limits> limits = ClientSizeLimits(AsNativeWindow(window));
    if (!limits) return std::nullopt;
    auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    const auto outer = [&](std::int32_t width, std::int32_t height) {
        RECT rect{0, 0, width, height};
        AdjustWindowRectEx(&rect, style, FALSE, ex_style);
        return POINT{rect.right - rect.left, rect.bottom - rect.top};
    };
    const POINT smallest = outer(limits->min_width, limits->min_height);
    if (limits->min_width > 0) info->ptMinTrackSize.x = smallest.x;
    if (limits->min_height > 0) info->ptMinTrackSize.y = smallest.y;
    const POINT largest = outer(limits->max_width, limits->max_height);
    if (limits->max_width > 0) info->ptMaxTrackSize.x = largest.x;
    if (limits->max_height > 0) info->ptMaxTrackSize.y = largest.y;
    return 0;
}

// Over the client area (the custom caption band included) the shared code may set the cursor.
message_answer AnswerCursorRequest(HWND window, LPARAM lparam) {
    const WORD hit = LOWORD(lparam);
    if (hit != HTCLIENT && hit != HTCAPTION) return std::nullopt;
    if (!OnCursorRequest(AsNativeWindow(window))) return std::nullopt;
    return TRUE;
}

// Only UI Automation's request for the root is the canvas's; every other object id (the classic
// accessibility objects among them) is the default procedure's, with its own id.
message_answer AnswerObjectRequest(HWND window, WPARAM wparam, LPARAM lparam) {
    // The id arrives as a 32-bit value, whatever the width of lparam.
    const auto object_id = static_cast<LONG>(static_cast<DWORD>(lparam));
    if (object_id != kUiaRootObjectId) return std::nullopt;
    const native_accessible root = AccessibilityRootRequested(AsNativeWindow(window));
    if (root == native_accessible::none) return std::nullopt;
    const uia_entry_points& entry = LoadUiaEntryPoints();
    if (entry.return_raw_element_provider == nullptr) return std::nullopt;
    // UI Automation compares the id at the width of lparam: it gets the id sign-extended.
    return entry.return_raw_element_provider(window, wparam, kUiaRootObjectId, ProviderOf(root)->Simple());
}

message_answer AnswerMessage(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    const native_window handle = AsNativeWindow(window);
    switch (id) {
        case WM_DESTROY:
            OnWindowDestroyed(handle);
            return 0;
        case WM_MOVE:
            OnWindowMoved(handle, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
            return 0;
        case WM_SIZE:
            OnWindowResized(handle, LOWORD(lparam), HIWORD(lparam), SizeState(wparam));
            return 0;
        case WM_SHOWWINDOW:
            OnWindowShown(handle, wparam != FALSE);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            OnWindowFocus(handle, id == WM_SETFOCUS);
            return 0;
        case WM_CLOSE:
            // Not destroyed here: the canvas hides the window and the program decides.
            OnWindowCloseRequested(handle);
            return 0;
        case kMessageDpiChanged:
            OnWindowScaleChanged(handle, LOWORD(wparam));
            return std::nullopt;
        case WM_ERASEBKGND:
            return 1;
        case WM_NCHITTEST:
            return AnswerHitTest(window, lparam);
        case WM_SETCURSOR:
            return AnswerCursorRequest(window, lparam);
        case WM_GETMINMAXINFO:
            return AnswerSizeLimits(window, lparam);
        case WM_GETOBJECT:
            return AnswerObjectRequest(window, wparam, lparam);

        // Keys are consumed, the system keys too: Alt shortcuts and the window menu have no
        // effect on a canvas window.
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            DeliverKey(window, wparam, lparam, id == WM_KEYDOWN || id == WM_SYSKEYDOWN);
            return 0;
        case WM_CHAR:
        case WM_IME_CHAR:
            DeliverUtf16Unit(window, wparam);
            return 0;
        case WM_UNICHAR:
            return DeliverUnicodeCharacter(window, wparam);
        case WM_IME_STARTCOMPOSITION:
            OnCompositionStarted(handle);
            return 0;
        case WM_IME_ENDCOMPOSITION:
            OnCompositionEnded(handle);
            return 0;
        case WM_IME_COMPOSITION:
            return DeliverComposition(window, lparam);

        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            return DeliverMouseMessage(window, id, wparam, lparam);
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            DeliverWheel(window, id, wparam, lparam);
            return 0;
        case WM_CAPTURECHANGED:
            DeliverPointerEnd(window, pointer_input_action::capture_lost);
            return 0;
        case WM_CANCELMODE:
            DeliverPointerEnd(window, pointer_input_action::cancel);
            return std::nullopt;
        case kMessageTouch:
            DeliverTouch(window, wparam, lparam);
            return 0;
        case kMessagePointerUpdate:
        case kMessagePointerDown:
        case kMessagePointerUp:
            DeliverPointerMessage(window, id, wparam, lparam);
            return 0;
        case WM_INPUT:
            DeliverRawInput(window, lparam);
            // The default procedure releases the report.
            return std::nullopt;
        case WM_DROPFILES:
            DeliverDroppedFiles(window, wparam);
            return 0;

        case WM_ACTIVATEAPP:
        case WM_POWERBROADCAST:
        case WM_WTSSESSION_CHANGE:
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION:
            return DeliverLifecycle(window, id, wparam, lparam);

        case WM_RENDERFORMAT:
            if (wparam == CF_UNICODETEXT) OnClipboardRenderRequest(handle);
            return 0;
        case WM_RENDERALLFORMATS:
            OnClipboardRenderAll(handle);
            return 0;
        case WM_DESTROYCLIPBOARD:
            OnClipboardLost(handle);
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace

LRESULT CALLBACK CanvasWindowProcedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam) noexcept {
    try {
        if (const message_answer answer = AnswerMessage(window, id, wparam, lparam)) return *answer;
    } catch (...) {
        // Only the decoding of touch, drop and composition data allocates; 0 is their answer.
        RecordCallbackFailure();
        return 0;
    }
    return DefWindowProcW(window, id, wparam, lparam);
}

}  // namespace nevrane
