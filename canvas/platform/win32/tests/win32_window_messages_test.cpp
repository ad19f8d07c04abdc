// The window's own messages, the answers the procedure gives the system (hit test, cursor,
// accessibility object, fixed results), drops, lifecycle and clipboard messages.
#include "canvas/chrome/hit_zone.h"
#include "canvas/platform/win32/tests/shell_drop.h"
#include "canvas/platform/win32/tests/win32_message_test_window.h"
#include "canvas/platform/win32/uia_provider.h"
#include "canvas/platform/win32/win32_message_numbers.h"

#include <cstring>
#include <string>
#include <vector>

namespace nevrane {
namespace {

using Win32WindowMessagesTest = Win32MessageTest;

// Each message is sent straight to the procedure, so its report is in the record when the send
// returns. The closing comparison takes the whole list in order, so a report too many, too few or
// out of place fails as well.
TEST_F(Win32WindowMessagesTest, WindowStateMessages) {
    // A position is signed. MAKELPARAM keeps the low 16 bits of -10, which is 0xFFF6, and the
    // expected "moved -10 20" holds only if the procedure sign-extends each half again.
    EXPECT_EQ(Send(WM_MOVE, 0, MAKELPARAM(-10, 20)), 0);
    EXPECT_EQ(Send(WM_SIZE, SIZE_MINIMIZED, 0), 0);
    EXPECT_EQ(Send(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(800, 600)), 0);
    // A size is unsigned, unlike the position above: 65535 is 0xFFFF and must stay 65535. Read
    // through the signed path of a move it would come out as -1.
    EXPECT_EQ(Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(65535, 1)), 0);
    EXPECT_EQ(Send(WM_SHOWWINDOW, FALSE, 0), 0);
    EXPECT_EQ(Send(WM_SETFOCUS), 0);
    EXPECT_EQ(Send(WM_KILLFOCUS), 0);
    RECT suggested{0, 0, 600, 450};
    // The new DPI fills both halves of wParam, and lParam points to the rectangle the system
    // suggests. The record carries the DPI itself, 144, not the 150 percent it amounts to, and the
    // expected list allows no move or resize report beside it.
    Send(kMessageDpiChanged, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    const std::vector<std::string> expected = {"moved -10 20",
                                               "resized 0 0 minimized",
                                               "resized 800 600 maximized",
                                               "resized 65535 1 restored",
                                               "shown 0",
                                               "focus 1",
                                               "focus 0",
                                               "scale 144"};
    EXPECT_EQ(Recorded().calls, expected);
}

TEST_F(Win32WindowMessagesTest, CloseIsOnlyARequestAndDestroyIsReported) {
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_TRUE(IsWindow(window)) << "the default procedure would have destroyed it";
    // DestroyWindow sends its messages before it returns, so the record can be read at once. The
    // two checks filter by prefix because destroying a window may report other changes too, and
    // each demands exactly one entry.
    DestroyWindow(window);
    EXPECT_EQ(Recorded().starting_with("close"), std::vector<std::string>{"close"});
    EXPECT_EQ(Recorded().starting_with("destroyed"), std::vector<std::string>{"destroyed"});
}

TEST_F(Win32WindowMessagesTest, FixedAnswers) {
    // A nonzero answer tells the system that the background is dealt with, so it leaves the window
    // marked as erased. This message adds nothing to the record, while the two composition
    // messages below do.
    EXPECT_EQ(Send(WM_ERASEBKGND), 1);
    EXPECT_EQ(Send(WM_IME_STARTCOMPOSITION), 0);
    EXPECT_EQ(Send(WM_IME_ENDCOMPOSITION), 0);
    EXPECT_EQ(Recorded().calls, (std::vector<std::string>{"composition started", "composition ended"}));
}

TEST_F(Win32WindowMessagesTest, HitTestAnswersTheCustomChromesCaptionAndClientArea) {
    // Hit tests carry screen coordinates. The recorded questions further down read 50 20 and 50
    // -5, so the procedure has to convert the point back to client coordinates before it asks for
    // a zone.
    const LPARAM at = ScreenLparam(50, 20);
    const LRESULT system = DefWindowProcW(window, WM_NCHITTEST, 0, at);
    const LPARAM on_frame = ScreenLparam(50, -5);  // on the system's own caption
    const LRESULT system_frame = DefWindowProcW(window, WM_NCHITTEST, 0, on_frame);
    EXPECT_EQ(system_frame, HTCAPTION);
    // Without the custom chrome the system answers.
    EXPECT_EQ(Send(WM_NCHITTEST, 0, at), system);
    // The canvas is asked for a zone first even when it has none to give, and only then does the
    // system's answer stand. That is why both points appear in the record.
    EXPECT_EQ(Send(WM_NCHITTEST, 0, on_frame), system_frame);
    EXPECT_EQ(Recorded().calls, (std::vector<std::string>{"zone? 50 20", "zone? 50 -5"}));
    struct zone_case {
        std::uint32_t zone;
        LRESULT answer;
    };
    // Only the caption zone gets a system meaning. Every other zone in the table, the close button
    // and the bottom right corner among them, answers as client area, so the system treats the
    // mouse there as ordinary client input.
    for (const zone_case c : {zone_case{zone_caption, HTCAPTION}, zone_case{zone_client, HTCLIENT},
                              zone_case{zone_close, HTCLIENT}, zone_case{zone_bottom_right, HTCLIENT}}) {
        Recorded().chrome_zone = c.zone;
        EXPECT_EQ(Send(WM_NCHITTEST, 0, at), c.answer) << "zone " << c.zone;
        // The zone also wins at the point the system itself calls its caption: with zone_close the
        // answer here is HTCLIENT, not the HTCAPTION found above.
        EXPECT_EQ(Send(WM_NCHITTEST, 0, on_frame), c.answer) << "zone " << c.zone;
    }
}

TEST_F(Win32WindowMessagesTest, NonClientSizeAndMinimumSizeAreTheSystems) {
    // With wParam FALSE the message takes one rectangle and rewrites it in place, from the
    // window's outer bounds to its client area. Both calls therefore need their own copy of the
    // same starting values.
    RECT system{100, 100, 500, 400};
    DefWindowProcW(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&system));
    RECT answered{100, 100, 500, 400};
    Send(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&answered));
    EXPECT_TRUE(EqualRect(&system, &answered));
    // Both structures start zeroed, so fields that the default procedure leaves alone compare
    // equal in the byte comparison below.
    MINMAXINFO system_limits{};
    DefWindowProcW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&system_limits));
    MINMAXINFO answered_limits{};
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&answered_limits));
    EXPECT_EQ(std::memcmp(&system_limits, &answered_limits, sizeof(MINMAXINFO)), 0);
    Recorded().chrome_zone = zone_client;  // the custom chrome changes none of it
    RECT with_chrome{100, 100, 500, 400};
    Send(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&with_chrome));
    EXPECT_TRUE(EqualRect(&system, &with_chrome));
}

