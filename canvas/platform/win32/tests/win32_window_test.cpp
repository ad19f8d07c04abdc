// Opening and closing canvas windows on Win32: the native window, its pixel format and context,
// and the native messages that reach the shared canvas through the backend's window procedure.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/pixel_format.h"
#include "canvas/platform/win32/tests/win32_test_support.h"

#include <GL/gl.h>

#include <string>

namespace nevrane {
namespace {

using Win32WindowTest = Win32CanvasTest;

// The buffer starts zeroed, so a failed call gives an empty string. Names longer than 127
// characters would be cut off.
std::wstring ClassName(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

std::wstring Title(HWND window) {
    wchar_t title[128] = {};
    GetWindowTextW(window, title, 128);
    return title;
}

TEST_F(Win32WindowTest, OpensAVisibleOverlappedWindowWithThePlaygroundClientArea) {
    // "Nevrane ☃": the title goes to the system as UTF-16.
    canvas_window& window = OpenTestWindow("Nevrane \xE2\x98\x83");
    HWND handle = Handle(window);
    ASSERT_TRUE(IsWindow(handle));
    EXPECT_EQ(ClassName(handle), kOpaqueWindowClass);
    EXPECT_EQ(Title(handle), L"Nevrane \x2603");
    RECT client{};
    ASSERT_TRUE(GetClientRect(handle, &client));
    EXPECT_EQ(client.right - client.left, 1000);
    EXPECT_EQ(client.bottom - client.top, 700);
    EXPECT_TRUE(IsWindowVisible(handle));
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
    const LONG_PTR ex_style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    // WS_OVERLAPPEDWINDOW combines several bits, so the masked value must equal the whole mask; a
    // nonzero test would accept any single one of them.
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_NE(ex_style & WS_EX_APPWINDOW, 0);
    EXPECT_NE(ex_style & WS_EX_ACCEPTFILES, 0) << "dropped files are accepted";
    // The class gives each window its own device context for life, so the pixel format and context
    // chosen at opening stay tied to the same one.
    EXPECT_EQ(GetClassLongPtrW(handle, GCL_STYLE) & CS_OWNDC, CS_OWNDC);
    EXPECT_EQ(window.client_width, 1000);
    EXPECT_EQ(window.client_height, 700);
    EXPECT_EQ(window.monitor_index, 1);
}

TEST_F(Win32WindowTest, InvalidUtf8TitleGivesAnEmptyTitle) {
    // One bad sequence drops the whole title rather than keeping "bad ", and the window still
    // opens.
    canvas_window& window = OpenTestWindow("bad \xC3(");
    EXPECT_EQ(Title(Handle(window)), L"");
}

TEST_F(Win32WindowTest, ScaleFollowsTheWindowDpi) {
    canvas_window& window = OpenTestWindow();
    using dpi_for_window_fn = UINT(WINAPI*)(HWND);
    // Looked up by name because older systems lack the function; an import would keep the program
    // from starting there.
    const auto dpi_for_window = LoadByName<dpi_for_window_fn>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    if (dpi_for_window == nullptr) GTEST_SKIP() << "no per-window DPI on this system";
    const UINT dpi = dpi_for_window(Handle(window));
    ASSERT_NE(dpi, 0u);
    // Adding 48, half of 96, rounds to the nearest percent. A DPI of 110 gives 11048 / 96 = 115,
    // where plain division would give 114; 144 gives 150.
    EXPECT_EQ(window.scale_percent, static_cast<std::int32_t>((dpi * 100 + 48) / 96));
}

TEST_F(Win32WindowTest, ProcessIsPerMonitorDpiAwareVersionTwo) {
    // The window comes first so that the awareness is read after the canvas has set itself up.
    OpenTestWindow();
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    using awareness_fn = HANDLE(WINAPI*)();
    using equal_fn = BOOL(WINAPI*)(HANDLE, HANDLE);
    const auto awareness = LoadByName<awareness_fn>(user32, "GetThreadDpiAwarenessContext");
    const auto equal = LoadByName<equal_fn>(user32, "AreDpiAwarenessContextsEqual");
    const HANDLE per_monitor_v2 = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-4));
    // A system that does not know the second version does not even find it equal to itself.
    if (awareness == nullptr || equal == nullptr || !equal(per_monitor_v2, per_monitor_v2)) {
        GTEST_SKIP() << "no per-monitor DPI awareness version 2 on this system";
    }
    // Awareness contexts are opaque handles, and the thread's may differ in value from the
    // constant although both mean the same. They have to be compared through the system's
    // function, not with ==.
    EXPECT_TRUE(equal(awareness(), per_monitor_v2));
}

TEST_F(Win32WindowTest, NegotiatesAVerifiedSrgbFormatWithDepthAndStencil) {
    canvas_window& window = OpenTestWindow();
    // Every system these tests run on offers one; a missing one would silently lose sRGB.
    EXPECT_TRUE(window.strict_srgb_format);
    EXPECT_TRUE(window.srgb_framebuffer);
    // This query needs a current context and relies on the one that opening the window leaves
    // current; the last check of this test confirms it is the window's own.
    EXPECT_TRUE(glIsEnabled(0x8DB9));
    HDC dc = AsHdc(window.surface);
    const int format = GetPixelFormat(dc);
    // Pixel format numbers start at 1, and 0 means that none was set.
    ASSERT_GT(format, 0);
    EXPECT_TRUE(VerifyStrictFormat(window.surface, format));
    PIXELFORMATDESCRIPTOR descriptor{};
    ASSERT_NE(DescribePixelFormat(dc, format, sizeof(descriptor), &descriptor), 0);
    EXPECT_NE(descriptor.dwFlags & PFD_DOUBLEBUFFER, 0u);
    EXPECT_NE(descriptor.dwFlags & PFD_SUPPORT_OPENGL, 0u);
    EXPECT_EQ(descriptor.iPixelType, PFD_TYPE_RGBA);
    // Depth and stencil are lower bounds because a driver may give more bits than were asked for.
    EXPECT_GE(descriptor.cDepthBits, 24);
    EXPECT_GE(descriptor.cStencilBits, 8);
    EXPECT_EQ(wglGetCurrentContext(), AsHglrc(window.context));
}

// Hands everything to the default procedure, so the foreign window takes no part in the canvas's
// own message handling.
LRESULT CALLBACK PlainProcedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, id, wparam, lparam);
}

