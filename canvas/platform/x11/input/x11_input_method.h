#pragma once
// The connection's X input method and one input context per window: key presses become text
// through it (with the local compose sequences, such as dead keys, when no input-method server
// runs), and an input-method server that draws its pre-edit through the client (on the spot)
// reports the pre-edit's start, changes and end.
#include "canvas/platform/x11/input/preedit_text.h"

#include "canvas/platform/x11/x11_libraries.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace nevrane {

class x11_input_method {
public:
    // What the pre-edit of a window does.
    struct listener {
        std::function<void(Window)> started;
        std::function<void(Window, const std::string& utf8, int caret_bytes)> changed;
        std::function<void(Window)> done;
    };

    // Opens the input method named by XMODIFIERS, else the local one; text lookups fall back
    // to the plain keyboard mapping when neither opens.
    x11_input_method(Display* display, listener events);
    ~x11_input_method();
    x11_input_method(const x11_input_method&) = delete;
    x11_input_method& operator=(const x11_input_method&) = delete;

    bool open() const { return method_ != nullptr; }
    // Whether the method draws its pre-edit through this client.
    bool on_the_spot() const;

    // Gives the window an input context and selects the events the method needs.
    void attach(Window window);
    void detach(Window window);
    bool has_context(Window window) const;
    // The method's own events (and keys it consumes) must not be handled further.
    bool filter(XEvent& event);
    void set_focus(Window window, bool focused);
    // The UTF-8 text a key press types (empty when none); keysym receives the key's symbol.
    std::string lookup(XKeyEvent& event, KeySym& keysym);
    // Where the method puts its windows, in the window's coordinates.
    void set_spot(Window window, int x, int y);

    // Called from the method's callbacks.
    struct context;
    void preedit_start(context& context);
    void preedit_draw(context& context, const void* draw);
    void preedit_done(context& context);
    void method_destroyed();

private:
    Display* display_;
    listener events_;
    XIM method_ = nullptr;
    unsigned long style_ = 0;
    std::unordered_map<Window, std::unique_ptr<context>> contexts_;
};

}  // namespace nevrane
