#pragma once
// The process's one connection to the X server, its atoms and the error handlers: a protocol
// error outside an error trap is reported on standard error instead of ending the process, and a
// lost connection ends it with status 1 and one line on standard error. Closing the connection
// puts back the handlers that were in place.
#include "canvas/platform/x11/x11_error_trap.h"

#include "canvas/platform/x11/x11_libraries.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace nevrane {

struct x11_atoms {
    Atom wm_protocols;
    Atom wm_delete_window;
    Atom wm_state;
    Atom net_wm_name;
    Atom utf8_string;
    Atom net_active_window;
    Atom net_supporting_wm_check;
    Atom net_wm_state;
    Atom net_wm_state_maximized_vert;
    Atom net_wm_state_maximized_horz;
    Atom net_frame_extents;
    Atom gtk_theme_variant;
    Atom resource_manager;
    Atom net_supported;
    Atom net_wm_moveresize;
    Atom net_wm_state_fullscreen;
    Atom motif_wm_hints;
};

// Sends a client message of 32-bit items (at most five; the rest are 0) about `window` to
// `destination`, with the event mask the receiving protocol asks for.
void send_client_message(Display* display, Window destination, Window window, Atom type,
                         std::initializer_list<long> items, long event_mask);

class x11_connection {
public:
    // Opens $DISPLAY; display() stays null when no server answers.
    x11_connection();
    ~x11_connection();
    x11_connection(const x11_connection&) = delete;
    x11_connection& operator=(const x11_connection&) = delete;

    Display* display() const { return display_; }
    int screen() const { return screen_; }
    Window root() const { return root_; }
    const x11_atoms& atoms() const { return atoms_; }
    // Whether the server repeats held keys as presses only (no release between them).
    bool detectable_auto_repeat() const { return detectable_auto_repeat_; }

    // A window manager that follows the extended hints is running.
    bool window_manager_running() const;
    // A running window manager lists this hint among those it supports.
    bool window_manager_supports(Atom hint) const;
    // Where the window's top-left client pixel is on the screen.
    bool client_origin(Window window, int& x, int& y) const;
    // The pointer on the screen and the button and modifier state; false when it is not known.
    bool query_pointer(int& x, int& y, unsigned int& mask) const;
    // A client message of 32-bit items (at most five) about the window, sent to the window
    // manager through the root window.
    void send_to_window_manager(Window window, Atom type, std::initializer_list<long> items) const;

private:
    Display* display_ = nullptr;
    int screen_ = 0;
    Window root_ = 0;
    x11_atoms atoms_{};
    bool detectable_auto_repeat_ = false;
};

// A 32-bit window property of the given type, as the longs Xlib hands out; none when the window
// has no such property.
std::optional<std::vector<unsigned long>> read_item_property(Display* display, Window window, Atom property, Atom type,
                                                             long max_items);
// An 8-bit window property of the given type.
std::optional<std::string> read_text_property(Display* display, Window window, Atom property, Atom type,
                                              long max_bytes);

}  // namespace nevrane
