#include "canvas/platform/x11/x11_error_trap.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace nevrane {

namespace {

// Xlib calls its error handler on the thread that reads the error, which is the thread that
// made the request; the traps of each thread form their own stack.
thread_local x11_error_trap* innermost_trap = nullptr;
// The handler in place before the outermost trap of this thread.
thread_local XErrorHandler handler_outside_traps = nullptr;

// The connections whose owning thread is known.
struct owner_list {
    std::mutex mutex;
    std::vector<std::pair<Display*, std::thread::id>> owners;
};

owner_list& Owners() {
    // Never destroyed: a connection may close during exit, after the list would be gone.
    static owner_list& list = *new owner_list;
    return list;
}

void RequireOwnerThread(Display* display) {
    owner_list& list = Owners();
    const std::lock_guard lock(list.mutex);
    const auto found = std::find_if(list.owners.begin(), list.owners.end(),
                                    [display](const auto& owner) { return owner.first == display; });
    if (found != list.owners.end() && found->second != std::this_thread::get_id()) {
        throw std::logic_error("x11_error_trap: the X connection is used off the thread that opened it");
    }
}

// Xlib calls this from inside its own C code: nothing may unwind out of it.
int HandleTrappedError(Display* display, XErrorEvent* error) noexcept {
    if (x11_error_trap::take(display, *error)) return 0;
    return handler_outside_traps != nullptr ? handler_outside_traps(display, error) : 0;
}

}  // namespace

x11_error_trap::x11_error_trap(Display* display)
    : display_(display), first_serial_(NextRequest(display)), outer_(innermost_trap) {
    RequireOwnerThread(display);
    previous_ = XSetErrorHandler(&HandleTrappedError);
    if (outer_ == nullptr) handler_outside_traps = previous_;
    innermost_trap = this;
}

x11_error_trap::~x11_error_trap() {
    settle();
    innermost_trap = outer_;
    XSetErrorHandler(previous_);
    if (outer_ == nullptr) handler_outside_traps = nullptr;
}

bool x11_error_trap::succeeded() {
    settle();
    return error_code_ == 0;
}

void x11_error_trap::settle() {
    // Once the server has answered the last request sent, all errors up to it have been read.
    const unsigned long last_sent = NextRequest(display_) - 1;
    if (last_sent >= first_serial_ && LastKnownRequestProcessed(display_) < last_sent) XSync(display_, False);
}

bool x11_error_trap::take(Display* display, const XErrorEvent& error) noexcept {
    for (x11_error_trap* trap = innermost_trap; trap != nullptr; trap = trap->outer_) {
        if (trap->display_ != display || error.serial < trap->first_serial_) continue;
        if (trap->error_code_ == 0) trap->error_code_ = error.error_code;
        return true;
    }
    return false;
}

void x11_error_trap::claim_owner(Display* display) {
    owner_list& list = Owners();
    const std::lock_guard lock(list.mutex);
    std::erase_if(list.owners, [display](const auto& owner) { return owner.first == display; });
    list.owners.emplace_back(display, std::this_thread::get_id());
}

void x11_error_trap::forget_owner(Display* display) {
    owner_list& list = Owners();
    const std::lock_guard lock(list.mutex);
    std::erase_if(list.owners, [display](const auto& owner) { return owner.first == display; });
}

}  // namespace nevrane
