// Saves what an X window shows as an 8-bit RGB PNG: x11_window_capture <window id> <file.png>.
// The pixels come from the X server (XGetImage), so they are exactly what the window presents.
#include "tools/x11_tool_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Position of the lowest set bit and the width of the mask, to scale any TrueColor channel to 8 bits.
struct channel {
    int shift = 0;
    unsigned long max = 0;
    // Shifts the mask right until its lowest set bit reaches bit 0, so max ends as the largest
    // value of the channel: 0xf800 gives shift 11 and max 31. Testing mask first ends the loop for
    // an empty mask, which has no set bit to find.
    explicit channel(unsigned long mask) {
        while (mask && !(mask & 1ul)) {
            mask >>= 1;
            ++shift;
        }
        max = mask;
    }
    unsigned char from(unsigned long pixel) const {
        // An empty mask leaves max at 0, which would otherwise be the divisor below.
        if (max == 0) return 0;
        const unsigned long value = (pixel >> shift) & max;
        // Adding max / 2 rounds to the nearest step instead of down: with max 31, value 16 gives
        // 4095 / 31 = 132, and 31 gives exactly 255.
        return static_cast<unsigned char>((value * 255ul + max / 2) / max);
    }
};

// Expects rgb to hold width * height * 3 bytes, rows from top to bottom with no padding between
// them.
bool write_png(const char* path, int width, int height, const std::vector<unsigned char>& rgb) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero, so a
    // failure in any libpng call below ends in this cleanup. The null tests come first because
    // png_jmpbuf needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Unfiltered rows: larger files, but a reader can take each row as it is.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a full disk may show only here.
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <window id> <file.png>\n", argv[0]);
        return 2;
    }
    const Window window = x11_tool::window_argument("x11_window_capture", argv[1]);
    Display* display = x11_tool::open_display("x11_window_capture");
    const unsigned long id = window;
    XWindowAttributes attributes;
    // The call waits for the server's reply, so a bad id has already set g_x_error when it
    // returns.
    if (!XGetWindowAttributes(display, window, &attributes) || x11_tool::g_x_error) {
        std::fprintf(stderr, "x11_window_capture: no window 0x%lx\n", id);
        return 1;
    }
    // XGetImage fails with BadMatch on a window that is not viewable, and only TrueColor pixels
    // can be split by fixed masks.
    if (attributes.map_state != IsViewable || attributes.visual->c_class != TrueColor) {
        std::fprintf(stderr, "x11_window_capture: window 0x%lx is not a viewable TrueColor window\n", id);
        return 1;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image || x11_tool::g_x_error) {
        std::fprintf(stderr, "x11_window_capture: cannot read the pixels of window 0x%lx\n", id);
        return 1;
    }
    const channel red(attributes.visual->red_mask), green(attributes.visual->green_mask),
        blue(attributes.visual->blue_mask);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(image->width) * image->height * 3);
    std::size_t at = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            rgb[at++] = red.from(pixel);
            rgb[at++] = green.from(pixel);
            rgb[at++] = blue.from(pixel);
        }
    }
    // The size is copied because XDestroyImage frees the structure that holds it.
    const int width = image->width, height = image->height;
    XDestroyImage(image);
    XCloseDisplay(display);
    if (!write_png(argv[2], width, height, rgb)) {
        std::fprintf(stderr, "x11_window_capture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