TEST_F(Win32WindowMessagesTest, CursorRequestsOverTheClientArea) {
    // The low half of lParam holds the hit test result and the high half the mouse message that
    // caused the request. A TRUE answer stops the system from choosing a cursor of its own.
    const auto set_cursor = [&](WORD hit) {
        return Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(hit, WM_MOUSEMOVE));
    };
    Recorded().cursor_set = true;
    EXPECT_EQ(set_cursor(HTCLIENT), TRUE);
    EXPECT_EQ(set_cursor(HTCAPTION), TRUE);
    EXPECT_EQ(Recorded().calls.size(), 2u);
    // Over the frame's edges the system sets its sizing cursors without asking.
    set_cursor(HTBOTTOMRIGHT);
    EXPECT_EQ(Recorded().calls.size(), 2u);
    Recorded().cursor_set = false;
    // When the canvas sets no cursor, the request falls through to the system. The comparison call
    // goes directly to the default procedure and leaves no record, so the third "cursor?" comes
    // from the sent message alone.
    EXPECT_EQ(set_cursor(HTCLIENT), DefWindowProcW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(Recorded().calls, (std::vector<std::string>{"cursor?", "cursor?", "cursor?"}));
}

TEST_F(Win32WindowMessagesTest, OnlyTheAutomationRootRequestReachesTheBridge) {
    // Other object ids go to the default procedure with their own id.
    for (const LONG id : {LONG{OBJID_CLIENT}, LONG{OBJID_WINDOW}, LONG{-24}, LONG{5}}) {
        // The ids widen from LONG to LPARAM with their sign, so negative ids arrive sign-extended.
        // None of them may lead to a question about the root.
        Send(WM_GETOBJECT, 0, id);
    }
    EXPECT_TRUE(Recorded().calls.empty());
    // The root request with no root published is the default procedure's too.
    EXPECT_EQ(Send(WM_GETOBJECT, 0, kUiaRootObjectId), DefWindowProcW(window, WM_GETOBJECT, 0, kUiaRootObjectId));
    EXPECT_EQ(Recorded().calls, std::vector<std::string>{"root?"});

    accessible_description root;
    root.window_id = 1;
    root.name = u"root";
    uia_provider* provider = uia_provider::Create(window, root);
    ASSERT_NE(provider, nullptr);
    // The record holds the root as an opaque handle, so the provider's pointer is cast through an
    // integer. The provider has to stay alive while the requests below use it.
    Recorded().root = static_cast<native_accessible>(reinterpret_cast<std::uintptr_t>(provider));
    EXPECT_NE(Send(WM_GETOBJECT, 0, kUiaRootObjectId), 0);
    // The id as a zero-extended 32-bit value is the same request.
    EXPECT_NE(Send(WM_GETOBJECT, 0, static_cast<LPARAM>(static_cast<DWORD>(kUiaRootObjectId))), 0);
    // One question came from the request without a root and two from the requests with one. The
    // count must still be three after the OBJID_CLIENT request below.
    EXPECT_EQ(Recorded().starting_with("root?").size(), 3u);
    // With a root published, other ids still get the system's answer, never the root.
    EXPECT_EQ(Send(WM_GETOBJECT, 0, OBJID_CLIENT), DefWindowProcW(window, WM_GETOBJECT, 0, OBJID_CLIENT));
    EXPECT_EQ(Recorded().starting_with("root?").size(), 3u);
    provider->Detach();
}

