/*
 * Opens and closes a window's frame, and repaints a window blank outside of one. BeginFrame resets
 * the drawing record before it sets projection and state and clears; EndFrame draws what still
 * waits before it resets the record, then swaps an opaque window's buffers or hands a translucent
 * window to PresentLayered.
 */
#include "canvas/draw/frame.h"

#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/window/layered_output.h"
#include "canvas/draw/srgb_colour.h"
#include "canvas/draw/window_drawing.h"

#include <algorithm>

namespace nevrane {

void BeginFrame(int r, int g, int b) {
    canvas_window& window = RequireOpenWindow("BeginFrame");
    ResetFrameDrawing(window);
    canvas_platform& platform = Platform();
    // A window without area still gets a projection of at least 1 by 1.
    platform.set_pixel_projection(std::max(window.client_width, 1), std::max(window.client_height, 1));
    platform.reset_frame_state(window.translucent ? window.blend_func_separate : nullptr);
    platform.clear_colour_and_stencil(ClearColorChannel(r), ClearColorChannel(g), ClearColorChannel(b), 1.0f);
}

void EndFrame() {
    canvas_window& window = RequireOpenWindow("EndFrame");
    FlushDrawing(window);
    ResetFrameDrawing(window);
    canvas_platform& platform = Platform();
    platform.restore_neutral_state();
    if (!window.translucent) {
        platform.swap_buffers(window.surface);
        return;
    }
    PresentLayered(window);
}

void RepaintBlank(canvas_window& window) {
    if (window.surface == native_surface::none || window.context == native_context::none) return;
    if (window.client_width <= 0 || window.client_height <= 0) return;
    canvas_platform& platform = Platform();
    // Takes whichever window it is given, so it selects that window's context itself.
    platform.make_current(window.surface, window.context);
    platform.set_pixel_projection(window.client_width, window.client_height);
    platform.disable_depth_test();
    if (window.translucent) {
        platform.clear_colour(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // The class background, RGB(10, 11, 13).
    float red = 10.0f / 255.0f;
    float green = 11.0f / 255.0f;
    float blue = 13.0f / 255.0f;
    // A framebuffer that converts to sRGB on writing needs linear values: 10 becomes about 0.003
    // here, not 0.039.
    if (window.srgb_framebuffer) {
        red = SrgbToLinear(10);
        green = SrgbToLinear(11);
        blue = SrgbToLinear(13);
    }
    // Cleared and swapped twice so both buffers hold the background; after one round the next swap
    // could bring back an old picture.
    platform.clear_colour(red, green, blue, 1.0f);
    platform.swap_buffers(window.surface);
    platform.clear_colour(red, green, blue, 1.0f);
    platform.swap_buffers(window.surface);
}

}  // namespace nevrane
