// Touch, pen, input-method and drop input on X11: the services are set up with the connection
// and each window, their events are queued as the runtime's messages with their data, and the
// window procedure reads that data back while the message is dispatched.
#include "canvas/platform/x11/x11_platform.h"

#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstring>

namespace nevrane {

namespace {

constexpr const char* kPressureLabel = "Abs Pressure";

// Touch events need XInput 2.2.
bool XInputTwoTwo(Display* dpy, int& opcode) {
    int event = 0;
    int error = 0;
    if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error)) return false;
    int major = 2;
    int minor = 2;
    return XIQueryVersion(dpy, &major, &minor) == Success && (major > 2 || (major == 2 && minor >= 2));
}

void SetMaskBit(unsigned char* mask, int bit) { mask[bit >> 3] |= static_cast<unsigned char>(1 << (bit & 7)); }

}  // namespace

void x11_platform::open_input_services() {
    Display* dpy = connection_->display();
    if (dpy == nullptr || input_method_) return;
    x11_input_method::listener listener;
    listener.started = [this](Window window) {
        if (x11_window_state* state = state_of(window)) state->composition_seen = true;
        enqueue(window, message::start_composition, 0, 0);
    };
    listener.changed = [this](Window window, const std::u16string& text) {
        if (x11_window_state* state = state_of(window)) state->composition_seen = true;
        auto data = std::make_shared<x11_message_data>();
        data->part = composition_part::composition;
        data->composition = text;
        enqueue(window, message::composition, 0, composition_has_composition, std::move(data));
    };
    listener.done = [this](Window window) { enqueue(window, message::end_composition, 0, 0); };
    input_method_ = std::make_unique<x11_input_method>(dpy, std::move(listener));
    drop_target_ =
        std::make_unique<x11_drop_target>(dpy, [this](Window target, Window source, std::vector<std::u16string> paths) {
            auto data = std::make_shared<x11_message_data>();
            data->drop_target = target;
            data->drop_source = source;
            data->dropped_paths = std::move(paths);
            enqueue(target, message::dropped_files, x11_drop_data_token, 0, std::move(data));
        });
    if (!XInputTwoTwo(dpy, xinput_opcode_)) xinput_opcode_ = -1;
}

void x11_platform::attach_input_services(Window window) {
    open_input_services();
    if (input_method_) input_method_->attach(window);
}

void x11_platform::detach_input_services(Window window) {
    if (input_method_) input_method_->detach(window);
    if (drop_target_) drop_target_->forget(window);
    // A drop still waiting in the queue is over for its source.
    for (const queued_message& queued : queue_) {
        if (queued.message.window == static_cast<native_window>(window) &&
            queued.message.id == message::dropped_files && queued.data) {
            drop_target_->finish(window, static_cast<Window>(queued.data->drop_source), false);
        }
    }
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
    // arrives; the core pointer events they cause are marked as made up from them.
    const Atom pressure_label = XInternAtom(dpy, kPressureLabel, False);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(dpy, XIAllDevices, &count);
    for (int i = 0; devices != nullptr && i < count; ++i) {
        const XIDeviceInfo& device = devices[i];
        if (device.use != XISlavePointer && device.use != XIFloatingSlave) continue;
        for (int c = 0; c < device.num_classes; ++c) {
            if (device.classes[c]->type != XIValuatorClass) continue;
            const auto* valuator = reinterpret_cast<const XIValuatorClassInfo*>(device.classes[c]);
            if (valuator->label != pressure_label || valuator->mode != XIModeAbsolute) continue;
            x11_pressure_valuator& pen = pen_devices_[device.deviceid];
            pen.number = valuator->number;
            pen.min = valuator->min;
            pen.max = valuator->max;
            unsigned char pen_bits[XIMaskLen(XI_LASTEVENT)] = {};
            SetMaskBit(pen_bits, XI_Motion);
            SetMaskBit(pen_bits, XI_ButtonPress);
            SetMaskBit(pen_bits, XI_ButtonRelease);
            XIEventMask pen_mask{device.deviceid, static_cast<int>(sizeof pen_bits), pen_bits};
            XISelectEvents(dpy, window, &pen_mask, 1);
        }
    }
    if (devices != nullptr) XIFreeDeviceInfo(devices);
}

