// The clipboard offer on Wayland: a data source set as the seat's selection with the serial of
// the latest input, rendered only when another client asks for the text (source.send), and kept
// serving the rendered text after the offering window is gone, as on X11.
#include "canvas/platform/wayland/wayland_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace nevrane {

namespace {

// The UTF-8 text types clients ask for.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "TEXT", "STRING", "text/plain"};
// How long a reader may take to empty the pipe before the transfer is given up.
constexpr auto kSendPatience = std::chrono::seconds(2);

wayland_platform& Backend(void* data) { return *static_cast<wayland_platform*>(data); }

const wl_data_source_listener kSourceListener = {
    [](void*, wl_data_source*, const char*) {},
    [](void* data, wl_data_source* source, const char*, std::int32_t fd) { Backend(data).on_source_send(source, fd); },
    [](void* data, wl_data_source* source) { Backend(data).on_source_cancelled(source); },
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*, std::uint32_t) {},
};

// Writes the whole text unless the reader stops reading; a reader that went away is no error.
void WriteWhole(int fd, const std::string& text) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + kSendPatience;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t put = write(fd, text.data() + written, text.size() - written);
        if (put > 0) {
            written += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR) return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd writable{fd, POLLOUT, 0};
        poll(&writable, 1, static_cast<int>(left.count()));
    }
}

}  // namespace

native_text_block wayland_platform::create_text_block(const std::string& utf8) {
    const std::uintptr_t name = next_text_block_++;
    text_blocks_.emplace(name, utf8);
    return static_cast<native_text_block>(name);
}

void wayland_platform::free_text_block(native_text_block block) {
    text_blocks_.erase(static_cast<std::uintptr_t>(block));
}

bool wayland_platform::offer_clipboard_text(native_window owner) {
    // A selection is set with the serial of an input the window received; without one the
    // compositor refuses it.
    if (state_of(owner) == nullptr || data_device_ == nullptr || input_serial_ == 0) return false;
    wl_data_source* source = wl_data_device_manager_create_data_source(data_device_manager_);
    wl_data_source_add_listener(source, &kSourceListener, this);
    for (const char* type : kTextTypes) wl_data_source_offer(source, type);
    wl_data_device_set_selection(data_device_, source, input_serial_);
    if (clipboard_source_ != nullptr) wl_data_source_destroy(clipboard_source_);
    clipboard_source_ = source;
    clipboard_window_ = owner;
    clipboard_text_.reset();
    wl_display_flush(display_);
    return true;
}

native_window wayland_platform::clipboard_owner() {
    return clipboard_source_ != nullptr ? clipboard_window_ : native_window::none;
}

bool wayland_platform::open_clipboard(native_window window) { return state_of(window) != nullptr; }

bool wayland_platform::set_clipboard_text(native_text_block block) {
    const auto found = text_blocks_.find(static_cast<std::uintptr_t>(block));
    if (clipboard_source_ == nullptr || found == text_blocks_.end()) return false;
    clipboard_text_ = std::move(found->second);
    text_blocks_.erase(found);
    return true;
}

void wayland_platform::on_source_send(wl_data_source* source, int fd) {
    if (source == clipboard_source_) {
        // Rendered on the first request, by the window that offered the text.
        if (!clipboard_text_ && state_of(clipboard_window_) != nullptr) OnClipboardRenderRequest(clipboard_window_);
        if (clipboard_text_) WriteWhole(fd, *clipboard_text_);
    }
    close(fd);
}

void wayland_platform::on_source_cancelled(wl_data_source* source) {
    if (source != clipboard_source_) {
        wl_data_source_destroy(source);
        return;
    }
    wl_data_source_destroy(source);
    clipboard_source_ = nullptr;
    clipboard_text_.reset();
    const native_window owner = std::exchange(clipboard_window_, native_window::none);
    if (state_of(owner) != nullptr) OnClipboardLost(owner);
}

void wayland_platform::forget_clipboard_window(native_window window) {
    if (window != clipboard_window_ || clipboard_source_ == nullptr) return;
    // The text is rendered while its window can still do it; the source keeps serving it.
    if (!clipboard_text_) OnClipboardRenderAll(window);
    clipboard_window_ = native_window::none;
    if (!clipboard_text_) {
        // Nothing left to give: another program's text is better than an owner with none.
        wl_data_device_set_selection(data_device_, nullptr, input_serial_);
        wl_data_source_destroy(clipboard_source_);
        clipboard_source_ = nullptr;
    }
}

}  // namespace nevrane
