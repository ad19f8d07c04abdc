// Reading the clipboard's text on Wayland: the current selection's offer is asked for its UTF-8
// text into a pipe, read with a bound on how long the owner may stay silent. The program's own
// offer is read where it is kept, without asking the compositor.
#include "canvas/platform/wayland/wayland_platform.h"
#include "nevrane/runtime/unicode_text.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace nevrane {

namespace {

// The text types asked for, most exact first.
constexpr const char* kReadTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};

clipboard_text Empty(const char* reason) { return {false, {}, reason}; }

clipboard_text Checked(std::string text) {
    if (!utf8_to_utf16(text).has_value()) return Empty("invalid text");
    return {true, std::move(text), {}};
}

// Reads the pipe to its end. The bound applies to each wait, so a large text may take longer as
// a whole while an owner that stops sending is given up on.
bool ReadUntilEnd(int fd, int timeout_ms, std::string& text) {
    char buffer[65536];
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = poll(&readable, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

clipboard_text wayland_platform::read_clipboard_text(native_window window, int timeout_ms) {
    if (state_of(window) == nullptr) return Empty("no window");
    if (data_device_ == nullptr) return Empty("no clipboard");
    if (clipboard_source_ != nullptr) {
        // The program's own offer: rendered now if it was not yet, as another program would get it.
        if (!clipboard_text_ && state_of(clipboard_window_) != nullptr) OnClipboardRenderRequest(clipboard_window_);
        if (!clipboard_text_) return Empty("no text");
        return Checked(*clipboard_text_);
    }
    // The selection the compositor announced last, brought up to date.
    if (wl_display_roundtrip(display_) < 0) connection_lost();
    if (clipboard_source_ != nullptr) return read_clipboard_text(window, timeout_ms);
    if (selection_offer_ == nullptr) return Empty("no owner");
    const auto types = offer_types_.find(selection_offer_);
    const char* type = nullptr;
    for (const char* candidate : kReadTypes) {
        if (type == nullptr && types != offer_types_.end() && types->second.count(candidate) != 0) type = candidate;
    }
    if (type == nullptr) return Empty("no text");
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0) return Empty("no clipboard");
    wl_data_offer_receive(selection_offer_, type, fds[1]);
    close(fds[1]);
    // The owner writes only once it has seen the request.
    wl_display_flush(display_);
    std::string text;
    const bool whole = ReadUntilEnd(fds[0], timeout_ms, text);
    close(fds[0]);
    if (!whole) return Empty("timed out");
    return Checked(std::move(text));
}

}  // namespace nevrane
