// The canvas window on a real X server: creation, identity, pixel format and closing.
#include "nevrane/canvas/canvas.h"
#include "canvas/platform/x11/tests/x11_test_support.h"
#include "nevrane/runtime/runtime_error.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace nevrane {
namespace {

using X11WindowTest = X11CanvasTest;

// Returns the property's raw bytes, whatever its type, and an empty string when it is missing or
// the request fails. The 1024 units of 32 bits cap the text at 4096 bytes.
std::string Utf8Property(Display* display, ::Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr) {
        text.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    return text;
}

TEST_F(X11WindowTest, OpensA1000By700WindowFindableByItsClassWithAVerifiedSrgbFormat) {
    OpenWindow("Nevrane / Live neural graph", 0);
    canvas_window& window = TestWindow();
    ASSERT_TRUE(window.open);
    EXPECT_TRUE(window.strict_srgb_format);
    EXPECT_TRUE(window.srgb_framebuffer);

    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(observer(), XWindow(), &attributes));
    EXPECT_EQ(attributes.width, 1000);
    EXPECT_EQ(attributes.height, 700);
    EXPECT_EQ(Utf8Property(observer(), XWindow(), "_NET_WM_NAME"), "Nevrane / Live neural graph");
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(observer(), XWindow(), &hint));
    EXPECT_STREQ(hint.res_class, "ovra_window_input_canvas_window");
    // XGetClassHint allocates the two strings separately, and the caller frees each.
    XFree(hint.res_name);
    XFree(hint.res_class);
    // Both flags are set from events. Without a window manager the platform takes the focus itself
    // once the window is mapped, so focused may follow visible by some pumps.
    EXPECT_TRUE(PumpUntil([&] { return window.visible && window.focused; }));
}

TEST_F(X11WindowTest, ClosingDestroysTheNativeWindow) {
    OpenWindow("t", 0);
    // Kept before closing, because XWindow() needs a current window and throws without one.
    const ::Window x_window = XWindow();
    CloseAllWindows();
    XSync(observer(), False);
    // Asking about a destroyed window raises BadWindow, and Xlib's default handler would end the
    // process. The handler is shared by the whole process, so the old one is put back right after
    // the query.
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes{};
    EXPECT_FALSE(XGetWindowAttributes(observer(), x_window, &attributes));
    XSetErrorHandler(previous);
    EXPECT_FALSE(CurrentWindowStillOpen());
}

TEST_F(X11WindowTest, CloseRequestFromTheWindowManagerHidesTheWindowAndEndsDrawing) {
    OpenWindow("t", 0);
    // Builds the message a window manager sends when the user closes a window: the platform
    // compares the message type with WM_PROTOCOLS and the first data item with WM_DELETE_WINDOW.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = XWindow();
    event.xclient.message_type = XInternAtom(observer(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(observer(), "WM_DELETE_WINDOW", False));
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the canvas's connection and not the observer's.
    XSendEvent(observer(), XWindow(), False, NoEventMask, &event);
    XSync(observer(), False);

    // Fetched before pumping and read afterwards: the request closes the window for drawing, but
    // its record has to outlive it.
    canvas_window& window = TestWindow();
    EXPECT_TRUE(PumpUntil([&] { return window.close_requested; }));
    EXPECT_FALSE(window.open);
    EXPECT_FALSE(CurrentWindowStillOpen());
    EXPECT_THROW(BeginFrame(0, 0, 0), kelm_runtime_exception);
}

}  // namespace
}  // namespace nevrane
