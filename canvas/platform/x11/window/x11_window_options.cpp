// What windows opened with options ask of the X11 backend: size limits, a missing frame, the
// title and fullscreen.
#include "canvas/platform/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace nevrane {

namespace {

// The extended hints' state actions.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;

// The frame hint older and current window managers read: flags, functions, decorations, input
// mode, status. Decorations 0 asks for no frame at all.
constexpr long kMotifHintDecorations = 1L << 1;

void SetTitleProperties(Display* dpy, Window window, const x11_atoms& atoms, const std::string& title) {
    for (const Atom property : {atoms.net_wm_name, static_cast<Atom>(XA_WM_NAME)}) {
        XChangeProperty(dpy, window, property, atoms.utf8_string, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    }
}

}  // namespace

void x11_platform::apply_size_hints(Window window, const x11_window_state& state) {
    const window_creation& limits = state.limits;
    const bool any = limits.min_width > 0 || limits.min_height > 0 || limits.max_width > 0 || limits.max_height > 0;
    if (!any && state.limits.resizable) return;
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return;
    if (!state.fullscreen) {
        if (limits.min_width > 0 || limits.min_height > 0) {
            hints->flags |= PMinSize;
            hints->min_width = limits.min_width;
            hints->min_height = limits.min_height;
        }
        if (limits.max_width > 0 || limits.max_height > 0) {
            hints->flags |= PMaxSize;
            // A limit on one side only: the other side may grow as far as X coordinates go.
            hints->max_width = limits.max_width > 0 ? limits.max_width : 32767;
            hints->max_height = limits.max_height > 0 ? limits.max_height : 32767;
        }
    }
    XSetWMNormalHints(connection_->display(), window, hints);
    XFree(hints);
}

void x11_platform::apply_frame_hint(Window window, bool frame) {
    if (frame) return;
    const long hint[5] = {kMotifHintDecorations, 0, 0, 0, 0};
    const Atom atom = connection_->atoms().motif_wm_hints;
    XChangeProperty(connection_->display(), window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hint), 5);
}

void x11_platform::set_window_title(native_window handle, const std::string& title) {
    const Window window = static_cast<Window>(handle);
    if (state_of(window) == nullptr) return;
    SetTitleProperties(connection_->display(), window, connection_->atoms(), title);
    XFlush(connection_->display());
}

bool x11_platform::set_fullscreen(native_window handle, bool fullscreen) {
    const Window window = static_cast<Window>(handle);
    x11_window_state* state = state_of(window);
    if (state == nullptr) return false;
    if (state->fullscreen == fullscreen) return true;
    Display* dpy = connection_->display();
    const x11_atoms& atoms = connection_->atoms();
    state->fullscreen = fullscreen;
    // A window of fixed size would keep the window manager from covering the screen with it.
    apply_size_hints(window, *state);
    if (connection_->window_manager_running()) {
        connection_->send_to_window_manager(window, atoms.net_wm_state,
                                            {fullscreen ? kStateAdd : kStateRemove,
                                             static_cast<long>(atoms.net_wm_state_fullscreen), 0, kSourceApplication});
        XFlush(dpy);
        return true;
    }
    // Without a window manager the backend covers the screen itself, and puts the window back.
    if (fullscreen) {
        screen_rect rect;
        if (!window_rect(handle, rect)) {
            state->fullscreen = false;
            apply_size_hints(window, *state);
            return false;
        }
        state->windowed_rect = rect;
        state->fullscreen_by_hand = true;
        const int screen = connection_->screen();
        XMoveResizeWindow(dpy, window, 0, 0, static_cast<unsigned>(DisplayWidth(dpy, screen)),
                          static_cast<unsigned>(DisplayHeight(dpy, screen)));
        XRaiseWindow(dpy, window);
    } else if (state->fullscreen_by_hand) {
        state->fullscreen_by_hand = false;
        set_window_rect(handle, state->windowed_rect);
    }
    XFlush(dpy);
    return true;
}

}  // namespace nevrane
