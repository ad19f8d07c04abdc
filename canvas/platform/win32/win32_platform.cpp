// Class registration, process set-up and the message queue on Win32.
#include "canvas/platform/win32/win32_platform.h"

#include <atomic>

namespace nevrane {

namespace {

// A window procedure cannot carry state, so the runtime's procedure is kept here; the backend
// is one per process.
std::atomic<window_procedure_fn> g_runtime_procedure{nullptr};

LRESULT CALLBACK CanvasWindowProcedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    const window_procedure_fn procedure = g_runtime_procedure.load();
    if (procedure == nullptr) return DefWindowProcW(window, id, wparam, lparam);
    return procedure(AsNativeWindow(window), id, wparam, lparam);
}

HINSTANCE ModuleInstance() { return GetModuleHandleW(nullptr); }

}  // namespace

std::unique_ptr<canvas_platform> create_native_platform() { return std::make_unique<win32_platform>(); }

win32_platform::win32_platform() = default;

win32_platform::~win32_platform() { end_format_probe(); }

void* LoadGlEntryPointAddress(const char* name) {
    void* const entry = reinterpret_cast<void*>(wglGetProcAddress(name));
    const auto value = reinterpret_cast<std::intptr_t>(entry);
    if ((value >= 0 && value <= 3) || value == -1) return nullptr;
    return entry;
}

bool MakeProcessPerMonitorDpiAware() {
    // Looked up by name: older systems lack it, and the program still runs there.
    using set_context_fn = BOOL(WINAPI*)(HANDLE);
    const auto set_context =
        LoadByName<set_context_fn>(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext");
    if (set_context == nullptr) return false;
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    return set_context(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-4))) != FALSE;
}

void win32_platform::register_window_classes(window_procedure_fn procedure) {
    g_runtime_procedure.store(procedure);
    MakeProcessPerMonitorDpiAware();

    WNDCLASSEXW opaque{};
    opaque.cbSize = sizeof(opaque);
    opaque.style = CS_OWNDC;
    opaque.lpfnWndProc = &CanvasWindowProcedure;
    opaque.hInstance = ModuleInstance();
    opaque.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    opaque.hbrBackground = CreateSolidBrush(RGB(10, 11, 13));
    opaque.lpszClassName = kOpaqueWindowClass;
    RegisterClassExW(&opaque);

    WNDCLASSEXW translucent{};
    translucent.cbSize = sizeof(translucent);
    translucent.lpfnWndProc = &CanvasWindowProcedure;
    translucent.hInstance = ModuleInstance();
    translucent.hCursor = opaque.hCursor;
    translucent.lpszClassName = kTranslucentWindowClass;
    RegisterClassExW(&translucent);
}

bool win32_platform::peek_message(platform_message& message) {
    MSG native{};
    if (!PeekMessageW(&native, nullptr, 0, 0, PM_REMOVE)) return false;
    last_message_ = native;
    message.window = AsNativeWindow(native.hwnd);
    message.id = native.message;
    message.wparam = native.wParam;
    message.lparam = native.lParam;
    return true;
}

namespace {
// The native message for a runtime message: the one last peeked when it is the same, so its time
// and cursor point survive.
MSG NativeMessage(const MSG& last, const platform_message& message) {
    if (last.hwnd == AsHwnd(message.window) && last.message == message.id && last.wParam == message.wparam &&
        last.lParam == message.lparam) {
        return last;
    }
    MSG native{};
    native.hwnd = AsHwnd(message.window);
    native.message = message.id;
    native.wParam = message.wparam;
    native.lParam = message.lparam;
    native.time = GetMessageTime();
    return native;
}
}  // namespace

void win32_platform::translate_message(const platform_message& message) {
    const MSG native = NativeMessage(last_message_, message);
    TranslateMessage(&native);
}

message_result win32_platform::dispatch_message(const platform_message& message) {
    const MSG native = NativeMessage(last_message_, message);
    return DispatchMessageW(&native);
}

message_result win32_platform::default_window_procedure(native_window window, message_id id, message_wparam wparam,
                                                        message_lparam lparam) {
    return DefWindowProcW(AsHwnd(window), id, wparam, lparam);
}

void win32_platform::sleep_milliseconds(int milliseconds) {
    // A Win32 sleep is not cut short by signals; nothing to resume.
    if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace nevrane