// A window and context of the test's own, current while the canvas negotiates.
struct foreign_context {
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;

    // The order matters: the context can only be created once the device context has a pixel
    // format, and a window's format can be set only once. The window is never made visible.
    foreign_context() {
        WNDCLASSW plain{};
        plain.style = CS_OWNDC;
        plain.lpfnWndProc = &PlainProcedure;
        plain.hInstance = GetModuleHandleW(nullptr);
        plain.lpszClassName = L"nevrane_test_plain_window";
        RegisterClassW(&plain);
        window =
            CreateWindowW(plain.lpszClassName, L"", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, plain.hInstance, nullptr);
        dc = GetDC(window);
        PIXELFORMATDESCRIPTOR descriptor{};
        descriptor.nSize = sizeof(descriptor);
        descriptor.nVersion = 1;
        descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        descriptor.cColorBits = 24;
        SetPixelFormat(dc, ChoosePixelFormat(dc, &descriptor), &descriptor);
        context = wglCreateContext(dc);
    }
    ~foreign_context() {
        // Lets go of the context only if it is still the current one, so another context made
        // current since is left alone. The context then goes before the device context, and that
        // before its window.
        if (wglGetCurrentContext() == context) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        ReleaseDC(window, dc);
        DestroyWindow(window);
    }
};

