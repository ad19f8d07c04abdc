// Drops on Wayland: the seat's data device offers what is dragged over a window; a text/uri-list
// dropped on a window that takes files is read through a pipe and decoded as on X11, anything
// else is refused. The same device carries the selection the clipboard offer sets.
#include "canvas/platform/wayland/wayland_platform.h"

#include "canvas/platform/x11/input/uri_list.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <utility>

namespace nevrane {

namespace {

constexpr const char* kUriList = "text/uri-list";
// A list past this many bytes is refused, not cut (the X11 backend's limit).
constexpr std::size_t kMaxListBytes = 1u << 20;
// How long a drop's source may take to hand over its list.
constexpr auto kDropReadPatience = std::chrono::seconds(2);
// Mime types an offer may list before the rest are ignored.
constexpr std::size_t kMaxOfferTypes = 1024;

wayland_platform& Backend(void* data) { return *static_cast<wayland_platform*>(data); }

const wl_data_offer_listener kOfferListener = {
    [](void* data, wl_data_offer* offer, const char* type) { Backend(data).on_offer_type(offer, type); },
    [](void*, wl_data_offer*, std::uint32_t) {},
    [](void*, wl_data_offer*, std::uint32_t) {},
};

const wl_data_device_listener kDeviceListener = {
    [](void* data, wl_data_device*, wl_data_offer* offer) { Backend(data).on_data_offer(offer); },
    [](void* data, wl_data_device*, std::uint32_t serial, wl_surface* surface, wl_fixed_t, wl_fixed_t,
       wl_data_offer* offer) { Backend(data).on_drag_enter(serial, surface, offer); },
    [](void* data, wl_data_device*) { Backend(data).on_drag_leave(); },
    [](void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void* data, wl_data_device*) { Backend(data).on_drop(); },
    [](void* data, wl_data_device*, wl_data_offer* offer) { Backend(data).on_selection_offer(offer); },
};

// Reads the pipe to its end: none when the source sent more than the limit or took too long.
std::optional<std::string> ReadWhole(int fd) {
    std::string data;
    const auto deadline = std::chrono::steady_clock::now() + kDropReadPatience;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) return data;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return std::nullopt;
        }
        data.append(buffer, static_cast<std::size_t>(got));
        if (data.size() > kMaxListBytes) return std::nullopt;
    }
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

}  // namespace

void wayland_platform::create_data_device() {
    if (data_device_manager_ == nullptr || seat_ == nullptr || data_device_ != nullptr) return;
    data_device_ = wl_data_device_manager_get_data_device(data_device_manager_, seat_);
    wl_data_device_add_listener(data_device_, &kDeviceListener, this);
}

void wayland_platform::accept_dropped_files(native_window window) {
    if (state_of(window) != nullptr) drop_windows_.insert(window);
}

void wayland_platform::on_data_offer(wl_data_offer* offer) {
    offer_types_[offer] = {};
    wl_data_offer_add_listener(offer, &kOfferListener, this);
}

void wayland_platform::on_offer_type(wl_data_offer* offer, const char* type) {
    const auto found = offer_types_.find(offer);
    if (found == offer_types_.end() || type == nullptr || found->second.size() >= kMaxOfferTypes) return;
    found->second.insert(type);
}

void wayland_platform::forget_offer(wl_data_offer* offer) {
    if (offer == nullptr) return;
    offer_types_.erase(offer);
    wl_data_offer_destroy(offer);
}

void wayland_platform::on_drag_enter(std::uint32_t serial, wl_surface* surface, wl_data_offer* offer) {
    forget_offer(std::exchange(drag_offer_, nullptr));
    drag_window_ = window_of(surface);
    drag_offer_ = offer;
    if (offer == nullptr) return;
    const auto found = offer_types_.find(offer);
    const bool takes = drop_windows_.count(drag_window_) != 0 && found != offer_types_.end() &&
                       found->second.count(kUriList) != 0;
    // Only file lists are taken, and only by windows that take drops.
    wl_data_offer_accept(offer, serial, takes ? kUriList : nullptr);
    if (wl_data_offer_get_version(offer) >= WL_DATA_OFFER_SET_ACTIONS_SINCE_VERSION) {
        const std::uint32_t copy = takes ? WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY : 0;
        wl_data_offer_set_actions(offer, copy, copy);
    }
}

void wayland_platform::on_drag_leave() {
    forget_offer(std::exchange(drag_offer_, nullptr));
    drag_window_ = native_window::none;
}

void wayland_platform::on_drop() {
    wl_data_offer* offer = std::exchange(drag_offer_, nullptr);
    const native_window window = std::exchange(drag_window_, native_window::none);
    if (offer == nullptr) return;
    const auto found = offer_types_.find(offer);
    bool taken = false;
    if (state_of(window) != nullptr && drop_windows_.count(window) != 0 && found != offer_types_.end() &&
        found->second.count(kUriList) != 0) {
        int fds[2] = {-1, -1};
        if (pipe2(fds, O_CLOEXEC) == 0) {
            wl_data_offer_receive(offer, kUriList, fds[1]);
            close(fds[1]);
            // The source writes only once it has seen the request.
            wl_display_flush(display_);
            const std::optional<std::string> list = ReadWhole(fds[0]);
            close(fds[0]);
            std::optional<std::vector<std::string>> paths;
            if (list) paths = local_paths_from_uri_list(*list, HostName());
            // A list that names nothing of this machine is refused; the program hears of no drop.
            if (paths) taken = OnFilesDropped(window, *paths);
        }
    }
    if (taken && wl_data_offer_get_version(offer) >= WL_DATA_OFFER_FINISH_SINCE_VERSION) wl_data_offer_finish(offer);
    forget_offer(offer);
}

void wayland_platform::on_selection_offer(wl_data_offer* offer) {
    // The clipboard's content changed: the new offer is kept for reading, the old one let go.
    if (offer == selection_offer_) return;
    if (selection_offer_ != drag_offer_) forget_offer(selection_offer_);
    selection_offer_ = offer != drag_offer_ ? offer : nullptr;
}

}  // namespace nevrane
