// Keys, pointer, custom chrome and text on a private X server driven by xdotool as a user would,
// once without a window manager and once under openbox.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"
#include "canvas/platform/x11/tests/private_x_server.h"
#include "canvas/platform/x11/tests/x11_test_support.h"
#include "nevrane/runtime/runtime_error.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace nevrane {
namespace {

// Looks the record up anew on each call, so the lambdas handed to PumpUntil see the state at that
// moment and not an old copy. The result of FindWindow is dereferenced directly, so a window must
// have been opened first.
canvas_window& Current() { return *FindWindow(Runtime().current_window_id); }

// One frame of a program's loop: pump, draw, present, wait.
void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        BeginFrame(10, 11, 13);
        EndFrame();
        SleepCancellable(16);
    }
}

// The parameter chooses the setting: false is a bare server, true adds openbox. Two sides look at
// the server in each test: the canvas with its window, and the observer connection, which acts as
// another client and asks the server for the facts that the canvas's records are compared with.
class X11ChromeInputTest : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<private_x_server> server;
    Display* observer = nullptr;
    std::unique_ptr<display_scope> scope;

    bool WithWindowManager() const { return GetParam(); }

    void SetUp() override {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
        server = std::make_unique<private_x_server>(WithWindowManager());
        ASSERT_TRUE(server->started()) << "no private Xvfb" << (WithWindowManager() ? " with openbox" : "");
        observer = XOpenDisplay(server->display_name().c_str());
        ASSERT_NE(observer, nullptr);
        // This must come before OpenWindow, which is given no display of its own.
        scope = std::make_unique<display_scope>(server->display_name());
        OpenWindow("chrome", 0);
        const auto in_front = [] { return Current().focused && AnyWindowForeground(); };
        // A window manager that is still finishing its start may hand the focus elsewhere once.
        if (WithWindowManager() && !PumpUntil(in_front, 3)) RequestActivation();
        ASSERT_TRUE(PumpUntil(in_front)) << "the window did not take the focus when it was mapped" << FocusReport();
        RunFrames(2);
    }
    // Also runs after a skip or a failed assertion in SetUp, when members may still be null, hence
    // the check. The observer closes before the server stops, because by default Xlib ends the
    // whole process when a connection's server is gone.
    void TearDown() override {
        scope.reset();
        if (observer != nullptr) XCloseDisplay(observer);
        server.reset();
    }

    Window XWindow() { return static_cast<Window>(Current().window); }
    // Who holds the focus, for a failure message.
    std::string FocusReport() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(observer, &focus, &revert);
        return " (focus on window " + std::to_string(focus) + ", ours " + std::to_string(XWindow()) +
               ", focused flag " + std::to_string(Current().focused) + ", foreground " +
               std::to_string(AnyWindowForeground()) + ")";
    }
    // Asks the window manager to activate the window, as a click on it would.
    void RequestActivation() {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = XWindow();
        event.xclient.message_type = XInternAtom(observer, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager, on the user's behalf
        event.xclient.data.l[1] = CurrentTime;
        // Sent to the root window with the substructure masks, the event reaches the client that
        // selected those, which is the window manager; without one nobody would act on it.
        XSendEvent(observer, DefaultRootWindow(observer), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XSync(observer, False);
    }

    // Waits for xdotool to end, but the canvas takes in key and button events only when its
    // messages are pumped afterwards. A failed assertion here leaves only this helper, and the
    // test goes on. Needs at least one argument, since the message reads arguments[0].
    void Xdotool(std::vector<std::string> arguments) {
        std::vector<const char*> argv{"xdotool"};
        for (const auto& argument : arguments) argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        ASSERT_EQ(run_with_display(server->display_name(), argv.data()), 0) << "xdotool " << arguments[0];
    }

    // Real pointer motion, to a point of the client area.
    void PointerTo(int x, int y) {
        XWarpPointer(observer, 0, XWindow(), 0, 0, 0, 0, x, y);
        XSync(observer, False);
    }
    // From the point of the client area (x, y) to (x + dx, y + dy) in steps, as a hand moves.
    void DragBy(int x, int y, int dx, int dy) {
        PointerTo(x, y);
        const auto origin = ClientOrigin();
        Xdotool({"mousedown", "1"});
        RunFrames(6);
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i) {
            // Targets are on the root window and start from the origin taken before the press,
            // since coordinates relative to a window that follows the pointer would shift as it
            // moves. Multiplying before dividing makes the last step exact: for dy = -650 the
            // first is -81 and the eighth -650.
            XWarpPointer(observer, 0, DefaultRootWindow(observer), 0, 0, 0, 0, origin.first + x + dx * i / kSteps,
                         origin.second + y + dy * i / kSteps);
            XSync(observer, False);
            RunFrames(1);
        }
        // The window may have moved under the pointer: the release goes where the pointer is.
        Xdotool({"mouseup", "1"});
    }
    // Where the client area's top-left corner is on the screen, as the server says.
    std::pair<int, int> ClientOrigin() {
        int x = 0;
        int y = 0;
        Window child = 0;
        // Asked of the server by translation because a window manager may put the window inside a
        // frame, and its own x and y would then be relative to that frame.
        XTranslateCoordinates(observer, XWindow(), DefaultRootWindow(observer), 0, 0, &x, &y, &child);
        return {x, y};
    }
    std::pair<int, int> ClientSize() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(observer, XWindow(), &attributes);
        return {attributes.width, attributes.height};
    }
    // Compares for equality, so one press too many runs into the time limit instead of passing.
    // KeyPressed takes presses off this count, so call it only after waiting.
    bool PumpUntilPresses(key_code key, int count) {
        return PumpUntil([&] { return Current().key_presses[static_cast<std::size_t>(key)] == count; });
    }
};

