// Touch, pen, input-method and drop input on X11: the services are set up with the connection
// and each window, and what they report goes to the canvas as neutral events.
#include "canvas/platform/x11/x11_platform.h"

#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstring>

namespace nevrane {

namespace {

// The label is compared as an atom with each valuator's label, so it must match the driver's
// spelling exactly, blank and capitals included.
constexpr const char* kPressureLabel = "Abs Pressure";

// Touch events need XInput 2.2.
bool XInputTwoTwo(Display* dpy, int& opcode) {
    // XQueryExtension insists on places for the first event and error codes, but only the opcode
    // is used: XInput 2 events arrive as generic events that carry it.
    int event = 0;
    int error = 0;
    if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error)) return false;
    int major = 2;
    int minor = 2;
    // The call sends the version this client speaks and overwrites both numbers with the server's
    // answer: 2.1 fails the test, while 2.2 and 3.0 pass.
    return XIQueryVersion(dpy, &major, &minor) == Success && (major > 2 || (major == 2 && minor >= 2));
}

// Bit n lives in byte n / 8 at position n % 8: XI_TouchBegin is 18, so it sets 0x04 in byte 2.
// Nothing checks the length, so the mask must hold XIMaskLen(XI_LASTEVENT) bytes.
void SetMaskBit(unsigned char* mask, int bit) { mask[bit >> 3] |= static_cast<unsigned char>(1 << (bit & 7)); }

}  // namespace

void x11_platform::open_input_services() {
    Display* dpy = connection_->display();
    // Every entry point below may call this first, because a second call stops here. The object
    // counts as opened even when no X input method could be.
    if (dpy == nullptr || input_method_) return;
    x11_input_method::listener listener;
    listener.started = [this](Window window) {
        if (x11_window_state* state = state_of(window)) state->composition_seen = true;
        OnCompositionStarted(static_cast<native_window>(window));
    };
    listener.changed = [this](Window window, const std::string& utf8, int caret) {
        if (x11_window_state* state = state_of(window)) state->composition_seen = true;
        OnCompositionChanged(static_cast<native_window>(window), utf8, caret);
    };
    listener.done = [](Window window) { OnCompositionEnded(static_cast<native_window>(window)); };
    input_method_ = std::make_unique<x11_input_method>(dpy, std::move(listener));
    // The callback reaches drop_target_ through this when a drop arrives, by which time the
    // assignment is done. The source window is answered only after the canvas has said whether it
    // took the files.
    drop_target_ =
        std::make_unique<x11_drop_target>(dpy, [this](Window target, Window source, std::vector<std::string> paths) {
            const bool accepted = OnFilesDropped(static_cast<native_window>(target), paths);
            drop_target_->finish(target, source, accepted);
        });
    // The opcode is already filled in when only the version is too old, so it is reset; a negative
    // value is what the functions below test for.
    if (!XInputTwoTwo(dpy, xinput_opcode_)) xinput_opcode_ = -1;
}

void x11_platform::attach_input_services(Window window) {
    open_input_services();
    if (input_method_) input_method_->attach(window);
}

// Only the window's own entries go; the services stay open for the other windows.
void x11_platform::detach_input_services(Window window) {
    if (input_method_) input_method_->detach(window);
    if (drop_target_) drop_target_->forget(window);
}

void x11_platform::accept_dropped_files(native_window handle) {
    const Window window = static_cast<Window>(handle);
    if (state_of(window) == nullptr) return;
    open_input_services();
    if (drop_target_) drop_target_->enable(window);
}

