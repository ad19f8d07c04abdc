// Keys typed through a spare key that another client binds for one press (as typing tools do
// for a symbol the keyboard map lacks): the key must be read with the mapping of the moment it
// was pressed, even when the program only pumps between frames.
#include "nevrane/canvas/canvas.h"
#include "canvas/platform/x11/tests/x11_test_support.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace nevrane {
namespace {

class X11KeyboardMappingTest : public X11CanvasTest {
protected:
    bool UsesPrivateServer() const override { return true; }
    void SetUp() override {
        X11CanvasTest::SetUp();
        if (IsSkipped()) return;
        OpenWindow("mapping", 0);
        ASSERT_TRUE(PumpUntil([&] { return TestWindow().focused && AnyWindowForeground(); }));
    }
};

// A keycode without symbols, to bind for one press.
int SpareKeycode(Display* dpy) {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(dpy, &first, &last);
    int per_code = 0;
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(first), last - first + 1, &per_code);
    if (map == nullptr) return 0;
    int spare = 0;
    for (int code = last; code >= first && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < per_code; ++i) empty = empty && map[(code - first) * per_code + i] == NoSymbol;
        if (empty) spare = code;
    }
    XFree(map);
    return spare;
}

void Bind(Display* dpy, int keycode, KeySym symbol) {
    KeySym symbols[2] = {symbol, symbol};
    XChangeKeyboardMapping(dpy, keycode, 2, symbols, 1);
    XSync(dpy, False);
}

void Tap(Display* dpy, int keycode) {
    XTestFakeKeyEvent(dpy, static_cast<unsigned>(keycode), True, CurrentTime);
    XTestFakeKeyEvent(dpy, static_cast<unsigned>(keycode), False, CurrentTime);
    XSync(dpy, False);
}

TEST_F(X11KeyboardMappingTest, ADeadKeyOnASpareKeyBoundForOnePressComposesWhileTheProgramWaits) {
    Display* dpy = observer();
    const int spare = SpareKeycode(dpy);
    if (spare == 0) GTEST_SKIP() << "no spare keycode";
    const int e = XKeysymToKeycode(dpy, XK_e);
    ASSERT_NE(e, 0);
    ReadTypedText();
    // The other client binds, taps and unbinds while the program is in its frame-pacing wait.
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Bind(dpy, spare, XK_dead_acute);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Tap(dpy, spare);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Bind(dpy, spare, NoSymbol);
        Tap(dpy, e);
    });
    SleepCancellable(600);
    typist.join();
    EXPECT_TRUE(PumpUntil([&] { return !TestWindow().text.typed.empty(); }));
    EXPECT_EQ(ReadTypedText().text, "\xC3\xA9");
}

}  // namespace
}  // namespace nevrane