// The LPARAM carries the address of the caller's counter. Returning TRUE keeps the enumeration
// going to the last window.
BOOL CALLBACK CountCanvasWindows(HWND window, LPARAM count) {
    if (ClassName(window) == kOpaqueWindowClass) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// The enumeration also covers hidden top-level windows, so an invisible probe window left behind
// would be counted.
int CanvasWindowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountCanvasWindows, reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST_F(Win32WindowTest, StrictChoiceRestoresTheCallersContextAndRemovesItsProbeWindow) {
    OpenTestWindow();  // registers the classes
    foreign_context foreign;
    ASSERT_NE(foreign.context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(foreign.dc, foreign.context));
    const int windows_before = CanvasWindowsOfThisThread();

    // The target uses the canvas's own class and is therefore counted too, which explains the + 1
    // further down. A second extra window would be a leftover probe.
    HWND target = CreateWindowExW(0, kOpaqueWindowClass, L"", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(target, nullptr);
    HDC dc = GetDC(target);
    const int strict = ChooseCanvasPixelFormat(AsNativeSurface(dc));
    EXPECT_GT(strict, 0);
    // The format must have been set on the target as well as returned.
    EXPECT_EQ(GetPixelFormat(dc), strict);
    // A context is current together with a device context, so both must be back as they were. With
    // only one restored, the caller's drawing could go to the wrong window.
    EXPECT_EQ(wglGetCurrentContext(), foreign.context);
    EXPECT_EQ(wglGetCurrentDC(), foreign.dc);
    EXPECT_EQ(CanvasWindowsOfThisThread(), windows_before + 1) << "only the target is new";
    ReleaseDC(target, dc);
    DestroyWindow(target);
}

TEST_F(Win32WindowTest, TheWindowManagerLibraryIsNotKeptLoaded) {
    OpenTestWindow();
    // Loaded by name for the caption colours and unloaded again; never an import.
    EXPECT_EQ(GetModuleHandleW(L"dwmapi.dll"), nullptr);
}

// The low bits hold a repeat count of 1. Bit 30 says the key was already down before the message,
// which is what marks an auto-repeat.
LPARAM KeyDownLparam(bool repeat) { return repeat ? (1 | (1 << 30)) : 1; }

TEST_F(Win32WindowTest, PostedKeyMessagesAreCountedThroughTheBackendsProcedure) {
    canvas_window& window = OpenTestWindow();
    HWND handle = Handle(window);
    PostMessageW(handle, WM_KEYDOWN, 'R', KeyDownLparam(false));
    PostMessageW(handle, WM_KEYDOWN, 'R', KeyDownLparam(true));  // auto-repeat: not a press
    PostMessageW(handle, WM_KEYUP, 'R', static_cast<LPARAM>(0xC0000001u));
    PostMessageW(handle, WM_KEYDOWN, 'R', KeyDownLparam(false));
    PostMessageW(handle, WM_KEYDOWN, VK_SHIFT, KeyDownLparam(false));
    // Posted messages are handled in order, so once the last one, shift, is counted, every message
    // for R has been handled too. R then stands at 2: the first press and the one after the
    // release, without the repeat between them.
    EXPECT_TRUE(PumpUntil([&] { return window.key_presses[static_cast<std::size_t>(key_code::shift)] == 1; }));
    EXPECT_EQ(window.key_presses[static_cast<std::size_t>(key_code::r)], 2);
    // No release of shift is posted, so its modifier must still be set.
    EXPECT_EQ(window.modifiers & modifier_shift, modifier_shift);
}

TEST_F(Win32WindowTest, ResizingReachesTheRecordThroughTheSizeMessage) {
    canvas_window& window = OpenTestWindow();
    HWND handle = Handle(window);
    RECT outer{0, 0, 640, 480};
    // SetWindowPos takes the outer size, so the wanted 640 x 480 client area is grown by the frame
    // of the window's styles first.
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_APPWINDOW);
    ASSERT_TRUE(SetWindowPos(handle, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_TRUE(PumpUntil([&] { return window.client_width == 640 && window.client_height == 480; }))
        << window.client_width << " x " << window.client_height;
}

TEST_F(Win32WindowTest, CloseFromTheSystemHidesAndCloseWindowDestroys) {
    canvas_window& window = OpenTestWindow();
    HWND handle = Handle(window);
    PostMessageW(handle, WM_CLOSE, 0, 0);
    // The close message is posted and takes effect only when the queue is pumped, so the hidden
    // state is awaited before the other checks.
    ASSERT_TRUE(PumpUntil([&] { return !window.open; }));
    EXPECT_TRUE(window.close_requested);
    EXPECT_TRUE(IsWindow(handle)) << "a close request only hides the window";
    EXPECT_FALSE(IsWindowVisible(handle));
    EXPECT_EQ(CurrentWindow(), nullptr);

    CloseWindow(window);
    EXPECT_FALSE(IsWindow(handle));
    // The record outlives the native window: its fields can still be read after closing, and both
    // handles must be back at none so that no later call uses them.
    EXPECT_EQ(window.window, native_window::none);
    EXPECT_EQ(window.context, native_context::none);
    // The context must no longer be current on this thread after the close.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST_F(Win32WindowTest, TranslucentWindowPresentsThroughALayeredBitmap) {
    OpenCanvasWindow("layered", 0, window_kind::translucent);
    canvas_window* window = FindWindow(Runtime().current_window_id);
    ASSERT_NE(window, nullptr);
    HWND handle = Handle(*window);
    EXPECT_EQ(ClassName(handle), kTranslucentWindowClass);
    EXPECT_NE(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_FALSE(IsWindowVisible(handle)) << "shown by its first presented frame";

    BeginFrame(0, 0, 0);
    DrawRectRgba(10, 10, 100, 100, 255, 0, 0);
    EndFrame();
    EXPECT_TRUE(window->layered.layered_presented);
    EXPECT_TRUE(window->visible);
    EXPECT_TRUE(IsWindowVisible(handle));
    // Four bytes for each pixel of the 1000 x 700 client area, 2,800,000 in all.
    EXPECT_EQ(Runtime().layered_byte_total, std::int64_t{1000} * 700 * 4);
    // The section holds premultiplied blue, green, red, alpha, bottom row first.
    const auto* pixels = static_cast<const std::uint8_t*>(window->layered.pixels);
    ASSERT_NE(pixels, nullptr);
    // Rows count from the bottom, so the point 50, 50 lies in row 700 - 1 - 50 = 649, and its
    // first byte is at (649 * 1000 + 50) * 4 = 2,600,200. Offset 2 is red and 3 is alpha; at full
    // alpha, premultiplying leaves the red at 255.
    const std::size_t inside = (static_cast<std::size_t>(700 - 1 - 50) * 1000 + 50) * 4;
    EXPECT_EQ(pixels[inside + 2], 255);
    EXPECT_EQ(pixels[inside + 3], 255);
    // The point 300, 300 lies outside the drawn rectangle, so it shows what BeginFrame cleared the
    // frame to.
    const std::size_t outside = (static_cast<std::size_t>(700 - 1 - 300) * 1000 + 300) * 4;
    EXPECT_EQ(pixels[outside + 3], 255) << "cleared opaque black";
    EXPECT_EQ(pixels[outside + 2], 0);
}

}  // namespace
}  // namespace nevrane
