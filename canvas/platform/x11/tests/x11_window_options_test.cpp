// Windows opened with options on a private X server (no window manager): the size the server
// reports, resizes from outside, fullscreen, the content scale, frames, cursors and limits.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"
#include "nevrane/canvas/window.h"
#include "canvas/platform/x11/tests/x11_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

namespace nevrane {
namespace {

// Each test gets a server without a window manager, so nothing else resizes, decorates or focuses
// the window. Checks compare two views: what the canvas believes, and what the server tells the
// separate observer connection.
class X11WindowOptionsTest : public X11CanvasTest {
protected:
    bool UsesPrivateServer() const override { return true; }

    // Visibility is set by an event, so the wait pumps until it arrives. A failed ASSERT here
    // returns from Open only; the calling test carries on.
    void Open(window_options options) {
        OpenWindowWithOptions(options);
        ASSERT_TRUE(PumpUntil([&] { return TestWindow().visible; }));
    }

    XWindowAttributes ServerAttributes() {
        // Waits until the server has handled the observer's own requests. It does not flush what
        // the canvas has sent on its connection, so checks that depend on that must poll.
        XSync(observer(), False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(observer(), XWindow(), &attributes);
        return attributes;
    }

    // RGB of the window's pixel as the server shows it.
    std::array<int, 3> ShownPixel(int x, int y) {
        XSync(observer(), False);
        XImage* image = XGetImage(observer(), XWindow(), x, y, 1, 1, AllPlanes, ZPixmap);
        // No colour channel can be -1, so a failed read never compares equal to an expected
        // colour.
        if (image == nullptr) return {-1, -1, -1};
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        // Assumes a visual with eight bits each for red, green and blue, red highest: 0xFF0000
        // becomes {255, 0, 0}.
        return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                static_cast<int>(pixel & 0xFF)};
    }

    // Empties the whole event queue and keeps only the resizes, in order. Events of other kinds
    // are lost to the test after this call.
    std::vector<event::resize> TakeResizes() {
        std::vector<event::resize> resizes;
        while (auto next = NextEvent()) {
            if (const auto* resize = std::get_if<event::resize>(&*next)) resizes.push_back(*resize);
        }
        return resizes;
    }

