// Mouse, wheel, touch, pointer and raw input messages as the window procedure decodes them.
// Touch and pointer input comes from replacement readers: neither Wine nor a machine without a
// touch screen or pen produces any.
#include "canvas/platform/win32/tests/win32_message_test_window.h"
#include "canvas/platform/win32/win32_input_readers.h"
#include "canvas/platform/win32/win32_message_numbers.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace nevrane {
namespace {

class Win32PointerTest : public Win32MessageTest {
protected:
    void TearDown() override {
        // The readers go back first, because the base class still destroys the window and pumps
        // messages, and the next test must not inherit replacements.
        Win32InputReaders() = saved_readers_;
        Win32MessageTest::TearDown();
    }
    // Expects exactly one sample. A function that returns a value cannot use ASSERT, so with none
    // recorded a default sample is added, which keeps back() valid while the test reports its
    // failures. The reference lasts only until Recorded() is next reset.
    const pointer_input& OnlyPointer() {
        EXPECT_EQ(Recorded().pointers.size(), 1u);
        if (Recorded().pointers.empty()) Recorded().pointers.emplace_back();
        return Recorded().pointers.back();
    }

private:
    // Copied while the fixture is being constructed, which is before a derived SetUp installs
    // replacements.
    win32_input_readers saved_readers_ = Win32InputReaders();
};

TEST_F(Win32PointerTest, MouseMessagesAreMouseSamplesInClientCoordinates) {
    struct mouse_case {
        UINT id;
        WPARAM flags;
        int x, y;
        pointer_input_action action;
        std::uint32_t buttons;
        std::uint32_t changed;
    };
    const mouse_case cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 300, 200, pointer_input_action::down, pointer_button_left,
         pointer_button_left},
        {WM_MOUSEMOVE, 0, -5, 710, pointer_input_action::move, 0, 0},  // coordinates are signed
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, 7, 8, pointer_input_action::down, pointer_button_right,
         pointer_button_right},
        {WM_RBUTTONUP, 0, 7, 8, pointer_input_action::up, 0, pointer_button_right},
        {WM_MBUTTONDOWN, MK_MBUTTON | MK_LBUTTON, 9, 9, pointer_input_action::down,
         pointer_button_middle | pointer_button_left, pointer_button_middle},
        {WM_LBUTTONUP, MK_MBUTTON, 9, 9, pointer_input_action::up, pointer_button_middle, pointer_button_left},
    };
    for (const mouse_case& c : cases) {
        // Each case starts from an empty record, as OnlyPointer expects a single sample.
        Recorded() = {};
        Send(c.id, c.flags, MAKELPARAM(c.x, c.y));
        const pointer_input& p = OnlyPointer();
        EXPECT_EQ(p.action, c.action) << c.id;
        EXPECT_EQ(p.source, pointer_source::mouse);
        EXPECT_EQ(p.id, 1);
        EXPECT_EQ(p.client_x, c.x);
        EXPECT_EQ(p.client_y, c.y);
        EXPECT_EQ(p.raw_x, c.x);
        EXPECT_EQ(p.raw_y, c.y);
        EXPECT_EQ(p.buttons, c.buttons) << c.id;
        EXPECT_EQ(p.changed, c.changed) << c.id;
        // The record keeps the message's button and modifier bits as they came.
        EXPECT_EQ(p.record_buttons, c.flags) << c.id;
        EXPECT_EQ(p.pressure, -1);
        EXPECT_FALSE(p.touch_report);
    }
    // Compares the union of the five record bits with the union of the system's: 1, 2, 4, 8 and
    // 16, together 31.
    EXPECT_EQ(record_mouse_left | record_mouse_right | record_mouse_shift | record_mouse_control | record_mouse_middle,
              static_cast<std::uint32_t>(MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON));
}