TEST_P(X11ChromeInputTest, KeyPressesAreSeenOncePerPress) {
    Xdotool({"key", "r"});
    RunFrames(1);
    ASSERT_TRUE(PumpUntilPresses(key_code::r, 1));
    EXPECT_TRUE(KeyPressed("R"));
    RunFrames(1);
    EXPECT_FALSE(KeyPressed("R"));

    // The earlier press was used up by KeyPressed, so the count is 2 here and not 3. Two reads
    // take both and the third finds none; the letter's case makes no difference.
    Xdotool({"key", "r", "r"});
    ASSERT_TRUE(PumpUntilPresses(key_code::r, 2));
    EXPECT_TRUE(KeyPressed("r"));
    EXPECT_TRUE(KeyPressed("R"));
    EXPECT_FALSE(KeyPressed("R"));
    // Each press also typed its character.
    EXPECT_EQ(Current().text.typed, "rrr");
}

TEST_P(X11ChromeInputTest, AHeldKeyCountsOnePress) {
    Xdotool({"keydown", "r"});
    // The server repeats a held key after about two thirds of a second.
    const bool repeated = PumpUntil([] { return Current().event_repeat == 1; }, 5);
    // Released before the assertion on repeated, so a failure does not leave the key down.
    Xdotool({"keyup", "r"});
    ASSERT_TRUE(repeated) << "the held key did not repeat";
    ASSERT_TRUE(PumpUntil([] { return Current().last_event_kind == event_key_up; }));
    EXPECT_TRUE(KeyPressed("R"));
    EXPECT_FALSE(KeyPressed("R"));
}

TEST_P(X11ChromeInputTest, MousePositionIsThePointerInClientCoordinates) {
    Xdotool({"mousemove", "--window", std::to_string(XWindow()), "123", "45"});
    EXPECT_EQ(MouseX(), 123);
    EXPECT_EQ(MouseY(), 45);
    // Beyond the client area the coordinates go on past its edges.
    PointerTo(1050, 720);
    EXPECT_EQ(MouseX(), 1050);
    EXPECT_EQ(MouseY(), 720);
}

