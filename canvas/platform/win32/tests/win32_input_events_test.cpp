// Typed text, composition, drops, touch and pointer input on Win32, on a real window: drops are
// posted as the shell would post them, composition is driven through the input-method manager,
// text is sent as Unicode key input, and touch and pointer messages are crafted with
// replacement readers (neither Wine nor a machine without a touch screen or pen makes any).
#include "nevrane/canvas/canvas.h"
#include "canvas/platform/win32/tests/shell_drop.h"
#include "canvas/platform/win32/tests/win32_test_support.h"
#include "canvas/platform/win32/win32_input_readers.h"
#include "canvas/platform/win32/win32_message_numbers.h"
#include "nevrane/runtime/runtime_error.h"

#include <imm.h>

#include <new>
#include <string>
#include <vector>

namespace nevrane {
namespace {

// Feeds Win32 input messages and system key input to a real canvas window and checks what the
// canvas calls then report. Posted and injected input needs the message pump before its result can
// be read; messages sent with SendMessageW have been handled when the call returns. Touch and
// pointer data come through a shared table of function pointers, Win32InputReaders(), whose
// entries the tests replace. The fixture copies that table when it is built and puts it back in
// TearDown, so a replacement does not reach the next test.
class Win32InputEventsTest : public Win32CanvasTest {
protected:
    // Also covers a test that leaves early: the extra info belongs to the thread and would
    // otherwise mark mouse messages in later tests.
    void TearDown() override {
        Win32InputReaders() = saved_readers_;
        SetMessageExtraInfo(0);
        Win32CanvasTest::TearDown();
    }
    // Waits for two separate states, the system's foreground window and the canvas's own focused
    // field. It throws because GoogleTest's fatal assertions cannot be used in a function that
    // returns a value.
    canvas_window& ForegroundWindow() {
        canvas_window& window = OpenTestWindow("input events");
        SetForegroundWindow(Handle(window));
        if (!PumpUntil([&] { return GetForegroundWindow() == Handle(window) && window.focused; })) {
            throw std::runtime_error("the test window never came to the foreground");
        }
        return window;
    }

private:
    win32_input_readers saved_readers_ = Win32InputReaders();
};

TEST_F(Win32InputEventsTest, PostedDropsGiveOnePathOrTheCount) {
    canvas_window& window = OpenTestWindow();
    PostMessageW(Handle(window), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeShellDrop({L"C:\\tmp\\caf\u00E9.txt"})), 0);
    // A sequence of 0 means that no drop has arrived yet.
    ASSERT_TRUE(PumpUntil([&] { return window.drop_sequence != 0; }));
    file_drop drop = LastFileDrop();
    EXPECT_EQ(drop.count, 1u);
    EXPECT_EQ(drop.path, "C:\\tmp\\caf\xC3\xA9.txt");
    EXPECT_EQ(window.last_event_kind, event_file_dropped);

    // The sequence is already nonzero after the first drop, so the second wait has to look for a
    // change from this value; waiting for nonzero again would return at once with the old drop.
    const std::uint64_t first = drop.sequence;
    PostMessageW(Handle(window), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeShellDrop({L"C:\\a", L"C:\\b"})), 0);
    ASSERT_TRUE(PumpUntil([&] { return window.drop_sequence != first; }));
    drop = LastFileDrop();
    // With two files the drop carries the count alone: the path is empty, not the first of the
    // two.
    EXPECT_EQ(drop.count, 2u);
    EXPECT_EQ(drop.path, "");
    EXPECT_EQ(window.event_payload_first, 0u);
}

