#include "canvas/window/callback_failure.h"

#include "nevrane/runtime/runtime_error.h"

#include <exception>
#include <string>

namespace nevrane {

namespace {

// A fixed buffer: recording must work when memory is exhausted.
struct pending_failure {
    bool recorded = false;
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
    if (pending.recorded) return;
    pending.recorded = true;
    try {
        throw;
    } catch (const std::exception& failure) {
        CopyText(failure.what(), pending.text);
    } catch (...) {
        CopyText("unknown failure", pending.text);
    }
}

void RaisePendingCallbackFailure() {
    pending_failure& pending = Pending();
    if (!pending.recorded) return;
    pending.recorded = false;
    const std::string what = pending.text;
    canvas_require(false, "window/canvas runtime callback failed: " + what);
}

}  // namespace nevrane