TEST_P(X11ChromeInputTest, WithAnotherClientsWindowInFrontNothingIsReportedOrConsumed) {
    // Made on the observer's connection, so to the canvas it belongs to a different client.
    const Window stranger = XCreateSimpleWindow(observer, DefaultRootWindow(observer), 0, 0, 300, 300, 0, 0, 0);
    XSelectInput(observer, stranger, KeyPressMask);
    XMapRaised(observer, stranger);
    XSync(observer, False);
    // A window manager focuses a new window by itself; without one its client does.
    if (!WithWindowManager()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The server rejects focus on a window that is not viewable, so mapping and syncing come
        // first.
        XSetInputFocus(observer, stranger, RevertToPointerRoot, CurrentTime);
        XSync(observer, False);
    }
    ASSERT_TRUE(PumpUntil([] { return !AnyWindowForeground(); }));
    PointerTo(200, 300);
    EXPECT_EQ(MouseX(), -1);
    EXPECT_EQ(MouseY(), -1);
    Xdotool({"key", "r"});
    RunFrames(3);
    EXPECT_FALSE(KeyPressed("R"));

    XDestroyWindow(observer, stranger);
    XSync(observer, False);
    if (!WithWindowManager()) {
        // With no window manager the focus falls back to the pointer root when its window is
        // destroyed, so the test hands it to our window itself.
        XSetInputFocus(observer, XWindow(), RevertToPointerRoot, CurrentTime);
        XSync(observer, False);
    }
    ASSERT_TRUE(PumpUntil([] { return AnyWindowForeground() && Current().focused; }));
    EXPECT_FALSE(KeyPressed("R")) << "the press the other window took is not ours";
    // The pointer has not moved since PointerTo(200, 300), so the real position shows again in
    // place of -1.
    EXPECT_EQ(MouseX(), 200);
    Xdotool({"key", "r"});
    EXPECT_TRUE(PumpUntil([] { return KeyPressed("R"); }));
}

TEST_P(X11ChromeInputTest, DraggingTheCaptionBandMovesTheWindow) {
    const auto before = ClientOrigin();
    DragBy(300, 25, 120, 80);
    const std::pair<int, int> expected{before.first + 120, before.second + 80};
    EXPECT_TRUE(PumpUntil([&] { return ClientOrigin() == expected; }))
        << "client origin " << ClientOrigin().first << "," << ClientOrigin().second << " expected " << expected.first
        << "," << expected.second;
    EXPECT_TRUE(PumpUntil([&] { return std::pair{Current().window_x, Current().window_y} == expected; }));
    EXPECT_EQ(ClientSize(), (std::pair{1000, 700}));
    // The press moved the window; the program saw no click.
    EXPECT_NE(Current().last_event_kind, event_pointer_down);
    EXPECT_NE(Current().last_event_kind, event_pointer_up);
    EXPECT_TRUE(Current().open);
}

TEST_P(X11ChromeInputTest, DraggingTheBottomRightCornerInwardsStopsAtTheMinimumSize) {
    const auto before = ClientOrigin();
    // Starts 4 pixels inside the corner of the 1000x700 client area. Followed all the way, the
    // drag would leave 100x50, so both sides must stop at the minimum of 320x240.
    DragBy(996, 696, -900, -650);
    screen_rect outer;
    EXPECT_TRUE(PumpUntil([&] {
        return Platform().window_rect(Current().window, outer) && outer.right - outer.left == 320 &&
               outer.bottom - outer.top == 240;
    })) << "outer size "
        << outer.right - outer.left << "x" << outer.bottom - outer.top;
    EXPECT_EQ(ClientOrigin(), before) << "the top-left corner stays";
    const auto client = ClientSize();
    EXPECT_TRUE(
        PumpUntil([&] { return Current().client_width == client.first && Current().client_height == client.second; }));
    // The minimum applies to the outer size. Without a window manager there is no frame around the
    // client area, so only then must the two be equal.
    if (!WithWindowManager()) {
        EXPECT_EQ(client, (std::pair{320, 240}));
    }
    EXPECT_FALSE(Current().resizing);
    RunFrames(1);  // frames go on at the new size
}

TEST_P(X11ChromeInputTest, AClickReleasedOnTheCloseZoneClosesTheWindow) {
    // The press lands in the middle of the window and only the release in the close zone, so it is
    // the place of the release that decides.
    PointerTo(500, 300);
    Xdotool({"mousedown", "1"});
    RunFrames(2);
    EXPECT_TRUE(Current().open) << "the press alone does nothing";
    PointerTo(980, 20);
    Xdotool({"mouseup", "1"});
    EXPECT_TRUE(PumpUntil([] { return Current().close_requested; }));
    EXPECT_FALSE(CurrentWindowStillOpen());
    XWindowAttributes attributes{};
    XGetWindowAttributes(observer, XWindow(), &attributes);
    EXPECT_NE(attributes.map_state, IsViewable) << "closing hides the window";
}

