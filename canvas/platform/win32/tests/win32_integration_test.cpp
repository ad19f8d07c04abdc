// Pointer lock, delayed clipboard text and lifecycle messages on a real Win32 window (under
// Wine here): the clipboard asks for the text only when read, raw motion adds up inside the
// clipped cursor, and the system's messages fill the lifecycle record.
#include "nevrane/canvas/canvas.h"
#include "canvas/services/clipboard_offer.h"
#include "canvas/services/lifecycle_record.h"
#include "canvas/platform/win32/tests/win32_test_support.h"

#include <atomic>
#include <string>
#include <thread>

namespace nevrane {
namespace {

// Exercises the delayed clipboard offer, pointer lock and the lifecycle record against the real
// system. The offer and the record are shared state that outlives a window, so the fixture clears
// both before and after each test. Clipboard reads run on a second thread while the test's thread
// pumps, because the window that owns the offer must answer the request for its text.
class Win32IntegrationTest : public Win32CanvasTest {
protected:
    void SetUp() override {
        Win32CanvasTest::SetUp();
        ClipboardOffer() = {};
        LifecycleRecord() = {};
    }
    // The base class goes first: closing a window can still change the offer, as the
    // owner-destroyed test shows, so clearing earlier could leave traces behind.
    void TearDown() override {
        Win32CanvasTest::TearDown();
        ClipboardOffer() = {};
        LifecycleRecord() = {};
    }
    canvas_window& ForegroundWindow() { return OpenForegroundWindow("integration"); }
    // The clipboard's Unicode text read on another thread, which waits for this one to render
    // it: this thread pumps meanwhile.
    std::wstring ReadClipboardElsewhere() {
        std::wstring text;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            // Another program may hold the clipboard for a moment, so opening is tried up to 100
            // times, 10 ms apart, about a second in all.
            for (int attempt = 0; attempt < 100 && !OpenClipboard(nullptr); ++attempt) Sleep(10);
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                    // Copied while the memory is locked; the handle belongs to the clipboard and
                    // is not freed here.
                    text = chars;
                    GlobalUnlock(data);
                }
            }
            CloseClipboard();
            // Set after the clipboard is closed, so a second read can follow at once.
            done = true;
        });
        PumpUntil([&] { return done.load(); }, 10000);
        // Joining comes before the text is returned: the thread writes to this function's locals.
        reader.join();
        return text;
    }
};

TEST_F(Win32IntegrationTest, AnotherThreadsReadRendersTheTextOnce) {
    ForegroundWindow();
    ASSERT_TRUE(OfferClipboardText("nevrane clipboard \xC3\xBC"));
    // Offering places no text yet; the count rises when somebody reads.
    EXPECT_EQ(ReadClipboardOffer().rendered, 0u);
    EXPECT_EQ(ReadClipboardElsewhere(), L"nevrane clipboard \u00FC");
    // The second read is served from the text the clipboard now holds, so the count stays at 1.
    EXPECT_EQ(ReadClipboardElsewhere(), L"nevrane clipboard \u00FC");
    const clipboard_offer_state state = ReadClipboardOffer();
    EXPECT_EQ(state.rendered, 1u);
    EXPECT_EQ(state.last_event, clipboard_event_rendered);
    EXPECT_TRUE(state.active);
}

TEST_F(Win32IntegrationTest, AnotherOwnerEndsTheOffer) {
    ForegroundWindow();
    ASSERT_TRUE(OfferClipboardText("mine"));
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(OpenClipboard(other));
    // Emptying makes the other window the owner and tells the previous one that its offer is over.
    EmptyClipboard();
    CloseClipboard();
    PumpUntil([] { return !ReadClipboardOffer().active; });
    const clipboard_offer_state state = ReadClipboardOffer();
    EXPECT_FALSE(state.active);
    EXPECT_EQ(state.last_event, clipboard_event_released);
    // Nobody read the text, so it was never rendered.
    EXPECT_EQ(state.rendered, 0u);
    DestroyWindow(other);
}

