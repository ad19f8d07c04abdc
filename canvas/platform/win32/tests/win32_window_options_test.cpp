// Windows opened with options on Win32: the client size, the style each chrome asks for, size
// limits, fullscreen, the title, the program's cursors and reading the clipboard's text.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"
#include "nevrane/canvas/window.h"
#include "canvas/platform/win32/tests/win32_test_support.h"

#include <cstring>
#include <string>

namespace nevrane {
namespace {

class Win32WindowOptionsTest : public Win32CanvasTest {
protected:
    // Relies on the newly opened window becoming the current one, and looks its record up by that
    // id. The lookup's result is used without a check, so opening must have succeeded.
    HWND Open(const window_options& options) {
        OpenWindowWithOptions(options);
        return AsHwnd(FindWindow(Runtime().current_window_id)->window);
    }
};

// A client rectangle starts at 0, 0, so its right and bottom are the width and height. If the call
// fails, the zeroed rectangle makes the size checks fail too.
RECT ClientRect(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

TEST_F(Win32WindowOptionsTest, OpensWithTheClientSizeAndTheStyleOfItsChrome) {
    struct chrome_case {
        window_chrome chrome;
        bool resizable;
        LONG_PTR present;
        LONG_PTR absent;
    };
    // A window without chrome and one whose chrome the canvas draws expect the same bits, a popup
    // with no system frame. A fixed-size system window loses the maximize box along with the
    // sizing frame, since maximizing would change its size as well.
    const chrome_case cases[] = {
        {window_chrome::system, true, WS_CAPTION | WS_THICKFRAME, WS_POPUP},
        {window_chrome::system, false, WS_CAPTION, WS_THICKFRAME | WS_MAXIMIZEBOX},
        {window_chrome::none, true, WS_POPUP, WS_CAPTION | WS_THICKFRAME},
        {window_chrome::canvas, true, WS_POPUP, WS_CAPTION | WS_THICKFRAME},
    };
    for (const chrome_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.chrome));
        window_options options;
        options.width = 640;
        options.height = 480;
        options.chrome = c.chrome;
        options.resizable = c.resizable;
        HWND window = Open(options);
        const RECT client = ClientRect(window);
        EXPECT_EQ(client.right - client.left, 640);
        EXPECT_EQ(client.bottom - client.top, 480);
        EXPECT_EQ(FrameSize().width, 640);
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        // WS_CAPTION is made of more than one bit, so the masked style is compared with the whole
        // mask. A test for nonzero would pass with only a border present.
        EXPECT_EQ(style & c.present, c.present);
        EXPECT_EQ(style & c.absent, 0);
        // Closes the window before the next case, so that each Open starts afresh and the current
        // window is the one just made.
        CloseAllWindows();
    }
}

TEST_F(Win32WindowOptionsTest, SizeLimitsHoldWhenTheWindowIsSized) {
    window_options options;
    options.width = 500;
    options.height = 400;
    options.min_width = 300;
    options.min_height = 200;
    options.max_width = 700;
    options.max_height = 600;
    HWND window = Open(options);
    RECT outer{};
    GetWindowRect(window, &outer);
    // The limits apply to the system's own sizing, which asks the window for them.
    MINMAXINFO info{};
    // The system keeps these limits as outer window sizes, while the options give client sizes.
    // The window has to add its frame to 300 x 200 and 700 x 600 before it answers.
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    RECT smallest{0, 0, 300, 200};
    // The expected frame is worked out from the window's actual styles. The adjusted rectangle
    // grows to the left and above 0 as well, which is why the checks subtract left from right and
    // top from bottom.
    AdjustWindowRectEx(&smallest, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    EXPECT_EQ(info.ptMinTrackSize.x, smallest.right - smallest.left);
    EXPECT_EQ(info.ptMinTrackSize.y, smallest.bottom - smallest.top);
    RECT largest{0, 0, 700, 600};
    AdjustWindowRectEx(&largest, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    EXPECT_EQ(info.ptMaxTrackSize.x, largest.right - largest.left);
}

TEST_F(Win32WindowOptionsTest, FullscreenCoversTheMonitorAndReturns) {
    window_options options;
    options.width = 640;
    options.height = 480;
    HWND window = Open(options);
    SetFullscreen(true);
    EXPECT_TRUE(IsFullscreen());
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the structure's size is filled in first.
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const LONG screen_width = monitor.rcMonitor.right - monitor.rcMonitor.left;
    // The state flips at once, but the new size arrives through window messages, so the frame size
    // is awaited while they are pumped. The target is the full monitor width and not the work area
    // beside the taskbar.
    EXPECT_TRUE(PumpUntil([&] { return FrameSize().width == screen_width; }));
    EXPECT_NE(GetWindowLongPtrW(window, GWL_STYLE) & WS_POPUP, 0);

    SetFullscreen(false);
    EXPECT_FALSE(IsFullscreen());
    // Leaving fullscreen must bring back both the 640 x 480 client area and, below, the caption
    // that the popup style had replaced.
    EXPECT_TRUE(PumpUntil([&] { return FrameSize().width == 640 && FrameSize().height == 480; }));
    EXPECT_NE(GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION, 0);
}

TEST_F(Win32WindowOptionsTest, SetWindowTitleReplacesTheTitle) {
    HWND window = Open({});
    EXPECT_TRUE(SetWindowTitle("Notizen \xE2\x98\x83"));
    // The byte C3 opens a two-byte sequence and "(" cannot continue it. The call refuses the text
    // and the earlier title stays, as the next check shows.
    EXPECT_FALSE(SetWindowTitle("bad \xC3("));
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(std::wstring(title), L"Notizen \x2603");
}

TEST_F(Win32WindowOptionsTest, TheProgramsCursorIsTheSystemCursorOfItsShape) {
    window_options options;
    options.width = 400;
    options.height = 300;
    HWND window = Open(options);
    const std::pair<cursor_kind, LPCWSTR> cases[] = {
        {cursor_kind::text, IDC_IBEAM},         {cursor_kind::hand, IDC_HAND},
        {cursor_kind::crosshair, IDC_CROSS},    {cursor_kind::not_allowed, IDC_NO},
        {cursor_kind::resize_west_east, IDC_SIZEWE}, {cursor_kind::arrow, IDC_ARROW},
    };
    for (const auto& [kind, name] : cases) {
        SetCursorShape(kind);
        // The window's cursor request answers with it wherever the system asks over the client.
        SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        // LoadCursorW without a module hands out the system's shared cursor, so asking twice for
        // one shape gives the same handle and the two can be compared directly.
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, name)) << static_cast<int>(kind);
    }
    SetCursorShape(cursor_kind::hidden);
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // A hidden cursor is a null cursor, which still has to be set in answer to the request;
    // otherwise the arrow of the last case would stay.
    EXPECT_EQ(GetCursor(), nullptr);
}

// Puts UTF-16 text on the clipboard as another owner would.
bool PutClipboardText(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    // The format needs a terminating zero, hence the one extra unit: the eight units of the
    // greeting used below take (8 + 1) * 2 = 18 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text.c_str(), bytes);
    GlobalUnlock(block);
    // Once this succeeds the block belongs to the system, so it must not be freed here. The
    // clipboard also requires it to be movable memory.
    const bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    return set;
}

TEST_F(Win32WindowOptionsTest, ReadsTheClipboardsTextFromAnotherOwnerAndItsOwnOffer) {
    Open({});
    // The literal is split after DF because a hex escape takes every hex digit that follows, and
    // the "e" would become part of it. The UTF-8 literal below is split for the same reason.
    ASSERT_TRUE(PutClipboardText(L"Gr\x00FC\x00DF" L"e \xD83D\xDC4B"));
    clipboard_text read = ReadClipboardText();
    ASSERT_TRUE(read.available) << read.reason;
    EXPECT_EQ(read.utf8, "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x91\x8B");

    ASSERT_TRUE(OfferClipboardText("mine"));
    read = ReadClipboardText();
    ASSERT_TRUE(read.available) << read.reason;
    EXPECT_EQ(read.utf8, "mine");

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    // With no text on the clipboard the read reports it as unavailable with a reason, so a caller
    // can tell this from text that is merely empty.
    read = ReadClipboardText();
    EXPECT_FALSE(read.available);
    EXPECT_FALSE(read.reason.empty());
}

}  // namespace
}  // namespace nevrane