TEST_F(Win32InputEventsTest, CompositionThroughTheInputMethodManager) {
    canvas_window& window = ForegroundWindow();
    const HWND hwnd = Handle(window);
    // The caret is placed before the composition starts; the input method's window is expected at
    // the same point, 40, 60, further down.
    SetCaretRect(40, 60, 18);
    HIMC context = ImmGetContext(hwnd);
    ASSERT_NE(context, nullptr);
    ImmSetOpenStatus(context, TRUE);
    // The length is in bytes, not characters: two UTF-16 units of two bytes each give 4.
    ASSERT_TRUE(ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(L"k\u00E1"), 4, nullptr, 0));
    EXPECT_TRUE(PumpUntil([&] { return window.text.composing && window.text.composition == "k\xC3\xA1"; }))
        << "composition " << window.text.composition;
    COMPOSITIONFORM form{};
    // The position is checked only when the input method reports one.
    if (ImmGetCompositionWindow(context, &form)) {
        EXPECT_EQ(form.ptCurrentPos.x, 40);
        EXPECT_EQ(form.ptCurrentPos.y, 60);
    }
    // Completing turns the composition into its result string, which should move the text from the
    // composition to the typed text.
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    ImmReleaseContext(hwnd, context);
    EXPECT_TRUE(PumpUntil([&] { return !window.text.composing && window.text.typed.find("k\xC3\xA1") == 0; }));
    // Drains what is still queued, so that a second copy sent as characters would show up in the
    // typed text read next.
    PumpMessages();
    // The result arrives once, though the system also sends it as characters afterwards.
    EXPECT_EQ(ReadTypedText().text, "k\xC3\xA1");
    EXPECT_EQ(Composition().text, "");
}

// SendInput delivers keys to whichever window has the keyboard focus, hence the foreground window.
TEST_F(Win32InputEventsTest, UnicodeKeyInputIsTypedText) {
    canvas_window& window = ForegroundWindow();
    std::vector<INPUT> inputs;
    // Four UTF-16 units, as the emoji takes a surrogate pair; with a press and a release for each,
    // eight inputs are sent.
    for (const wchar_t unit : std::wstring(L"a\u00E9\xD83D\xDE00")) {
        for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            // With KEYEVENTF_UNICODE the scan code field carries the UTF-16 unit and the virtual
            // key stays 0.
            input.ki.wScan = unit;
            input.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(input);
        }
    }
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    // Seven bytes of UTF-8 are expected: 1 for the a, 2 for the accented e and 4 for the emoji,
    // whose two halves must be joined first.
    EXPECT_TRUE(PumpUntil([&] { return window.text.typed.size() >= 7; })) << window.text.typed;
    EXPECT_EQ(ReadTypedText().text, "a\xC3\xA9\xF0\x9F\x98\x80");
}

// Replacement readers: pointer 7 is a pen at half pressure, 8 a finger; the touch list has two
// contacts.
std::vector<HANDLE> g_closed_touch_data;
// Fails for other ids, so a wrongly decoded pointer id cannot pass for a pen or a finger.
BOOL WINAPI CraftedPointerType(UINT32 id, DWORD* type) {
    if (id != 7 && id != 8) return FALSE;
    *type = id == 7 ? win32_pointer_pen : win32_pointer_touch;
    return TRUE;
}
BOOL WINAPI CraftedPenInfo(UINT32 id, win32_pen_info* info) {
    if (id != 7) return FALSE;
    info->pen_mask = 1;
    // Windows gives pen pressure from 0 to 1024; the canvas event uses thousandths, so 512 is
    // expected as 500.
    info->pressure = 512;
    return TRUE;
}
// Succeeds only for the count sent in the message and the exact structure size, so it also checks
// the arguments the window procedure passes.
BOOL WINAPI CraftedTouchInputs(HANDLE, UINT count, win32_touch_input* inputs, int size) {
    if (count != 2 || size != static_cast<int>(sizeof(win32_touch_input))) return FALSE;
    inputs[0] = {};
    // Touch positions are in hundredths of a screen pixel: 30000 is x 300 and 20000 is y 200.
    inputs[0].x = 30000;
    inputs[0].y = 20000;
    inputs[0].id = 11;
    inputs[0].flags = 2;  // down
    inputs[1] = inputs[0];
    inputs[1].id = 12;
    inputs[1].flags = 1;  // moved
    return TRUE;
}
// Records the handle instead of closing it, since the tests pass a made-up value that the system
// never issued.
BOOL WINAPI CraftedCloseTouch(HANDLE touch) {
    g_closed_touch_data.push_back(touch);
    return TRUE;
}