    std::string WindowId() { return std::to_string(XWindow()); }
};

TEST_F(X11WindowOptionsTest, OpensWithTheClientSizeAskedForAndReportsIt) {
    window_options options;
    options.title = "six forty";
    options.width = 640;
    options.height = 480;
    Open(options);
    const XWindowAttributes attributes = ServerAttributes();
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 480);
    EXPECT_EQ(FrameSize().width, 640);
    EXPECT_EQ(FrameSize().height, 480);
}

TEST_F(X11WindowOptionsTest, AResizeFromOutsideArrivesAsAnEventAndTheNextFrameCoversTheNewSize) {
    window_options options;
    options.width = 640;
    options.height = 480;
    Open(options);
    // Drops resizes left over from opening, so that those collected below come from the outside
    // request.
    TakeResizes();
    // The status is 0 only if the shell found xdotool and the tool succeeded, so the test needs it
    // on the path.
    ASSERT_EQ(std::system(("xdotool windowsize " + WindowId() + " 900 620").c_str()), 0);
    std::vector<event::resize> resizes;
    ASSERT_TRUE(PumpUntil([&] {
        // Each call empties the queue, so the results are gathered across pumps. Only the last
        // resize has to be 900 by 620; intermediate sizes may come before it.
        for (const auto& resize : TakeResizes()) resizes.push_back(resize);
        return !resizes.empty() && resizes.back().width == 900 && resizes.back().height == 620;
    }));
    EXPECT_EQ(FrameSize().width, 900);
    EXPECT_EQ(FrameSize().height, 620);

    BeginFrame(255, 0, 0);
    EndFrame();
    // The far corner lies outside the old size: only a viewport that followed the resize paints it.
    EXPECT_EQ(ShownPixel(899, 619), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(ShownPixel(10, 10), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(X11WindowOptionsTest, FullscreenCoversTheScreenAndReturnsToTheWindowedSize) {
    window_options options;
    options.width = 640;
    options.height = 480;
    options.resizable = false;  // a fixed size must not keep the window from covering the screen
    Open(options);
    const int screen_width = DisplayWidth(observer(), DefaultScreen(observer()));
    const int screen_height = DisplayHeight(observer(), DefaultScreen(observer()));

    SetFullscreen(true);
    EXPECT_TRUE(IsFullscreen());
    // The mode flag is expected to change at once, but the frame size only follows when the
    // server's ConfigureNotify has been pumped, hence the wait here and after leaving fullscreen.
    ASSERT_TRUE(PumpUntil([&] { return FrameSize().width == screen_width && FrameSize().height == screen_height; }));
    EXPECT_EQ(ServerAttributes().width, screen_width);

    SetFullscreen(false);
    EXPECT_FALSE(IsFullscreen());
    ASSERT_TRUE(PumpUntil([&] { return FrameSize().width == 640 && FrameSize().height == 480; }));
    EXPECT_EQ(ServerAttributes().height, 480);
}

TEST_F(X11WindowOptionsTest, StartsFullscreenWhenAsked) {
    window_options options;
    options.width = 300;
    options.height = 200;
    options.start_fullscreen = true;
    Open(options);
    EXPECT_TRUE(IsFullscreen());
    EXPECT_TRUE(PumpUntil(
        [&] { return FrameSize().width == DisplayWidth(observer(), DefaultScreen(observer())); }));
}

TEST_F(X11WindowOptionsTest, ContentScaleFollowsXftDpi) {
    Open({});
    // A fresh private server carries no Xft.dpi entry, so the scale starts at 1.
    EXPECT_FLOAT_EQ(ContentScale(), 1.0f);
    const std::string resources = "Xft.dpi:\t144\n";
    // Replacing this property on the root window makes the server send a PropertyNotify. When the
    // platform pumps it, the cached DPI is dropped and the next query reads the new value: 144 /
    // 96 = 1.5, which a float holds exactly.
    XChangeProperty(observer(), DefaultRootWindow(observer()), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    XSync(observer(), False);
    EXPECT_TRUE(PumpUntil([] { return ContentScale() == 1.5f; }));
}

TEST_F(X11WindowOptionsTest, SizeLimitsAndAFixedSizeReachTheWindowManagerHints) {
    // One row of input limits and the hints expected from them. A limit of 0 means none, and
    // hint_max_height is compared only when flags contains PMaxSize.
    struct limits_case {
        bool resizable;
        int min_width, min_height, max_width, max_height;
        long flags;
        int hint_min_width, hint_max_height;
    };
    const limits_case cases[] = {
        {true, 0, 0, 0, 0, 0, 0, 0},                        // no limits: no hints at all
        {true, 320, 200, 0, 0, PMinSize, 320, 0},           // a minimum only
        {true, 320, 200, 100, 900, PMinSize | PMaxSize, 320, 900},  // a maximum below the minimum grows to it
        {false, 0, 0, 0, 0, PMinSize | PMaxSize, 500, 400},  // fixed: both at the size
    };
    for (const limits_case& c : cases) {
        SCOPED_TRACE(c.flags);
        window_options options;
        options.width = 500;
        options.height = 400;
        options.resizable = c.resizable;
        options.min_width = c.min_width;
        options.min_height = c.min_height;
        options.max_width = c.max_width;
        options.max_height = c.max_height;
        Open(options);
        XSizeHints hints{};
        long supplied = 0;
        XSync(observer(), False);
        const bool present = XGetWMNormalHints(observer(), XWindow(), &hints, &supplied) != 0;
        if (c.flags == 0) {
            // Both forms of "no limits" pass: no hints property at all, or one that has neither
            // size flag set.
            EXPECT_TRUE(!present || (hints.flags & (PMinSize | PMaxSize)) == 0);
        } else {
            ASSERT_TRUE(present);
            EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), c.flags);
            EXPECT_EQ(hints.min_width, c.hint_min_width);
            if ((c.flags & PMaxSize) != 0) {
                EXPECT_EQ(hints.max_height, c.hint_max_height);
            }
        }
        if (!c.resizable) {
            // A window that cannot be resized has its maximum pinned to the opening size, here the
            // 500 set above.
            EXPECT_EQ(hints.max_width, 500);
        }
        // Leaves no window behind, so the next row is checked on a window of its own.
        CloseAllWindows();
    }
}

TEST_F(X11WindowOptionsTest, OnlyWindowsWithoutTheSystemFrameAskForNoDecorations) {
    const Atom motif = XInternAtom(observer(), "_MOTIF_WM_HINTS", False);
    for (const window_chrome chrome : {window_chrome::system, window_chrome::none, window_chrome::canvas}) {
        window_options options;
        options.chrome = chrome;
        Open(options);
        XSync(observer(), False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        // Asks for five 32-bit items and requires the property's type to be the Motif atom itself.
        // A window without the property leaves data null and counts as framed.
        XGetWindowProperty(observer(), XWindow(), motif, 0, 5, False, motif, &type, &format, &count, &remaining,
                           &data);
        // Xlib hands out 32-bit items as an array of long, even where long has 64 bits. Item 2 is
        // the decorations field, and 0 there asks for no frame.
        const bool frameless = data != nullptr && count == 5 && reinterpret_cast<long*>(data)[2] == 0;
        if (data != nullptr) XFree(data);
        EXPECT_EQ(frameless, chrome != window_chrome::system) << static_cast<int>(chrome);
        CloseAllWindows();
    }
}

TEST_F(X11WindowOptionsTest, SetWindowTitleReplacesTheTitleAndRefusesInvalidText) {
    Open({});
    EXPECT_TRUE(SetWindowTitle("Notizen – ü"));
    // The byte 0xFF never occurs in UTF-8, so this call must fail and leave the title set just
    // before in place.
    EXPECT_FALSE(SetWindowTitle(std::string("bad \xFF")));
    // The canvas's requests travel on its own connection: the server may read them after this
    // observer's, so wait until the title shows.
    const auto shown_title = [&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 256 reads at most 1024 bytes. For a text property,
        // count is then the number of bytes.
        XGetWindowProperty(observer(), XWindow(), XInternAtom(observer(), "_NET_WM_NAME", False), 0, 256, False,
                           AnyPropertyType, &type, &format, &count, &remaining, &data);
        std::string title = data != nullptr ? std::string(reinterpret_cast<const char*>(data), count) : "";
        if (data != nullptr) XFree(data);
        return title;
    };
    // The result is ignored on purpose: the check below reads the title again and prints the
    // actual text if it is wrong.
    PumpUntil([&] { return shown_title() == "Notizen – ü"; }, 2);
    EXPECT_EQ(shown_title(), "Notizen – ü");
}

// The cursor image the server shows now, as its ARGB pixels.
std::vector<unsigned long> CursorPixels(Display* display) {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) return {};
    // XFixes stores each 32-bit pixel in an unsigned long, so the range is counted in elements,
    // not bytes. The pixels live in the same allocation as the image and must be copied before
    // XFree.
    std::vector<unsigned long> pixels(image->pixels, image->pixels + image->width * image->height);
    XFree(image);
    return pixels;
}

TEST_F(X11WindowOptionsTest, TheProgramsCursorShowsOverTheClientAreaAndHiddenShowsNothing) {
    int event_base = 0;
    int error_base = 0;
    if (!XFixesQueryExtension(observer(), &event_base, &error_base)) GTEST_SKIP() << "no XFixes";
    window_options options;
    options.width = 400;
    options.height = 300;
    Open(options);
    // With no source window the pointer goes straight to the given point, here the middle of the
    // 400 by 300 client area. The server shows this window's cursor only while the pointer is over
    // it.
    XWarpPointer(observer(), None, XWindow(), 0, 0, 0, 0, 200, 150);
    XSync(observer(), False);
    PumpMessages();
    // The reference image: every later shape must differ from it, and the last step must bring
    // back exactly these pixels.
    const std::vector<unsigned long> arrow = CursorPixels(observer());
    ASSERT_FALSE(arrow.empty());

    const cursor_kind shapes[] = {cursor_kind::text, cursor_kind::hand, cursor_kind::crosshair,
                                  cursor_kind::resize_west_east, cursor_kind::not_allowed};
    std::vector<std::vector<unsigned long>> seen;
    for (const cursor_kind shape : shapes) {
        SetCursorShape(shape);
        // The server shows the new cursor once it has read the canvas's request, which travels on
        // another connection: wait until the image differs from every shape shown before.
        const auto shows_new_shape = [&] {
            const std::vector<unsigned long> pixels = CursorPixels(observer());
            return pixels != arrow && std::find(seen.begin(), seen.end(), pixels) == seen.end();
        };
        EXPECT_TRUE(PumpUntil(shows_new_shape, 2)) << static_cast<int>(shape);
        // Recorded even if the wait failed, so seen keeps one entry per shape and the indexes used
        // below stay valid.
        seen.push_back(CursorPixels(observer()));
    }
    EXPECT_NE(seen[0], seen[1]);  // the I-beam is not the hand

    const auto blank = [&] {
        const std::vector<unsigned long> pixels = CursorPixels(observer());
        // The top byte is alpha, so 0 in every pixel means nothing is drawn. The empty case is
        // ruled out first because all_of is true for an empty range, and a failed read would pass
        // as hidden.
        return !pixels.empty() &&
               std::all_of(pixels.begin(), pixels.end(), [](unsigned long pixel) { return (pixel >> 24) == 0; });
    };
    SetCursorShape(cursor_kind::hidden);
    EXPECT_TRUE(PumpUntil(blank, 2));

    SetCursorShape(cursor_kind::arrow);
    EXPECT_TRUE(PumpUntil([&] { return CursorPixels(observer()) == arrow; }, 2));
}

TEST_F(X11WindowOptionsTest, TheCanvasChromeKeepsItsResizeCursorOverTheBorder) {
    int event_base = 0;
    int error_base = 0;
    if (!XFixesQueryExtension(observer(), &event_base, &error_base)) GTEST_SKIP() << "no XFixes";
    window_options options;
    options.width = 400;
    options.height = 300;
    options.chrome = window_chrome::canvas;
    Open(options);
    XWarpPointer(observer(), None, XWindow(), 0, 0, 0, 0, 200, 150);
    XSync(observer(), False);
    PumpMessages();
    const std::vector<unsigned long> arrow = CursorPixels(observer());
    // The program's cursor is set to something other than the arrow first, so that the change at
    // the border can be told apart from it.
    SetCursorShape(cursor_kind::text);
    ASSERT_TRUE(PumpUntil([&] { return CursorPixels(observer()) != arrow; }, 2));
    const std::vector<unsigned long> text = CursorPixels(observer());
    // Onto the right border: the chrome's cursor, not the program's.
    XWarpPointer(observer(), None, XWindow(), 0, 0, 0, 0, 397, 150);
    XSync(observer(), False);
    ASSERT_TRUE(PumpUntil([&] { return CursorPixels(observer()) != text; }, 2));
    EXPECT_EQ(ChromeZoneAt(397, 150), chrome_zone::right);
    EXPECT_EQ(ChromeZoneAt(200, 150), chrome_zone::client);
    // Half a button's width in from the last column lands in the rightmost button: a width of 40
    // would give x = 379.
    EXPECT_EQ(ChromeZoneAt(399 - ChromeLayout().button_width / 2, 20), chrome_zone::close);
}

}  // namespace
}  // namespace nevrane