TEST_F(Win32WindowMessagesTest, DropsGiveEveryPathAsUtf8) {
    // The two long paths sit on either side of the limit: this one has 32768 units, one too many,
    // and the next has 3 + 32764 = 32767, just enough.
    const std::wstring too_long(32768, L'a');
    const std::wstring longest = L"C:\\" + std::wstring(32764, L'p');
    const std::vector<std::wstring> paths = {L"C:\\tmp\\caf\u00E9 \xD83D\xDE00.txt", L"C:\\b", too_long, longest};
    EXPECT_EQ(Send(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeShellDrop(paths))), 0);
    ASSERT_EQ(Recorded().drops.size(), 1u);
    const std::vector<std::string>& dropped = Recorded().drops[0];
    ASSERT_EQ(dropped.size(), 4u);
    // The accented letter U+00E9 becomes two bytes. The surrogate pair D83D DE00 is the single
    // character U+1F600 and must become one sequence of four bytes, not two of three.
    EXPECT_EQ(dropped[0], "C:\\tmp\\caf\xC3\xA9 \xF0\x9F\x98\x80.txt");
    EXPECT_EQ(dropped[1], "C:\\b");
    // A path that is not read keeps its place as an empty string, so the list still has four
    // entries and the last path stays at index 3.
    EXPECT_EQ(dropped[2], "") << "a path past 32 767 units is not read";
    EXPECT_EQ(dropped[3].size(), 32767u);
}

TEST_F(Win32WindowMessagesTest, LifecycleMessagesHaveNamedKindsAndTheirAnswers) {
    struct lifecycle_case {
        UINT id;
        WPARAM wparam;
        LPARAM lparam;
        const char* expected;
        LRESULT answer;
    };
    // The number after the kind is the raw detail of the message: wParam for power and session
    // changes, the lParam flags for the end-of-session query. Activation and the end of a session
    // report 0. ENDSESSION_LOGOFF is 0x80000000 and is expected as the unsigned 2147483648, not as
    // a negative number.
    const lifecycle_case cases[] = {
        {WM_ACTIVATEAPP, TRUE, 0, "lifecycle activated 0", 0},
        {WM_ACTIVATEAPP, FALSE, 0, "lifecycle deactivated 0", 0},
        {WM_POWERBROADCAST, PBT_APMSUSPEND, 0, "lifecycle suspend 4", TRUE},
        {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0, "lifecycle resume 7", TRUE},
        {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, "lifecycle resume 18", TRUE},
        {WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0, "lifecycle power_changed 10", TRUE},
        {WM_WTSSESSION_CHANGE, 7, 0, "lifecycle lock 7", 0},
        {WM_WTSSESSION_CHANGE, 8, 0, "lifecycle unlock 8", 0},
        {WM_WTSSESSION_CHANGE, 5, 0, "lifecycle log_on 5", 0},
        {WM_WTSSESSION_CHANGE, 6, 0, "lifecycle log_off 6", 0},
        {WM_WTSSESSION_CHANGE, 3, 0, "lifecycle session_changed 3", 0},
        {WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF), "lifecycle session_ending_query 2147483648",
         TRUE},
        {WM_QUERYENDSESSION, 0, 0, "lifecycle session_ending_query 0", TRUE},
        {WM_ENDSESSION, TRUE, 0, "lifecycle session_ending 0", 0},
        {WM_ENDSESSION, FALSE, 0, "lifecycle session_end_cancelled 0", 0},
    };
    for (const lifecycle_case& c : cases) {
        // The record is cleared for every case, so the comparison below proves that one message
        // makes exactly one report.
        Recorded() = {};
        EXPECT_EQ(Send(c.id, c.wparam, c.lparam), c.answer) << c.expected;
        EXPECT_EQ(Recorded().calls, std::vector<std::string>{c.expected});
    }
}

TEST_F(Win32WindowMessagesTest, ClipboardMessages) {
    EXPECT_EQ(Send(WM_RENDERFORMAT, CF_UNICODETEXT), 0);
    EXPECT_EQ(Send(WM_RENDERFORMAT, CF_TEXT), 0);  // not a format the canvas offers
    EXPECT_EQ(Send(WM_RENDERALLFORMATS), 0);
    EXPECT_EQ(Send(WM_DESTROYCLIPBOARD), 0);
    // Four messages give three reports: the CF_TEXT request is answered with 0 like the others but
    // never reaches the canvas.
    EXPECT_EQ(Recorded().calls,
              (std::vector<std::string>{"clipboard render", "clipboard render all", "clipboard lost"}));
}

}  // namespace
}  // namespace nevrane