TEST_F(Win32PointerTest, TheChromeTakingTheButtonKeepsItFromTheDefaultProcedure) {
    // The default procedure answers a right-button release with a context-menu request.
    Send(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    // SendMessageW returns only after the default procedure has sent its request back to this same
    // window, so the id is already in the log.
    EXPECT_EQ(std::count(Seen().begin(), Seen().end(), UINT{WM_CONTEXTMENU}), 1);
    Recorded().chrome_takes_pointer = true;
    EXPECT_EQ(Send(WM_RBUTTONUP, 0, MAKELPARAM(5, 5)), 0);
    // Still 1: the second release was recorded as a pointer sample but did not get as far as the
    // default procedure.
    EXPECT_EQ(std::count(Seen().begin(), Seen().end(), UINT{WM_CONTEXTMENU}), 1);
    EXPECT_EQ(Recorded().pointers.size(), 2u);
}

TEST_F(Win32PointerTest, MouseMessagesMadeUpFromTouchOrPenAreIgnored) {
    // The two markers differ only in bit 0x80, and both must be recognised. The extra information
    // set here stays with the thread, so the messages sent below are handled with it in place.
    for (const LPARAM marker : {LPARAM{0xFF515700}, LPARAM{0xFF515780}}) {
        SetMessageExtraInfo(marker);
        for (const UINT id : {UINT{WM_MOUSEMOVE}, UINT{WM_LBUTTONDOWN}, UINT{WM_LBUTTONUP}, UINT{WM_RBUTTONDOWN},
                              UINT{WM_MOUSEWHEEL}}) {
            Send(id, 0, MAKELPARAM(400, 400));
        }
    }
    EXPECT_TRUE(Recorded().calls.empty());
    // Other extra information, and the end of the capture even with the marker, are input.
    SetMessageExtraInfo(0xFF515600);
    // The value just set differs from the first marker in a single bit, 0x100, and that is enough
    // for the move to count as input.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(41, 42));
    SetMessageExtraInfo(0xFF515700);
    Send(WM_CAPTURECHANGED);
    SetMessageExtraInfo(0);
    EXPECT_EQ(Recorded().calls, (std::vector<std::string>{"pointer move 41 42", "pointer capture_lost 0 0"}));
}

TEST_F(Win32PointerTest, WheelsKeepTheirDeltaAndScreenPoint) {
    // The keys travel in the low word and the delta in the high word. As a WORD, -120 is 65416, so
    // the decoder has to read it back as a signed 16-bit number.
    EXPECT_EQ(Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), MAKELPARAM(640, 400)), 0);
    EXPECT_EQ(Send(WM_MOUSEHWHEEL, MAKEWPARAM(0, 240), MAKELPARAM(-3, 5)), 0);
    ASSERT_EQ(Recorded().wheels.size(), 2u);
    const wheel_input& vertical = Recorded().wheels[0];
    EXPECT_EQ(vertical.dx, 0);
    EXPECT_EQ(vertical.dy, -120);
    EXPECT_EQ(vertical.screen_x, 640);
    EXPECT_EQ(vertical.screen_y, 400);
    EXPECT_EQ(vertical.record_buttons, static_cast<std::uint32_t>(MK_CONTROL));
    const wheel_input& horizontal = Recorded().wheels[1];
    EXPECT_EQ(horizontal.dx, 240);
    EXPECT_EQ(horizontal.dy, 0);
    // Packed as 0xFFFD in the low word; a screen left of the primary one gives such negative
    // coordinates.
    EXPECT_EQ(horizontal.screen_x, -3);
}

TEST_F(Win32PointerTest, CaptureLossAndCancelledModeEndThePointer) {
    EXPECT_EQ(Send(WM_CAPTURECHANGED), 0);
    const std::size_t before = Seen().size();
    Send(WM_CANCELMODE);
    EXPECT_EQ(Recorded().calls, (std::vector<std::string>{"pointer capture_lost 0 0", "pointer cancel 0 0"}));
    // Cancelling the mode goes on to the default procedure, which releases a capture.
    EXPECT_EQ(Seen().size(), before + 1);
}

// Replacement readers: pointers 1 to 3 are a mouse, a finger and a pen; 9 is of another kind.
DWORD g_pen_mask = 1;
// The readers are plain function pointers and cannot carry state, so these globals steer them and
// note their calls. Win32CraftedInputTest::SetUp resets all of them, which keeps one test's
// settings out of the next.
UINT32 g_pen_pressure = 512;
bool g_pen_readable = true;
int g_touch_reads = 0;
std::vector<HANDLE> g_closed_touch_data;
bool g_touch_throws = false;

