#include "canvas/window/callback_failure.h"

#include "nevrane/runtime/runtime_error.h"

#include <atomic>
#include <exception>
#include <string>

namespace nevrane {

namespace {

// A fixed buffer: recording must work when memory is exhausted. Accessibility clients call in
// on threads of their own: the first recorder claims the buffer, and the text is published
// with the flag.
struct pending_failure {
    std::atomic<int> state{0};  // 0 none, 1 being written, 2 recorded
    char text[256] = {};
};

pending_failure& Pending() noexcept {
    static pending_failure pending;
    return pending;
}

void CopyText(const char* from, char (&to)[256]) noexcept {
    std::size_t i = 0;
    for (; from != nullptr && from[i] != '\0' && i + 1 < sizeof(to); ++i) to[i] = from[i];
    to[i] = '\0';
}

}  // namespace

void RecordCallbackFailure() noexcept {
    pending_failure& pending = Pending();
    int none = 0;
    if (!pending.state.compare_exchange_strong(none, 1, std::memory_order_acquire)) return;
    try {
        throw;
    } catch (const std::exception& failure) {
        CopyText(failure.what(), pending.text);
    } catch (...) {
        CopyText("unknown failure", pending.text);
    }
    pending.state.store(2, std::memory_order_release);
}

void RecordCallbackFailure(const char* what) noexcept {
    pending_failure& pending = Pending();
    int none = 0;
    if (!pending.state.compare_exchange_strong(none, 1, std::memory_order_acquire)) return;
    CopyText(what, pending.text);
    pending.state.store(2, std::memory_order_release);
}

void RaisePendingCallbackFailure() {
    pending_failure& pending = Pending();
    if (pending.state.load(std::memory_order_acquire) != 2) return;
    const std::string what = pending.text;
    pending.state.store(0, std::memory_order_release);
    canvas_require(false, "window/canvas runtime callback failed: " + what);
}

}  // namespace nevrane
