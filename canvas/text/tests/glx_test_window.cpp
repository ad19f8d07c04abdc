/*
 * Opens an X window with an OpenGL context, waits until it is mapped and sets up a pixel
 * projection, so that tests can draw and read back the result. The constructor throws nothing on
 * failure: it records a reason and returns early, and the destructor then releases just what had
 * been made. Drawing, clearing, reading and swapping work on the current context, so make_current
 * has to come first after a release_current.
 */
#include "canvas/text/tests/glx_test_window.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace nevrane {

glx_test_window::glx_test_window(int width, int height) : width_(width), height_(height) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        failure_ = "no X display (set DISPLAY)";
        return;
    }
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(display_, DefaultScreen(display_), attributes);
    if (visual == nullptr) {
        failure_ = "no RGBA double-buffered visual";
        return;
    }
    const Window root = RootWindow(display_, visual->screen);
    // The chosen visual may differ from the root window's, and X refuses a window whose colormap
    // belongs to another visual.
    colormap_ = XCreateColormap(display_, root, visual->visual, AllocNone);
    XSetWindowAttributes set{};
    set.colormap = colormap_;
    // Without this mask no MapNotify would arrive, and the wait in the constructor would never
    // end.
    set.event_mask = StructureNotifyMask;
    window_ = XCreateWindow(display_, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                            visual->depth, InputOutput, visual->visual, CWColormap | CWEventMask, &set);
    context_ = glXCreateContext(display_, visual, nullptr, True);
    XFree(visual);
    if (context_ == nullptr) {
        failure_ = "no OpenGL context";
        return;
    }
    XMapWindow(display_, window_);
    XEvent event;
    // Mapping is asynchronous, and pixels of a window not yet on screen are undefined. Other
    // structure events that come first are read and dropped.
    do {
        XWindowEvent(display_, window_, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    make_current();
}

glx_test_window::~glx_test_window() {
    if (display_ == nullptr) return;
    if (context_ != nullptr) {
        // The context is unbound first, because GLX puts off destroying one that is still current.
        glXMakeCurrent(display_, None, nullptr);
        glXDestroyContext(display_, context_);
    }
    if (window_ != 0) XDestroyWindow(display_, window_);
    if (colormap_ != 0) XFreeColormap(display_, colormap_);
    XCloseDisplay(display_);
}

void glx_test_window::make_current() {
    glXMakeCurrent(display_, window_, context_);
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing the height as bottom and 0 as top turns y downwards, with one unit to a pixel.
    glOrtho(0, width_, height_, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void glx_test_window::release_current() { glXMakeCurrent(display_, None, nullptr); }

void glx_test_window::clear(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The back buffer is undefined after a swap, so pixels must be read before it.
void glx_test_window::swap() { glXSwapBuffers(display_, window_); }

std::vector<unsigned char> glx_test_window::read_pixels() {
    const std::size_t row_bytes = static_cast<std::size_t>(width_) * 4;
    std::vector<unsigned char> bottom_up(row_bytes * height_);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    std::vector<unsigned char> top_down(bottom_up.size());
    for (int row = 0; row < height_; ++row) {
        // OpenGL returns the bottom row first. With a height of 3, output rows 0, 1 and 2 come
        // from rows 2, 1 and 0.
        std::copy_n(bottom_up.data() + (height_ - 1 - row) * row_bytes, row_bytes, top_down.data() + row * row_bytes);
    }
    return top_down;
}

}  // namespace nevrane