BOOL WINAPI CraftedPointerType(UINT32 id, DWORD* type) {
    switch (id) {
        case 1:
            *type = win32_pointer_mouse;
            return TRUE;
        case 2:
            *type = win32_pointer_touch;
            return TRUE;
        case 3:
            *type = win32_pointer_pen;
            return TRUE;
        case 9:
            *type = 1;  // a generic pointer
            return TRUE;
        default:
            return FALSE;
    }
}
// Answers for pointer 3 alone, and only while the pen is readable; on refusal the caller's
// structure is left untouched.
BOOL WINAPI CraftedPenInfo(UINT32 id, win32_pen_info* info) {
    if (id != 3 || !g_pen_readable) return FALSE;
    info->pen_mask = g_pen_mask;
    info->pressure = g_pen_pressure;
    return TRUE;
}
BOOL WINAPI CraftedTouchInputs(HANDLE, UINT count, win32_touch_input* inputs, int size) {
    // Counted before the throw and the refusal below, so g_touch_reads includes failed reads.
    ++g_touch_reads;
    if (g_touch_throws) throw std::bad_alloc();
    // Accepts exactly two contacts and the structure size the decoder was built with; another
    // count stands for unreadable data.
    if (count != 2 || size != static_cast<int>(sizeof(win32_touch_input))) return FALSE;
    inputs[0] = {};
    inputs[0].x = 51234;  // hundredths of a screen pixel
    inputs[0].y = 30099;
    inputs[0].id = 7;
    inputs[0].flags = kTouchDown;
    // The second contact starts as a copy, so it keeps y 30099 and changes only x, id and flags.
    inputs[1] = inputs[0];
    inputs[1].x = 52000;
    inputs[1].id = 8;
    inputs[1].flags = kTouchMoved;
    return TRUE;
}
BOOL WINAPI CraftedCloseTouch(HANDLE touch) {
    // Keeps every handle in order, so a test can tell a missing release from a repeated one.
    g_closed_touch_data.push_back(touch);
    return TRUE;
}

// Puts the crafted readers in place of the system's after the window is made; the parent's
// TearDown restores them.
class Win32CraftedInputTest : public Win32PointerTest {
protected:
    void SetUp() override {
        Win32PointerTest::SetUp();
        win32_input_readers& readers = Win32InputReaders();
        readers.get_pointer_type = &CraftedPointerType;
        readers.get_pointer_pen_info = &CraftedPenInfo;
        readers.get_touch_input_info = &CraftedTouchInputs;
        readers.close_touch_input_handle = &CraftedCloseTouch;
        g_pen_mask = 1;
        g_pen_pressure = 512;
        g_pen_readable = true;
        g_touch_reads = 0;
        g_closed_touch_data.clear();
        g_touch_throws = false;
    }
    // The system does the conversion, because the client origin depends on the window's position
    // and frame.
    POINT Client(int screen_x, int screen_y) const {
        POINT point{screen_x, screen_y};
        ScreenToClient(window, &point);
        return point;
    }
    // A made-up handle that the crafted readers never look into; it only has to come back
    // unchanged to the close function.
    const HANDLE touch_data = reinterpret_cast<HANDLE>(0x5151);
};

TEST_F(Win32CraftedInputTest, TouchContactsBecomeTouchSamplesInOrder) {
    // The message carries the number of contacts in wparam and the data handle in lparam.
    EXPECT_EQ(Send(kMessageTouch, 2, reinterpret_cast<LPARAM>(touch_data)), 0);
    ASSERT_EQ(Recorded().pointers.size(), 2u);
    const pointer_input& down = Recorded().pointers[0];
    EXPECT_EQ(down.action, pointer_input_action::down);
    EXPECT_EQ(down.source, pointer_source::touch);
    EXPECT_EQ(down.id, 7);
    // Hundredths are cut, not rounded: 51234 becomes 512, and 30099 becomes 300 where rounding
    // would give 301.
    EXPECT_EQ(down.raw_x, 512);
    EXPECT_EQ(down.raw_y, 300);
    EXPECT_EQ(down.client_x, Client(512, 300).x);
    EXPECT_EQ(down.client_y, Client(512, 300).y);
    EXPECT_EQ(down.record_buttons, 1u);
    EXPECT_EQ(down.pressure, 1000);
    EXPECT_EQ(down.buttons, pointer_button_left);
    EXPECT_EQ(down.changed, pointer_button_left);
    EXPECT_TRUE(down.touch_report);
    const pointer_input& moved = Recorded().pointers[1];
    EXPECT_EQ(moved.action, pointer_input_action::move);
    EXPECT_EQ(moved.id, 8);
    EXPECT_EQ(moved.raw_x, 520);
    // A contact flagged only as moved reports no button and pressure 0, unlike the one flagged as
    // down above, which gives 1 and 1000.
    EXPECT_EQ(moved.record_buttons, 0u);
    EXPECT_EQ(moved.pressure, 0);
    EXPECT_TRUE(moved.touch_report);
    EXPECT_EQ(g_closed_touch_data, std::vector<HANDLE>{touch_data});
}