TEST_F(Win32InputEventsTest, CraftedPointerTouchAndSynthesisedMouseMessages) {
    canvas_window& window = OpenTestWindow();
    const HWND hwnd = Handle(window);
    win32_input_readers& readers = Win32InputReaders();
    readers.get_pointer_type = &CraftedPointerType;
    readers.get_pointer_pen_info = &CraftedPenInfo;
    readers.get_touch_input_info = &CraftedTouchInputs;
    readers.close_touch_input_handle = &CraftedCloseTouch;
    // Pointer messages carry screen coordinates. Adding the client origin to 50, 60 lets the test
    // expect exactly those client coordinates wherever the window stands.
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);

    const LPARAM at = MAKELPARAM(origin.x + 50, origin.y + 60);
    // The low word of wparam is the pointer id, so 7 leads through both the type reader and the
    // pen reader.
    EXPECT_EQ(SendMessageW(hwnd, kMessagePointerDown, MAKEWPARAM(7, 0x0016), at), 0);
    pointer_event event = LastPointerEvent();
    EXPECT_EQ(event.kind, pointer_kind_down);
    EXPECT_EQ(event.type, 3);
    EXPECT_EQ(event.pressure, 500);
    EXPECT_EQ(event.client_x, 50);
    EXPECT_EQ(event.client_y, 60);
    EXPECT_EQ(PointerDownSnapshot().id, 7);
    // Pointer 8 never went down, yet its release is still reported, with the type of a finger.
    SendMessageW(hwnd, kMessagePointerUp, MAKEWPARAM(8, 0), at);
    EXPECT_EQ(LastPointerEvent().type, 2);
    EXPECT_EQ(LastPointerEvent().kind, pointer_kind_up);

    const auto touch_data = reinterpret_cast<HANDLE>(0x5151);
    // The list is global and may hold handles from an earlier test.
    g_closed_touch_data.clear();
    // For a touch message wparam is the number of contacts and lparam the handle to their data.
    EXPECT_EQ(SendMessageW(hwnd, kMessageTouch, 2, reinterpret_cast<LPARAM>(touch_data)), 0);
    EXPECT_EQ(TouchCount(), 2u);
    // Contacts are handled in list order, so the moved contact 12 is the last event, while the
    // down snapshot below still holds contact 11, at 30000 / 100 = 300 less the client origin.
    EXPECT_EQ(LastPointerEvent().id, 12);
    EXPECT_EQ(PointerDownSnapshot().client_x, 300 - origin.x);
    // The handle must be closed exactly once, after its contacts have been read.
    EXPECT_EQ(g_closed_touch_data, std::vector<HANDLE>{touch_data});

    // The mouse move the system makes up from that touch is ignored.
    const std::uint64_t sequence = LastPointerEvent().sequence;
    // The window belongs to this thread, so SendMessageW calls its procedure directly and the
    // procedure sees this extra info.
    SetMessageExtraInfo(static_cast<LPARAM>(0xFF515780));
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    SetMessageExtraInfo(0);
    EXPECT_EQ(LastPointerEvent().sequence, sequence);
    // The same move without the mark is accepted, which shows that the extra info decides and not
    // the position.
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(LastPointerEvent().client_x, 5);
}

// Throws inside the window procedure, at the point where touch data is read.
BOOL WINAPI ExhaustedTouchInputs(HANDLE, UINT, win32_touch_input*, int) { throw std::bad_alloc(); }

TEST_F(Win32InputEventsTest, AnAllocationFailureInTheProcedureReachesTheProgramAsTheRuntimesError) {
    canvas_window& window = OpenTestWindow();
    Win32InputReaders().get_touch_input_info = &ExhaustedTouchInputs;
    Win32InputReaders().close_touch_input_handle = &CraftedCloseTouch;
    // Posted, not sent, so that the procedure runs during PumpMessages and the failure has to come
    // out of that call.
    PostMessageW(Handle(window), kMessageTouch, 1, 0x5151);
    try {
        PumpMessages();
        ADD_FAILURE() << "the failure stayed in the window procedure";
    } catch (const kelm_runtime_exception& error) {
        EXPECT_EQ(std::string(error.what()), "window.canvas: window/canvas runtime callback failed: std::bad_alloc");
    }
    // Raised once; the canvas goes on.
    EXPECT_NO_THROW(PumpMessages());
    EXPECT_TRUE(window.open);
}

}  // namespace
}  // namespace nevrane