bool x11_platform::translate_xinput(XEvent& event) {
    Display* dpy = connection_->display();
    if (xinput_opcode_ < 0 || event.xcookie.extension != xinput_opcode_ || !XGetEventData(dpy, &event.xcookie)) {
        return false;
    }
    const auto* device_event = static_cast<const XIDeviceEvent*>(event.xcookie.data);
    std::optional<x11_translated_input> input;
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
            if (pen == pen_devices_.end()) break;
            input = translate_pen_event(*device_event, pen->second);
            if (input) last_pen_time_ = device_event->time;
            break;
        }
        default:
            break;
    }
    const Window window = device_event->event;
    XFreeEventData(dpy, &event.xcookie);
    if (!input || state_of(window) == nullptr) return true;
    enqueue(window, input->id, input->wparam, input->lparam,
            std::make_shared<x11_message_data>(std::move(input->data)));
    return true;
}

std::shared_ptr<const x11_message_data> x11_platform::pointer_data(Time time) const {
    if (last_pen_time_ == 0 || time != last_pen_time_) return nullptr;
    auto data = std::make_shared<x11_message_data>();
    data->extra_information = synthesised_pointer_signature;
    return data;
}

std::uintptr_t x11_platform::message_extra_information() {
    return dispatched_data_ ? dispatched_data_->extra_information : 0;
}

bool x11_platform::read_touch_contacts(message_lparam touch, touch_contact* contacts, std::size_t count) {
    const x11_message_data* data = dispatched_data();
    if (touch != x11_touch_data_token || data == nullptr || count > data->touches.size()) return false;
    std::copy_n(data->touches.begin(), count, contacts);
    return true;
}

bool x11_platform::pointer_device_of(std::uint32_t pointer_id, pointer_device& device) {
    const x11_message_data* data = dispatched_data();
    if (data == nullptr || !data->pointer_known || data->pointer_id != pointer_id) return false;
    device = data->device;
    return true;
}

bool x11_platform::read_pen(std::uint32_t pointer_id, pen_sample& pen) {
    const x11_message_data* data = dispatched_data();
    if (data == nullptr || !data->pointer_known || data->pointer_id != pointer_id) return false;
    pen = data->pen;
    return true;
}

std::int64_t x11_platform::composition_string_bytes(native_window window, composition_part part) {
    if (!input_method_ || !input_method_->has_context(static_cast<Window>(window))) return -1;
    const x11_message_data* data = dispatched_data();
    if (data == nullptr || data->part != part) return 0;
    return static_cast<std::int64_t>(data->composition.size() * 2);
}

std::int64_t x11_platform::read_composition_string(native_window window, composition_part part, std::uint16_t* units,
                                                   std::size_t byte_limit) {
    if (composition_string_bytes(window, part) <= 0) return 0;
    const std::u16string& text = dispatched_data()->composition;
    const std::size_t count = std::min(text.size(), byte_limit / 2);
    std::copy_n(text.begin(), count, units);
    return static_cast<std::int64_t>(count * 2);
}

void x11_platform::place_input_method_windows(native_window window, screen_point composition, screen_point) {
    // An X input method takes one spot, the caret's baseline, and puts its windows around it.
    if (input_method_) input_method_->set_spot(static_cast<Window>(window), composition.x, composition.y);
}

std::uint32_t x11_platform::dropped_file_count(message_wparam drop) {
    const x11_message_data* data = dispatched_data();
    if (drop != x11_drop_data_token || data == nullptr) return 0;
    return static_cast<std::uint32_t>(data->dropped_paths.size());
}

std::uint32_t x11_platform::dropped_path_length(message_wparam drop, std::uint32_t index) {
    if (index >= dropped_file_count(drop)) return 0;
    const std::u16string& path = dispatched_data()->dropped_paths[index];
    return static_cast<std::uint32_t>(std::min<std::size_t>(path.size(), UINT32_MAX));
}

std::uint32_t x11_platform::read_dropped_path(message_wparam drop, std::uint32_t index, std::uint16_t* units,
                                              std::uint32_t capacity) {
    if (index >= dropped_file_count(drop) || capacity == 0) return 0;
    const std::u16string& path = dispatched_data()->dropped_paths[index];
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(path.size(), capacity - 1));
    std::copy_n(path.begin(), count, units);
    units[count] = 0;
    return count;
}

void x11_platform::finish_drop(message_wparam drop, bool accepted) {
    const x11_message_data* data = dispatched_data();
    if (drop != x11_drop_data_token || data == nullptr || !drop_target_) return;
    drop_target_->finish(static_cast<Window>(data->drop_target), static_cast<Window>(data->drop_source), accepted);
}

}  // namespace nevrane
