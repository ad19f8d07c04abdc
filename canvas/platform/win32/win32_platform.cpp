// Class registration, process set-up and the message queue on Win32.
#include "canvas/platform/win32/win32_platform.h"

#include "canvas/platform/win32/win32_window_procedure.h"

namespace nevrane {

namespace {

HINSTANCE ModuleInstance() { return GetModuleHandleW(nullptr); }

}  // namespace

std::unique_ptr<canvas_platform> create_native_platform() { return std::make_unique<win32_platform>(); }

win32_platform::win32_platform() = default;

// Closes a probe that is still open, so its window and context do not outlive the platform object.
win32_platform::~win32_platform() { end_format_probe(); }

void* LoadGlEntryPointAddress(const char* name) {
    void* const entry = reinterpret_cast<void*>(wglGetProcAddress(name));
    const auto value = reinterpret_cast<std::intptr_t>(entry);
    // The signed view turns all bits set into -1, so one test covers both kinds of "absent": 0 to
    // 3 and -1 give null, while 4 and up count as addresses.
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

// DPI awareness comes first because it has to be settled before the process makes a window. Its
// answer is ignored, as the program also runs without it.
void win32_platform::register_window_classes() {
    MakeProcessPerMonitorDpiAware();

    WNDCLASSEXW opaque{};
    opaque.cbSize = sizeof(opaque);
    // A private device context keeps its pixel format and state between uses, which suits a window
    // drawn by OpenGL.
    opaque.style = CS_OWNDC;
    opaque.lpfnWndProc = &CanvasWindowProcedure;
    opaque.cbWndExtra = kCanvasWindowExtraBytes;
    opaque.hInstance = ModuleInstance();
    opaque.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    opaque.hbrBackground = CreateSolidBrush(RGB(10, 11, 13));
    opaque.lpszClassName = kOpaqueWindowClass;
    RegisterClassExW(&opaque);

    WNDCLASSEXW translucent{};
    translucent.cbSize = sizeof(translucent);
    translucent.lpfnWndProc = &CanvasWindowProcedure;
    // Both classes share one window procedure, so both reserve the same extra bytes. No background
    // brush is set here, so the system has nothing to erase with.
    translucent.cbWndExtra = kCanvasWindowExtraBytes;
    translucent.hInstance = ModuleInstance();
    translucent.hCursor = opaque.hCursor;
    translucent.lpszClassName = kTranslucentWindowClass;
    RegisterClassExW(&translucent);
}

// Handles at most one message without waiting; false means the queue was empty. The window
// procedure runs inside this call.
bool win32_platform::dispatch_next_event() {
    MSG message{};
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    // Key messages make their character messages here.
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
}

// Zero and negative times return at once. Without the test, -1 would convert to 4294967295, which
// Sleep takes as forever.
void win32_platform::sleep_milliseconds(int milliseconds) {
    // A Win32 sleep is not cut short by signals; nothing to resume.
    if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace nevrane