TEST_F(Win32CraftedInputTest, UnreadableOrEmptyTouchDataIsReleasedAndGivesNothing) {
    // Three contacts cost one read, which fails; zero contacts cost none. The handle is closed in
    // both cases, hence one read and two closes below.
    EXPECT_EQ(Send(kMessageTouch, 3, reinterpret_cast<LPARAM>(touch_data)), 0);  // the reader refuses 3
    EXPECT_EQ(Send(kMessageTouch, 0, reinterpret_cast<LPARAM>(touch_data)), 0);
    EXPECT_EQ(g_touch_reads, 1) << "nothing is read for no contacts";
    EXPECT_EQ(g_closed_touch_data.size(), 2u);
    EXPECT_TRUE(Recorded().pointers.empty());
}

TEST_F(Win32CraftedInputTest, AFailureWhileDecodingIsRecordedAndNeverEscapes) {
    // The reader now throws std::bad_alloc in the middle of decoding. The message must still
    // answer 0, with the exception stored in failures instead of passing through the system's call
    // into the window procedure.
    g_touch_throws = true;
    EXPECT_EQ(Send(kMessageTouch, 2, reinterpret_cast<LPARAM>(touch_data)), 0);
    ASSERT_EQ(Recorded().failures.size(), 1u);
    // A stored exception_ptr shows its type only when rethrown.
    EXPECT_THROW(std::rethrow_exception(Recorded().failures[0]), std::bad_alloc);
    EXPECT_EQ(g_closed_touch_data, std::vector<HANDLE>{touch_data}) << "released all the same";
    EXPECT_TRUE(Recorded().pointers.empty());
    // The window goes on working.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(1, 2));
    EXPECT_EQ(Recorded().pointers.size(), 1u);
}

TEST_F(Win32CraftedInputTest, PointerMessagesByDevice) {
    // Buttons come from the flags in the high half of wparam, coordinates from the screen.
    EXPECT_EQ(Send(kMessagePointerDown, MAKEWPARAM(2, 0x3F), ScreenLparam(100, 50)), 0);
    // A copy, since Recorded() is reset below while this test goes on; a reference would dangle.
    const pointer_input touch = OnlyPointer();
    EXPECT_EQ(touch.action, pointer_input_action::down);
    EXPECT_EQ(touch.source, pointer_source::touch);
    EXPECT_EQ(touch.id, 2);
    EXPECT_EQ(touch.client_x, 100);
    EXPECT_EQ(touch.client_y, 50);
    EXPECT_EQ(touch.raw_x, GET_X_LPARAM(ScreenLparam(100, 50)));
    // The recorded bits are not the message's flags as they came: 0x3F goes in and 0x1F is
    // recorded.
    EXPECT_EQ(touch.record_buttons, 0x1Fu);
    EXPECT_EQ(touch.buttons, pointer_button_left | pointer_button_right);
    EXPECT_EQ(touch.pressure, 1000);
    EXPECT_FALSE(touch.touch_report) << "only touch reports count as touches";

    Recorded() = {};
    Send(kMessagePointerUpdate, MAKEWPARAM(1, kPointerFlagInRange), ScreenLparam(10, 20));
    // Pointer 1 is in range but not in contact, so the update is a plain move with no buttons and
    // pressure 0.
    const pointer_input mouse = OnlyPointer();
    EXPECT_EQ(mouse.action, pointer_input_action::move);
    EXPECT_EQ(mouse.source, pointer_source::mouse);
    EXPECT_EQ(mouse.pressure, 0);
    EXPECT_EQ(mouse.buttons, 0u);

    // Other devices, and pointers whose type cannot be read, give nothing.
    Recorded() = {};
    // Pointer 9 reads as a type the decoder does not serve, and for pointer 4 the type reader
    // returns FALSE; both messages are still answered with 0.
    EXPECT_EQ(Send(kMessagePointerDown, MAKEWPARAM(9, 0), 0), 0);
    EXPECT_EQ(Send(kMessagePointerDown, MAKEWPARAM(4, 0), 0), 0);
    EXPECT_TRUE(Recorded().pointers.empty());
}

