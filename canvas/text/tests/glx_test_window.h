#pragma once
// A small mapped X window with a current OpenGL context and a pixel projection (origin top-left,
// y down, blending as the canvas sets it), for drawing text and reading back what was drawn.
// The header stays free of Xlib, whose macros (None, Bool, Status) clash with test frameworks.
#include <string>
#include <vector>

struct _XDisplay;
struct __GLXcontextRec;

namespace nevrane {

class glx_test_window {
public:
    glx_test_window(int width, int height);
    ~glx_test_window();
    glx_test_window(const glx_test_window&) = delete;
    glx_test_window& operator=(const glx_test_window&) = delete;

    // Empty when the window and context exist and are current; otherwise what failed.
    const std::string& failure() const { return failure_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void make_current();
    void release_current();
    void clear(float r, float g, float b);
    void swap();

    // The back buffer as RGBA bytes, top row first.
    std::vector<unsigned char> read_pixels();

private:
    int width_;
    int height_;
    std::string failure_;
    ::_XDisplay* display_ = nullptr;
    unsigned long window_ = 0;    // XID
    unsigned long colormap_ = 0;  // XID
    ::__GLXcontextRec* context_ = nullptr;
};

}  // namespace nevrane
