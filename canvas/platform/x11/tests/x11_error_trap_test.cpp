// Protocol error traps and the connection's handler, on the test program's private server.
// GoogleTest comes before Xlib, whose macros (None, Bool) break it.
#include <gtest/gtest.h>

#include "canvas/platform/x11/x11_connection.h"
#include "canvas/platform/x11/x11_error_trap.h"
#include "canvas/platform/x11/x11_foreign_requests.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace nevrane {
namespace {

// No client made this window id: requests on it fail with BadWindow.
constexpr Window kNoSuchWindow = 0x1fffff0;

int errors_outside = 0;
// Xlib's default handler ends the process on a protocol error, so a counting handler that returns
// lets the test run go on. Xlib ignores the value returned.
int CountOutside(Display*, XErrorEvent*) {
    ++errors_outside;
    return 0;
}

// Xlib keeps one error handler for the whole process, not one per display. The fixture therefore
// saves the old handler before a test and restores it afterwards, so the counting handler does not
// leak into other tests.
class X11ErrorTrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        errors_outside = 0;
        before = XSetErrorHandler(&CountOutside);
    }
    void TearDown() override {
        XSetErrorHandler(before);
        if (display != nullptr) XCloseDisplay(display);
    }
    // The handler in place now (reading it means setting it, so it is put back at once).
    static XErrorHandler HandlerInPlace() {
        // Passing null installs Xlib's default handler and returns the one it replaces. No request
        // may come between the two calls, or its error could reach the default handler and end the
        // process.
        const XErrorHandler current = XSetErrorHandler(nullptr);
        XSetErrorHandler(current);
        return current;
    }

    Display* display = nullptr;
    XErrorHandler before = nullptr;
};

TEST_F(X11ErrorTrapTest, TakesTheErrorsOfItsRequestsAndPutsTheHandlerBack) {
    {
        x11_error_trap trap(display);
        EXPECT_TRUE(trap.succeeded());
        XMapWindow(display, kNoSuchWindow);
        // XMapWindow only queues its request and the test does not sync here, so succeeded()
        // itself has to wait for the server's answer before it can be false.
        EXPECT_FALSE(trap.succeeded());
        EXPECT_EQ(trap.error_code(), BadWindow);
        EXPECT_NE(HandlerInPlace(), &CountOutside);
    }
    EXPECT_EQ(HandlerInPlace(), &CountOutside);
    EXPECT_EQ(errors_outside, 0);
    // After the trap, errors reach the handler in place again.
    XMapWindow(display, kNoSuchWindow);
    // The error arrives asynchronously. Without this round trip the count could be read while it
    // is still 0.
    XSync(display, False);
    EXPECT_EQ(errors_outside, 1);
}

TEST_F(X11ErrorTrapTest, ErrorsOfEarlierRequestsAndOfOtherConnectionsAreNotTheTraps) {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XMapWindow(display, kNoSuchWindow);  // made before the trap, not yet answered
    {
        x11_error_trap trap(display);
        XSync(display, False);  // its error arrives while the trap lives
        XMapWindow(other, kNoSuchWindow);
        XSync(other, False);
        EXPECT_TRUE(trap.succeeded());
        // One error came from each connection, 1 + 1 = 2. Neither belongs to a request the trap
        // covers, so both had to be passed on to the handler that was in place before the trap.
        EXPECT_EQ(errors_outside, 2);
    }
    XCloseDisplay(other);
}

TEST_F(X11ErrorTrapTest, NestedTrapsEachTakeTheirOwnRequestsErrors) {
    // The outer trap lives until the end of the test body, so it is gone before TearDown restores
    // the handler and closes the display it uses.
    x11_error_trap outer(display);
    {
        x11_error_trap inner(display);
        XMapWindow(display, kNoSuchWindow);
        EXPECT_FALSE(inner.succeeded());
    }
    // The inner trap has already taken the BadWindow of its own request. It must not show up here
    // as well, although that request was made while the outer trap lived.
    EXPECT_TRUE(outer.succeeded());
    XUnmapWindow(display, kNoSuchWindow);
    EXPECT_FALSE(outer.succeeded());
    EXPECT_EQ(errors_outside, 0);
}

TEST(X11ConnectionErrors, AnErrorOutsideTrapsIsReportedAndTheHandlersGoBackOnClose) {
    // The handler is set before the connection opens, so it is the one the connection has to put
    // back on closing.
    const XErrorHandler before = XSetErrorHandler(&CountOutside);
    errors_outside = 0;
    std::string reported;
    {
        x11_connection connection;
        ASSERT_NE(connection.display(), nullptr);
        ::testing::internal::CaptureStderr();
        XMapWindow(connection.display(), kNoSuchWindow);
        // The sync brings the error in while stderr is still captured; otherwise the message could
        // be printed after the capture had ended.
        XSync(connection.display(), False);
        reported = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(reported.find("window.canvas: X protocol error: BadWindow"), std::string::npos) << reported;
    EXPECT_EQ(errors_outside, 0) << "an error of the connection is its own";
    // One call does both jobs: it restores the handler from before the test and returns the one
    // the closed connection left in place.
    const XErrorHandler after = XSetErrorHandler(before);
    EXPECT_EQ(after, &CountOutside);
}

TEST(X11ConnectionErrors, RequestsAboutWindowsOthersNamedFailQuietlyAndOnlyThey) {
    x11_connection connection;
    ASSERT_NE(connection.display(), nullptr);
    Display* display = connection.display();
    ::testing::internal::CaptureStderr();
    {
        // Both requests below are still unanswered when this scope closes, so their errors must be
        // matched to the requests made inside it, not to whether the scope is still alive.
        x11_foreign_requests foreign(display);
        XMapWindow(display, kNoSuchWindow);
        XChangeProperty(display, kNoSuchWindow, XA_PRIMARY, XA_STRING, 8, PropModeReplace, nullptr, 0);
    }
    // Answered only now, after the scope: still quiet.
    XSync(display, False);
    const std::string inside = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    // The same failing request made outside the scope must be reported, which shows that the
    // silence ended with the scope and does not depend on the window id.
    XMapWindow(display, kNoSuchWindow);
    XSync(display, False);
    const std::string after = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(inside, "");
    EXPECT_NE(after.find("BadWindow"), std::string::npos) << after;
}

TEST(X11ConnectionErrors, ATrapOffTheConnectionsThreadIsRefused) {
    x11_connection connection;
    ASSERT_NE(connection.display(), nullptr);
    std::string refusal;
    // The exception is caught inside the thread, because one that leaves a thread's function
    // terminates the process. The text is read only after join(), so the two threads never touch
    // the string at once.
    std::thread other([&] {
        try {
            x11_error_trap trap(connection.display());
        } catch (const std::logic_error& error) {
            refusal = error.what();
        }
    });
    other.join();
    EXPECT_NE(refusal.find("off the thread that opened it"), std::string::npos) << refusal;
    // The owning thread still sets traps.
    x11_error_trap trap(connection.display());
    XMapWindow(connection.display(), kNoSuchWindow);
    EXPECT_FALSE(trap.succeeded());
}

}  // namespace
}  // namespace nevrane