void x11_platform::register_touch_window(native_window handle) {
    const Window window = static_cast<Window>(handle);
    Display* dpy = connection_ ? connection_->display() : nullptr;
    if (state_of(window) == nullptr || dpy == nullptr) return;
    // Must come before the opcode test, since opening the services is what sets the opcode.
    open_input_services();
    if (xinput_opcode_ < 0) return;
    // Touches through the master pointer: a client that takes them gets no pointer emulation.
    unsigned char touch_bits[XIMaskLen(XI_LASTEVENT)] = {};
    SetMaskBit(touch_bits, XI_TouchBegin);
    SetMaskBit(touch_bits, XI_TouchUpdate);
    SetMaskBit(touch_bits, XI_TouchEnd);
    XIEventMask touch_mask{XIAllMasterDevices, static_cast<int>(sizeof touch_bits), touch_bits};
    XISelectEvents(dpy, window, &touch_mask, 1);
    // Pens: devices with an absolute pressure valuator, heard directly so that their pressure
    // arrives; the core pointer events they cause are left out (the pen sample stands for them).
    const Atom pressure_label = XInternAtom(dpy, kPressureLabel, False);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(dpy, XIAllDevices, &count);
    for (int i = 0; devices != nullptr && i < count; ++i) {
        const XIDeviceInfo& device = devices[i];
        // Master devices are passed over: they take on the classes of the slave in use and would
        // show the same pressure valuator again.
        if (device.use != XISlavePointer && device.use != XIFloatingSlave) continue;
        for (int c = 0; c < device.num_classes; ++c) {
            if (device.classes[c]->type != XIValuatorClass) continue;
            const auto* valuator = reinterpret_cast<const XIValuatorClassInfo*>(device.classes[c]);
            if (valuator->label != pressure_label || valuator->mode != XIModeAbsolute) continue;
            // Keyed by device and shared by all windows, so registering another window refreshes
            // the entry instead of adding one.
            x11_pressure_valuator& pen = pen_devices_[device.deviceid];
            pen.number = valuator->number;
            pen.min = valuator->min;
            pen.max = valuator->max;
            unsigned char pen_bits[XIMaskLen(XI_LASTEVENT)] = {};
            SetMaskBit(pen_bits, XI_Motion);
            SetMaskBit(pen_bits, XI_ButtonPress);
            SetMaskBit(pen_bits, XI_ButtonRelease);
            XIEventMask pen_mask{device.deviceid, static_cast<int>(sizeof pen_bits), pen_bits};
            // Selection is per window, so it is repeated here even for a pen that pen_devices_
            // already holds.
            XISelectEvents(dpy, window, &pen_mask, 1);
        }
    }
    if (devices != nullptr) XIFreeDeviceInfo(devices);
}

bool x11_platform::translate_xinput(XEvent& event) {
    Display* dpy = connection_->display();
    // The order matters: the event data is fetched last, only for this extension's events, and
    // each successful fetch is paired with the XFreeEventData below.
    if (xinput_opcode_ < 0 || event.xcookie.extension != xinput_opcode_ || !XGetEventData(dpy, &event.xcookie)) {
        return false;
    }
    const auto* device_event = static_cast<const XIDeviceEvent*>(event.xcookie.data);
    std::optional<pointer_input> input;
    switch (event.xcookie.evtype) {
        case XI_TouchBegin:
        case XI_TouchUpdate:
        case XI_TouchEnd:
            input = translate_touch_event(*device_event);
            break;
        case XI_Motion:
        case XI_ButtonPress:
        case XI_ButtonRelease: {
            const auto pen = pen_devices_.find(device_event->deviceid);
            // Motion and buttons of a device not recorded as a pen produce no input, yet the event
            // still counts as handled.
            if (pen == pen_devices_.end()) break;
            input = translate_pen_event(*device_event, pen->second);
            if (input) last_pen_time_ = device_event->time;
            break;
        }
        default:
            break;
    }
    // Copied out now because device_event points into the data freed on the next line.
    const Window window = device_event->event;
    XFreeEventData(dpy, &event.xcookie);
    // True means the event belonged to XInput, not that the canvas got a pointer event; the window
    // may already be gone.
    if (!input || state_of(window) == nullptr) return true;
    OnPointer(static_cast<native_window>(window), *input);
    return true;
}

// Does nothing before the services open or for a window without an input context.
void x11_platform::place_input_method_windows(native_window window, screen_point composition, screen_point) {
    // An X input method takes one spot, the caret's baseline, and puts its windows around it.
    if (input_method_) input_method_->set_spot(static_cast<Window>(window), composition.x, composition.y);
}

}  // namespace nevrane
