#pragma once
// Requests about windows that another client named: a selection's requestor, a drag's source.
// Such a window may be gone already or may never have existed, so its errors are expected and
// say nothing worth printing. While a scope lives, and afterwards until the server has answered
// them, the errors of the requests made in it are dropped quietly, without waiting for the
// server as an error trap does.
//
//     {
//         x11_foreign_requests foreign(display);
//         XChangeProperty(display, requestor, ...);
//         XSendEvent(display, requestor, ...);
//     }
#include "canvas/platform/x11/x11_libraries.h"

namespace nevrane {

class x11_foreign_requests {
public:
    explicit x11_foreign_requests(Display* display);
    ~x11_foreign_requests();
    x11_foreign_requests(const x11_foreign_requests&) = delete;
    x11_foreign_requests& operator=(const x11_foreign_requests&) = delete;

    // Whether the error belongs to a request made in such a scope. Used by the error handlers.
    static bool covers(Display* display, const XErrorEvent& error);

private:
    Display* display_;
    unsigned long first_serial_;
};

}  // namespace nevrane
