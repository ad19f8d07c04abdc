// Behaviour that needs a display of its own: with a window manager, without any server, with a
// resource database, and when the server dies under a running program.
#include "nevrane/canvas/canvas.h"
#include "canvas/platform/x11/tests/private_x_server.h"
#include "canvas/platform/x11/tests/x11_test_support.h"
#include "nevrane/runtime/runtime_error.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace nevrane {
namespace {

// Looks the window up afresh on each call and dereferences the result, so the current id must name
// a window the runtime still holds.
canvas_window& Current() { return *FindWindow(Runtime().current_window_id); }

TEST(X11NoServer, OpeningWithoutAnXServerRaisesTheCreationError) {
    display_scope scope(":4093");  // nothing listens there
    try {
        OpenWindow("t", 0);
        FAIL() << "no error raised";
    } catch (const kelm_runtime_exception& error) {
        EXPECT_STREQ(error.what(), "window.canvas: failed to create window/canvas window");
    }
    // The failed opening must leave no half-made window in the runtime.
    EXPECT_TRUE(Runtime().windows.empty());
}

TEST(X11ResourceDatabase, XftDpiSetsTheScale) {
    private_x_server server(false);
    ASSERT_TRUE(server.started());
    Display* display = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(display, nullptr);
    // The text has the form of a resource database, one "name:<tab>value" per line. The DPI entry
    // is second, so it has to be found past another one.
    const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t144\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    // The server must have the property before the program connects and reads it.
    XSync(display, False);
    {
        display_scope scope(server.display_name());
        OpenWindow("t", 0);
        // 144 dpi against the usual 96 is 1.5, hence 150 percent.
        EXPECT_EQ(Current().scale_percent, 150);
        EXPECT_EQ(Current().monitor_index, 1);
        // The database is read again only once the root window's change notice has arrived.
        const std::string larger = "Xft.dpi:\t192\n";
        XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(larger.data()), static_cast<int>(larger.size()));
        XSync(display, False);
        // Nothing has been pumped since the property changed, so even an explicit update still
        // works from 144 and gives 150.
        UpdateWindowScale(Current());
        EXPECT_EQ(Current().scale_percent, 150);
        // Pumping lets the change notice in, and a following update reads the new value: 192 / 96
        // = 2, so 200 percent.
        EXPECT_TRUE(PumpUntil([] {
            UpdateWindowScale(Current());
            return Current().scale_percent == 200;
        }));
        // Without the resource the scale is the default's.
        XDeleteProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER);
        XSync(display, False);
        EXPECT_TRUE(PumpUntil([] {
            UpdateWindowScale(Current());
            return Current().scale_percent == 100;
        }));
        EXPECT_EQ(Current().scale_percent, 100);
    }
    XCloseDisplay(display);
}

class X11WindowManagerTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so each one gets its own server and window
    // manager. The display scope inside a test ends before them.
    private_x_server server{true};
    void SetUp() override { ASSERT_TRUE(server.started()) << "Xvfb with openbox did not start"; }
};

TEST_F(X11WindowManagerTest, ActiveWindowDecidesTheForeground) {
    display_scope scope(server.display_name());
    OpenWindow("managed", 0);
    // Both must hold at the start, or the loss of the foreground further down would prove nothing.
    ASSERT_TRUE(PumpUntil([] { return AnyWindowForeground() && Current().focused; }));

    // Another client's window that the window manager activates takes the foreground.
    Display* other = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(other, nullptr);
    const Window stranger = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 200, 200, 0, 0, 0);
    XMapWindow(other, stranger);
    XSync(other, False);
    EXPECT_TRUE(PumpUntil([] { return !AnyWindowForeground(); }));
    // Without the foreground the input calls answer as if there were no mouse or keyboard.
    EXPECT_EQ(MouseX(), -1);
    EXPECT_FALSE(KeyPressed("space"));
    XDestroyWindow(other, stranger);
    XCloseDisplay(other);
    // Once the other window is gone, the window manager activates the program's window again
    // without any request from the test.
    EXPECT_TRUE(PumpUntil([] { return AnyWindowForeground(); }));
}