TEST_P(X11ChromeInputTest, MaximiseButtonAndCaptionDoubleClickToggleTheMaximisedState) {
    const auto maximized = [] { return Platform().window_maximized(Current().window); };
    // Wants the server's size and the canvas's record to agree, so the later click at client_width
    // - 70 is aimed with the new width.
    const auto filled = [&] { return ClientSize().first > 1000 && Current().client_width == ClientSize().first; };
    PointerTo(930, 20);
    Xdotool({"click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return maximized() && filled(); })) << "the maximise button did not maximise";
    // The button sits at the right end of the larger window now.
    PointerTo(Current().client_width - 70, 20);
    Xdotool({"click", "1"});
    ASSERT_TRUE(PumpUntil([&] {
        return !maximized() && ClientSize() == std::pair{1000, 700};
    })) << "the maximise button did not restore";

    PointerTo(400, 30);
    Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(PumpUntil([&] { return maximized() && filled(); })) << "a double-click on the caption did not maximise";
    EXPECT_TRUE(Current().open);
}

TEST_P(X11ChromeInputTest, AWindowDestroyedByAnotherClientIsNoLongerOpen) {
    XDestroyWindow(observer, XWindow());
    XSync(observer, False);
    EXPECT_TRUE(PumpUntil([] { return !CurrentWindowStillOpen(); }));
    EXPECT_FALSE(Current().open);
    EXPECT_FALSE(AnyWindowForeground());
    EXPECT_THROW(BeginFrame(0, 0, 0), kelm_runtime_exception);
}

TEST_P(X11ChromeInputTest, TextPixelsSitBetweenTheTopAndTheBaselineOfEachSize) {
    struct size_case {
        int size;
        int y;
        int baseline_offset;
    };
    // The offset is counted from y to the baseline, so the last lit row is y + offset - 1: 111,
    // 215 and 322 for the three cases.
    const size_case cases[] = {{100, 100, 12}, {300, 200, 16}, {330, 300, 23}};
    BeginFrame(0, 0, 0);
    for (const auto& c : cases) DrawTextStyled("HHHH", 100, c.y, c.size, 255, 255, 255);
    // Through the canvas's read-back: the text may still wait in the frame's batch.
    const frame_pixels frame = ReadFramePixels();
    EndFrame();
    const auto lit = [&](int x, int y) {
        // Four bytes per pixel, row by row; with white text on black the first byte is enough. In
        // a frame 1000 wide, (100, 111) is at 444400. The threshold of 128 leaves out faint edge
        // pixels.
        return frame.rgba[(static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4] >= 128;
    };
    for (const auto& c : cases) {
        int top = -1;
        int bottom = -1;
        int left = -1;
        // Searches rows 90 to 159, 190 to 259 and 290 to 359, which do not overlap, so no text is
        // counted for another.
        for (int y = c.y - 10; y < c.y + 60; ++y) {
            for (int x = 90; x < 400; ++x) {
                if (!lit(x, y)) continue;
                // Rows come in ascending order, so the first lit one is the top and the last one
                // seen is the bottom; left needs a comparison because each row starts again at 90.
                if (top < 0) top = y;
                bottom = y;
                if (left < 0 || x < left) left = x;
            }
        }
        ASSERT_GE(top, 0) << "no text pixels for size " << c.size;
        EXPECT_GE(top, c.y) << c.size;
        EXPECT_LE(top, c.y + 6) << c.size;
        EXPECT_EQ(bottom, c.y + c.baseline_offset - 1) << "the H stands on the baseline, size " << c.size;
        EXPECT_GE(left, 100) << c.size;
        EXPECT_LE(left, 104) << c.size;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11ChromeInputTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& manager) {
                             return manager.param ? std::string("Openbox") : std::string("NoWindowManager");
                         });

}  // namespace
}  // namespace nevrane
