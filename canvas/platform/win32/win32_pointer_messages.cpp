// Mouse, wheel, touch and pointer messages as pointer samples. Mouse messages carry client
// coordinates, wheel messages screen coordinates; touch inputs are hundredths of a screen pixel
// and pointer messages screen pixels, both turned into client coordinates.
#include "canvas/platform/win32/win32_input_readers.h"
#include "canvas/platform/win32/win32_message_decoders.h"
#include "canvas/platform/win32/win32_message_numbers.h"

#include <windowsx.h>

#include <vector>

namespace nevrane {

namespace {

// A mouse message the system made up from touch or pen contact: the contact arrives itself.
bool SynthesisedFromTouchOrPen() {
    // The mask drops the low byte, which varies between messages: 0xFF515780 becomes 0xFF515700
    // and matches. It also clears the bits above 32 on 64-bit systems.
    return (static_cast<std::uintptr_t>(GetMessageExtraInfo()) & kSynthesisedPointerMask) ==
           kSynthesisedPointerSignature;
}

// Gives the buttons held at the time of the message. Shift and Ctrl share the same flag word and
// are left out here.
std::uint32_t ButtonsOfMouseFlags(WPARAM flags) {
    std::uint32_t buttons = 0;
    if ((flags & MK_LBUTTON) != 0) buttons |= pointer_button_left;
    if ((flags & MK_RBUTTON) != 0) buttons |= pointer_button_right;
    if ((flags & MK_MBUTTON) != 0) buttons |= pointer_button_middle;
    return buttons;
}

std::uint32_t ButtonsOfPointerFlags(std::uint32_t flags) {
    std::uint32_t buttons = 0;
    if ((flags & kPointerFlagFirstButton) != 0) buttons |= pointer_button_left;
    if ((flags & kPointerFlagSecondButton) != 0) buttons |= pointer_button_right;
    if ((flags & kPointerFlagThirdButton) != 0) buttons |= pointer_button_middle;
    return buttons;
}

struct mouse_event_kind {
    pointer_input_action action;
    std::uint32_t changed;
};

// Other messages count as moves with no changed button. Neither window class asks for double
// clicks, so the second press of a quick pair also arrives as an ordinary button-down.
mouse_event_kind MouseEventKind(UINT id) {
    switch (id) {
        case WM_LBUTTONDOWN:
            return {pointer_input_action::down, pointer_button_left};
        case WM_LBUTTONUP:
            return {pointer_input_action::up, pointer_button_left};
        case WM_RBUTTONDOWN:
            return {pointer_input_action::down, pointer_button_right};
        case WM_RBUTTONUP:
            return {pointer_input_action::up, pointer_button_right};
        case WM_MBUTTONDOWN:
            return {pointer_input_action::down, pointer_button_middle};
        case WM_MBUTTONUP:
            return {pointer_input_action::up, pointer_button_middle};
        default:
            return {pointer_input_action::move, 0};
    }
}

// The system's pen pressure runs 0..1024.
std::int32_t ScaledPenPressure(std::uint32_t pressure) {
    // Maps 0..1024 to 0..1000: 512 gives 512000 >> 10 = 500, and 1023 gives 999. From 1024 up the
    // product exceeds 1023999 and the result is held at 1000. The 64-bit product cannot overflow,
    // whatever the input.
    const std::uint64_t scaled = static_cast<std::uint64_t>(pressure) * 1000u;
    return scaled > 1023999u ? 1000 : static_cast<std::int32_t>(scaled >> 10);
}

// Works on its own copy of the point. Positions left of or above the client area come out
// negative.
POINT ClientPoint(HWND window, POINT screen) {
    ScreenToClient(window, &screen);
    return screen;
}

// Releases the touch message's data however its decoding ends.
class touch_data_release {
public:
    // Copying is disabled so that one handle is closed once.
    explicit touch_data_release(HANDLE touch) : touch_(touch) {}
    touch_data_release(const touch_data_release&) = delete;
    touch_data_release& operator=(const touch_data_release&) = delete;
    ~touch_data_release() {
        const win32_input_readers& readers = Win32InputReaders();
        // The touch functions are looked up at run time, so the closing one may be absent.
        if (readers.close_touch_input_handle != nullptr) readers.close_touch_input_handle(touch_);
    }

private:
    HANDLE touch_;
};

// Down is tested before up, so an input carrying both flags counts as down; one with neither is a
// move.
pointer_input TouchSample(HWND window, const win32_touch_input& input) {
    pointer_input sample;
    sample.action = (input.flags & kTouchDown) != 0 ? pointer_input_action::down
                    : (input.flags & kTouchUp) != 0 ? pointer_input_action::up
                                                    : pointer_input_action::move;
    const bool down = sample.action == pointer_input_action::down;
    sample.source = pointer_source::touch;
    sample.id = input.id;
    // Whole pixels only: 64050 becomes 640. Raw coordinates stay in screen space, while the client
    // ones are derived from them.
    sample.raw_x = input.x / 100;
    sample.raw_y = input.y / 100;
    const POINT client = ClientPoint(window, {sample.raw_x, sample.raw_y});
    sample.client_x = client.x;
    sample.client_y = client.y;
    // A contact acts as the left button: held on down and move, released on up. It counts as
    // changed on down and up but not on a move.
    sample.buttons = sample.action == pointer_input_action::up ? 0 : pointer_button_left;
    sample.changed = sample.action == pointer_input_action::move ? 0 : pointer_button_left;
    // Shifting brings the down flag (0x0002) to bit 0, so this is 1 on down; a lone move (0x0001)
    // or up (0x0004) flag gives 0.
    sample.record_buttons = (input.flags >> 1) & 1;
    // Touch input brings no pressure here, so down reports the full 1000 and later samples 0.
    sample.pressure = down ? 1000 : 0;
    sample.touch_report = true;
    return sample;
}

}  // namespace

// Answers 0 only when OnPointer reports the sample as taken. Otherwise there is no answer, which
// includes messages made up from touch or pen.
message_answer DeliverMouseMessage(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    if (SynthesisedFromTouchOrPen()) return std::nullopt;
    const mouse_event_kind kind = MouseEventKind(id);
    pointer_input sample;
    sample.action = kind.action;
    sample.source = pointer_source::mouse;
    sample.id = 1;
    // The macros keep the sign, so a captured mouse 5 pixels left of the window gives -5 rather
    // than 65531. Raw and client positions are the same here, unlike for touch.
    sample.client_x = sample.raw_x = GET_X_LPARAM(lparam);
    sample.client_y = sample.raw_y = GET_Y_LPARAM(lparam);
    sample.buttons = ButtonsOfMouseFlags(wparam);
    sample.changed = kind.changed;
    sample.record_buttons = static_cast<std::uint32_t>(wparam & 0xFFFF);
    if (OnPointer(AsNativeWindow(window), sample)) return 0;
    return std::nullopt;
}

// Fills one axis according to the message. The delta is signed, 120 for one ordinary notch, and is
// passed on unscaled.
void DeliverWheel(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    if (SynthesisedFromTouchOrPen()) return;
    wheel_input wheel;
    const std::int32_t delta = GET_WHEEL_DELTA_WPARAM(wparam);
    if (id == WM_MOUSEHWHEEL) {
        wheel.dx = delta;
    } else {
        wheel.dy = delta;
    }
    wheel.screen_x = GET_X_LPARAM(lparam);
    wheel.screen_y = GET_Y_LPARAM(lparam);
    wheel.record_buttons = GET_KEYSTATE_WPARAM(wparam);
    OnWheel(AsNativeWindow(window), wheel);
}

// Only the action is set; position, source and buttons keep the sample's defaults, so receivers
// should not read a place from it.
void DeliverPointerEnd(HWND window, pointer_input_action action) {
    pointer_input sample;
    sample.action = action;
    OnPointer(AsNativeWindow(window), sample);
}

void DeliverTouch(HWND window, WPARAM wparam, LPARAM touch) {
    const auto data = reinterpret_cast<HANDLE>(touch);
    // Made before the first early return, so the handle is closed even when there is nothing to
    // read or reading fails.
    const touch_data_release release(data);
    const UINT count = LOWORD(wparam);
    const win32_input_readers& readers = Win32InputReaders();
    if (count == 0 || readers.get_touch_input_info == nullptr) return;
    // The low word of wparam gives the number of contacts, and the buffer needs that many entries.
    // The structure size passed below lets the system check the layout.
    std::vector<win32_touch_input> inputs(count, win32_touch_input{});
    if (!readers.get_touch_input_info(data, count, inputs.data(), static_cast<int>(sizeof(win32_touch_input)))) return;
    for (const win32_touch_input& input : inputs) OnPointer(AsNativeWindow(window), TouchSample(window, input));
}

void DeliverPointerMessage(HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    const win32_input_readers& readers = Win32InputReaders();
    const UINT32 pointer_id = LOWORD(wparam);
    DWORD type = 0;
    // Without the type the source cannot be told, so the message gives no sample.
    if (readers.get_pointer_type == nullptr || !readers.get_pointer_type(pointer_id, &type)) return;
    pointer_input sample;
    switch (type) {
        case win32_pointer_mouse:
            sample.source = pointer_source::mouse;
            break;
        case win32_pointer_touch:
            sample.source = pointer_source::touch;
            break;
        case win32_pointer_pen:
            sample.source = pointer_source::pen;
            break;
        default:
            // Pointer kinds other than mouse, touch and pen are dropped.
            return;
    }
    sample.action = id == kMessagePointerDown ? pointer_input_action::down
                    : id == kMessagePointerUp ? pointer_input_action::up
                                              : pointer_input_action::move;
    const bool down = sample.action == pointer_input_action::down;
    const std::uint32_t flags = HIWORD(wparam);
    sample.id = pointer_id;
    sample.raw_x = GET_X_LPARAM(lparam);
    sample.raw_y = GET_Y_LPARAM(lparam);
    const POINT client = ClientPoint(window, {sample.raw_x, sample.raw_y});
    sample.client_x = client.x;
    sample.client_y = client.y;
    // Buttons come from the flags, so a hovering pen has none held, whereas TouchSample assumes
    // the left one.
    sample.buttons = ButtonsOfPointerFlags(flags);
    // The message does not tell which button changed; the first one stands for the contact.
    sample.changed = sample.action == pointer_input_action::move ? 0 : pointer_button_left;
    // Keeps the low five bits, which hold the in-range, in-contact and first-button flags: 0x0016
    // stays 0x16.
    sample.record_buttons = flags & 0x1F;
    sample.pressure = down ? 1000 : 0;
    win32_pen_info pen{};
    // The order matters: the function must exist and succeed before pen is read, and bit 0 of the
    // mask must mark the pressure as valid. A real reading then replaces the 1000 or 0 above, on
    // moves too.
    if (sample.source == pointer_source::pen && readers.get_pointer_pen_info != nullptr &&
        readers.get_pointer_pen_info(pointer_id, &pen) && (pen.pen_mask & 1u) != 0) {
        sample.pressure = ScaledPenPressure(pen.pressure);
    }
    OnPointer(AsNativeWindow(window), sample);
}

}  // namespace nevrane
