#pragma once
// Protocol errors of one request sequence. While a trap lives, the errors of the requests made
// on its display since it was set go to it instead of to the handler that was in place; the
// handler in place before the trap is put back when the trap ends. Traps nest: an error goes to
// the innermost trap that covers its request, and errors of earlier requests or of other
// connections go on to the handler that was in place before the outermost trap.
//
// Xlib has one error handler for the whole process, which a trap replaces for its time: traps
// are for the thread that owns the connection. On a connection whose owner is known (the
// backend's own), a trap set on another thread throws std::logic_error instead of racing it.
//
//     x11_error_trap trap(display);
//     const Window window = XCreateWindow(display, ...);
//     if (!trap.succeeded()) ...  // waits for the server only when a request is unanswered
#include "canvas/platform/x11/x11_libraries.h"

namespace nevrane {

class x11_error_trap {
public:
    explicit x11_error_trap(Display* display);
    // Waits for the server if a request of the sequence may still fail, then restores the
    // handler that was in place.
    ~x11_error_trap();
    x11_error_trap(const x11_error_trap&) = delete;
    x11_error_trap& operator=(const x11_error_trap&) = delete;

    // True when no request made on the display since construction raised an error. Waits for
    // the server only when some request is not answered yet.
    bool succeeded();
    // The first error's code (BadWindow, BadMatch, ...), 0 while there is none.
    int error_code() const { return error_code_; }

    // Takes the error when a live trap covers it; false when none does. Used by the handler.
    static bool take(Display* display, const XErrorEvent& error) noexcept;
    // The calling thread owns the display from now on, until forget_owner.
    static void claim_owner(Display* display);
    static void forget_owner(Display* display);

private:
    // Makes sure every error of the requests made so far has arrived.
    void settle();

    Display* display_;
    unsigned long first_serial_;
    int error_code_ = 0;
    XErrorHandler previous_;
    x11_error_trap* outer_;
};

}  // namespace nevrane