TEST_F(X11WindowManagerTest, ClosingFromTheWindowManagerArrivesAsTheCloseMessage) {
    display_scope scope(server.display_name());
    OpenWindow("managed", 0);
    ASSERT_TRUE(PumpUntil([] { return Current().focused; }));
    Display* other = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(other, nullptr);
    // Zeroed, so the data fields not set below, such as the timestamp, are sent as 0.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(Current().window);
    event.xclient.message_type = XInternAtom(other, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[1] = 2;  // a pager asks
    // Sent to the root window with these masks, the request reaches the window manager rather than
    // the program. The window manager then asks the program to close.
    XSendEvent(other, DefaultRootWindow(other), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(other, False);
    XCloseDisplay(other);
    EXPECT_TRUE(PumpUntil([] { return Current().close_requested; }));
    // The request alone marks the window as no longer open; the test never closes it.
    EXPECT_FALSE(Current().open);
    EXPECT_FALSE(CurrentWindowStillOpen());
}

TEST_F(X11WindowManagerTest, MinimisingReportsAOnePixelClientAreaAndRestoringTheRealOne) {
    display_scope scope(server.display_name());
    OpenWindow("managed", 0);
    ASSERT_TRUE(PumpUntil([] { return Current().focused; }));
    Platform().show_window(Current().window, show_command::minimize);
    EXPECT_TRUE(PumpUntil([] { return Current().minimized; }));
    // The size while minimised is 1 by 1 rather than 0 by 0, so a frame begun now still has an
    // area.
    EXPECT_EQ(Current().client_width, 1);
    EXPECT_EQ(Current().client_height, 1);
    BeginFrame(0, 0, 0);  // a minimised frame still works
    EndFrame();
    Platform().show_window(Current().window, show_command::restore);
    EXPECT_TRUE(PumpUntil([] { return !Current().minimized; }));
    EXPECT_EQ(Current().client_width, 1000);
    EXPECT_EQ(Current().client_height, 700);
}

TEST_F(X11WindowManagerTest, MovesByTheWindowManagerAreReportedAsClientPositions) {
    display_scope scope(server.display_name());
    OpenWindow("managed", 0);
    ASSERT_TRUE(PumpUntil([] { return Current().focused; }));
    Display* other = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(other, nullptr);
    const Window window = static_cast<Window>(Current().window);
    // Asks the server where the client area's corner lies on the root window. The window's own
    // position would not do, because a window manager may put it inside a frame and it then counts
    // from there.
    auto client_origin = [&] {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(other, window, DefaultRootWindow(other), 0, 0, &x, &y, &child);
        return std::pair<int, int>{x, y};
    };
    EXPECT_TRUE(PumpUntil([&] { return std::pair{Current().window_x, Current().window_y} == client_origin(); }));
    XMoveWindow(other, window, 200, 150);
    XSync(other, False);
    // The window manager handles the move and may allow for its decorations, so the corner need
    // not land on 200, 150. The reported position is compared with the server's answer instead,
    // and a corner still at x = 0 is not accepted.
    EXPECT_TRUE(PumpUntil([&] {
        const auto origin = client_origin();
        return origin.first != 0 && std::pair{Current().window_x, Current().window_y} == origin;
    }));
    XCloseDisplay(other);
}

TEST(X11LostConnection, TheProgramEndsWithStatusOneAndOneLine) {
    private_x_server server(false);
    ASSERT_TRUE(server.started());
    int ready[2];
    int errors[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(errors), 0);
    // The program runs in a child because losing the server ends the whole process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(errors[0]);
        dup2(errors[1], STDERR_FILENO);
        setenv("DISPLAY", server.display_name().c_str(), 1);
        // The child sets up its own platform and a fresh runtime after the fork, so it uses
        // nothing of either that the parent may have had.
        install_platform(create_native_platform());
        reset_runtime_for_testing();
        OpenWindow("doomed", 0);
        const char byte = 1;
        // Status 3 keeps this failure apart from the expected status 1.
        if (write(ready[1], &byte, 1) != 1) _exit(3);
        // Has no way out of its own: the child leaves it only when the lost connection ends the
        // process.
        for (;;) {
            BeginFrame(0, 0, 0);
            DrawRectRgba(0, 0, 10, 10, 255, 255, 255);
            EndFrame();
            SleepCancellable(5);
        }
    }
    // With its own copies of the write ends open, the parent would never see end of file on either
    // pipe.
    close(ready[1]);
    close(errors[1]);
    char byte = 0;
    pollfd wait_ready{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&wait_ready, 1, 20000), 1);
    // poll also returns 1 when the child has died and the pipe hung up. The read then gives 0, and
    // the test stops here.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    server.kill_server();

    int status = 0;
    bool ended = false;
    // A thousand turns of 10 ms wait about 10 seconds; waitpid gives 0 while the child still runs.
    for (int i = 0; i < 1000 && !ended; ++i) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        // A hung child is killed and collected first, so that reading its errors below comes to an
        // end. The failure is reported after that.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    std::string stderr_text;
    char buffer[256];
    for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) > 0;)
        stderr_text.append(buffer, static_cast<std::size_t>(n));
    close(ready[0]);
    close(errors[0]);
    ASSERT_TRUE(ended) << "the program hung after the X server died";
    // The exit status means something only if the child exited by itself, so this comes first.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The whole output is compared, so any further line, from Xlib for instance, fails the test.
    EXPECT_EQ(stderr_text, "window.canvas: lost the connection to the X server\n");
}

}  // namespace
}  // namespace nevrane
