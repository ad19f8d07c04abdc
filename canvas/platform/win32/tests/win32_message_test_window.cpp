/*
 * Runs a real window whose procedure notes each message id and then hands the message to the
 * canvas procedure. SetUp must run before the helpers, as they work on its window; it pumps the
 * start-up messages first and only then clears the recorder and the id log, so a test begins with
 * both empty. The id log is one static list, shared by every window of the class.
 */
#include "canvas/platform/win32/tests/win32_message_test_window.h"

#include "canvas/platform/win32/win32_window_procedure.h"

#include <stdexcept>

namespace nevrane {

namespace {

constexpr const wchar_t* kTestClass = L"nevrane_message_test_window";

std::vector<UINT>& SeenMessages() {
    static std::vector<UINT> seen;
    return seen;
}

// The id is logged before forwarding, so messages sent back during handling come after the one
// that caused them.
LRESULT CALLBACK WatchedProcedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    SeenMessages().push_back(id);
    return CanvasWindowProcedure(window, id, wparam, lparam);
}

void RegisterTestClass() {
    // Runs once per process, because registering the same class name twice fails; a refusal is
    // remembered and throws on every call.
    static const bool registered = [] {
        WNDCLASSEXW test_class{};
        test_class.cbSize = sizeof(test_class);
        test_class.lpfnWndProc = &WatchedProcedure;
        test_class.cbWndExtra = kCanvasWindowExtraBytes;
        test_class.hInstance = GetModuleHandleW(nullptr);
        test_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        test_class.lpszClassName = kTestClass;
        return RegisterClassExW(&test_class) != 0;
    }();
    if (!registered) throw std::runtime_error("the test window class was refused");
}

}  // namespace

HWND Win32MessageTest::CreateTestWindow() {
    RegisterTestClass();
    RECT outer{0, 0, 400, 300};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return CreateWindowExW(0, kTestClass, L"message test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 80,
                           outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void Win32MessageTest::SetUp() {
    window = CreateTestWindow();
    ASSERT_NE(window, nullptr);
    // The condition never holds, so this pumps for the full 50 ms.
    PumpUntil([] { return false; }, 50);
    Recorded() = {};
    SeenMessages().clear();
}

void Win32MessageTest::TearDown() {
    if (IsWindow(window)) DestroyWindow(window);
    PumpUntil([] { return false; }, 20);
    // Extra information belongs to the thread and would otherwise reach the next test.
    SetMessageExtraInfo(0);
    Recorded() = {};
}

bool Win32MessageTest::PumpUntil(const std::function<bool()>& condition, int milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    for (;;) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Checked only once the queue is empty, so pending messages are dispatched even with a
        // limit of 0.
        if (condition()) return true;
        if (GetTickCount64() > deadline) return false;
        Sleep(5);
    }
}

void Win32MessageTest::MakeForeground() {
    SetForegroundWindow(window);
    SetFocus(window);
    if (!PumpUntil([&] { return GetForegroundWindow() == window && GetFocus() == window; })) {
        throw std::runtime_error("the test window never came to the foreground");
    }
    Recorded() = {};
}

LPARAM Win32MessageTest::ScreenLparam(int x, int y) const {
    POINT point{x, y};
    ClientToScreen(window, &point);
    return MAKELPARAM(point.x, point.y);
}

const std::vector<UINT>& Win32MessageTest::Seen() const { return SeenMessages(); }

}  // namespace nevrane