TEST_F(Win32CraftedInputTest, PenPressureIsScaledFromTheSystemRange) {
    struct pen_case {
        UINT id;
        bool readable;
        DWORD mask;
        UINT32 pressure;
        std::int32_t expected;
    };
    // Usable pressure is scaled by 1000/1024 and cut to a whole number: 512 gives 500, 1 gives 0
    // (0.97) and 1023 gives 999 (999.02). From 1024 up the result stays at 1000.
    const pen_case cases[] = {
        {kMessagePointerUpdate, true, 1, 512, 500},
        {kMessagePointerDown, true, 1, 1, 0},
        {kMessagePointerUpdate, true, 1, 1023, 999},
        {kMessagePointerUpdate, true, 1, 1024, 1000},  // 1 024 000 is past the top
        {kMessagePointerUpdate, true, 1, 0xFFFFFFFFu, 1000},
        {kMessagePointerDown, true, 0, 512, 1000},  // no pressure: contact decides
        {kMessagePointerUp, true, 0, 512, 0},
        {kMessagePointerDown, false, 1, 512, 1000},  // unreadable pen
        {kMessagePointerUpdate, false, 1, 512, 0},
    };
    for (const pen_case& c : cases) {
        Recorded() = {};
        g_pen_readable = c.readable;
        g_pen_mask = c.mask;
        g_pen_pressure = c.pressure;
        // Every case sends the same contact and button flags, so where the pressure is missing or
        // unreadable, the choice between 1000 and 0 follows from the message id: down gives 1000,
        // update and up give 0.
        Send(c.id, MAKEWPARAM(3, kPointerFlagInContact | kPointerFlagFirstButton), ScreenLparam(15, 7));
        const pointer_input& pen = OnlyPointer();
        EXPECT_EQ(pen.source, pointer_source::pen);
        EXPECT_EQ(pen.pressure, c.expected) << "pressure " << c.pressure << " mask " << c.mask;
    }
}

TEST_F(Win32PointerTest, RelativeMovesArriveAsRawMotion) {
    // Registered without flags, a raw input device reports only while its window is in the
    // foreground. This also clears the record, so the sums below start from nothing.
    MakeForeground();
    RAWINPUTDEVICE device{1, 2, 0, window};  // the generic desktop's mouse
    ASSERT_TRUE(RegisterRawInputDevices(&device, 1, sizeof device));
    // Five moves of (7, -3) add up to (35, -15).
    for (int i = 0; i < 5; ++i) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = 7;
        input.mi.dy = -3;
        input.mi.dwFlags = MOUSEEVENTF_MOVE;
        SendInput(1, &input, sizeof input);
    }
    // The system may add empty reports of its own; the moves add up exactly.
    int x = 0;
    int y = 0;
    PumpUntil([&] {
        // Each poll sums the whole record again, so the totals must restart from 0 or earlier
        // reports would count twice.
        x = y = 0;
        for (const std::string& call : Recorded().starting_with("raw ")) {
            // Zero in case a line does not parse, so that it adds nothing.
            int dx = 0;
            int dy = 0;
            std::sscanf(call.c_str(), "raw %d %d", &dx, &dy);
            x += dx;
            y += dy;
        }
        return x == 35 && y == -15;
    });
    // Removal requires a null target window. It comes before the checks so that the registration,
    // which belongs to the process, is gone whatever they find.
    device.dwFlags = RIDEV_REMOVE;
    device.hwndTarget = nullptr;
    RegisterRawInputDevices(&device, 1, sizeof device);
    EXPECT_EQ(x, 35);
    EXPECT_EQ(y, -15);
}

}  // namespace
}  // namespace nevrane