TEST_F(Win32IntegrationTest, DestroyingTheOwnerRendersTheTextWhichStaysReadable) {
    ForegroundWindow();
    ASSERT_TRUE(OfferClipboardText("kept"));
    // Windows asks an owner that is being destroyed to render its delayed formats, the last chance
    // to supply the text. The offer therefore counts one rendering although nobody has read it.
    CloseAllWindows();
    const clipboard_offer_state state = ReadClipboardOffer();
    EXPECT_EQ(state.last_event, clipboard_event_owner_destroyed);
    EXPECT_EQ(state.rendered, 1u);
    // No canvas window is left to answer, so the text must come from the clipboard itself.
    EXPECT_EQ(ReadClipboardElsewhere(), L"kept");
}

TEST_F(Win32IntegrationTest, RelativeMovesGiveExactRawSumsInsideTheClippedCursor) {
    canvas_window& window = ForegroundWindow();
    RECT client{};
    GetClientRect(Handle(window), &client);
    // A RECT is passed as two points, which turns both corners into screen coordinates, the ones
    // the cursor calls use.
    MapWindowPoints(Handle(window), nullptr, reinterpret_cast<POINT*>(&client), 2);
    SetCursorPos((client.left + client.right) / 2, (client.top + client.bottom) / 2);
    ASSERT_TRUE(RequestPointerLock());
    auto move = [](int dx, int dy) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = dx;
        input.mi.dy = dy;
        input.mi.dwFlags = MOUSEEVENTF_MOVE;
        SendInput(1, &input, sizeof input);
    };
    for (int i = 0; i < 5; ++i) move(7, -3);
    // Far larger than the window, so the cursor stops at the clip edge while the raw sum must
    // still count the whole move.
    move(3000, 2000);
    long long x = 0;
    long long y = 0;
    PumpUntil([&] {
        // Motion may arrive over several pumps and is taken in parts, so the parts are added up: 5
        // * 7 + 3000 = 3035 and 5 * -3 + 2000 = 1985.
        const raw_motion_sums sums = TakeRawMotion();
        x += sums.dx;
        y += sums.dy;
        return x == 3035 && y == 1985;
    });
    EXPECT_EQ(x, 3035);
    EXPECT_EQ(y, 1985);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_GE(cursor.x, client.left);
    // The right and bottom edges of a client rectangle lie just outside it, hence the strict
    // comparison.
    EXPECT_LT(cursor.x, client.right);
    EXPECT_GE(cursor.y, client.top);
    EXPECT_LT(cursor.y, client.bottom);
    ReleasePointerLock();
}

TEST_F(Win32IntegrationTest, PowerAndSessionMessagesFillTheLifecycleRecord) {
    canvas_window& window = ForegroundWindow();
    // For power and session changes the recorded parameter is the message's wparam. The flag is
    // false for a suspend and true for the unlock below.
    EXPECT_EQ(SendMessageW(Handle(window), WM_POWERBROADCAST, PBT_APMSUSPEND, 0), 1);
    lifecycle_state state = ReadLifecycleRecord();
    EXPECT_EQ(state.kind, lifecycle_power);
    EXPECT_EQ(state.parameter, PBT_APMSUSPEND);
    EXPECT_FALSE(state.flag);
    EXPECT_EQ(state.window_id, window.id);
    SendMessageW(Handle(window), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    state = ReadLifecycleRecord();
    EXPECT_EQ(state.kind, lifecycle_session_change);
    EXPECT_EQ(state.parameter, static_cast<std::uint64_t>(WTS_SESSION_UNLOCK));
    EXPECT_TRUE(state.flag);
    // The answer 1 lets the session end. The reason comes in lparam here, and that is what the
    // record keeps as its parameter.
    EXPECT_EQ(SendMessageW(Handle(window), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 1);
    state = ReadLifecycleRecord();
    EXPECT_EQ(state.kind, lifecycle_query_end_session);
    EXPECT_EQ(state.parameter, static_cast<std::uint64_t>(ENDSESSION_LOGOFF));
    // A wparam of FALSE says that the session is not ending after all; the record's flag is true
    // in that case.
    EXPECT_EQ(SendMessageW(Handle(window), WM_ENDSESSION, FALSE, 0), 0);
    state = ReadLifecycleRecord();
    EXPECT_EQ(state.kind, lifecycle_end_session);
    EXPECT_TRUE(state.flag);
}

}  // namespace
}  // namespace nevrane
