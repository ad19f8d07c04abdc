// hello_canvas: one window, a frame loop, shapes, text in the three sizes and polled input.
//
// Ends with status 0 on Escape or when the window is closed. `hello_canvas --frames N` ends by
// itself after N frames, which is how the tests run it on a virtual display.
#include <nevrane/canvas/canvas.h>
#include <nevrane/runtime/runtime_error.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The frame limit asked for with "--frames N", or -1 for none.
long frame_limit(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) return std::strtol(argv[i + 1], nullptr, 10);
    }
    return -1;
}

struct hello_state {
    int space_presses = 0;
    bool was_down = false;
    int clicks = 0;
};

void draw_frame(const hello_state& state, int mouse_x, int mouse_y) {
    // Colours are sRGB channels 0..255; the canvas blends in linear light.
    nevrane::BeginFrame(24, 26, 32);

    // Shapes: a line with thickness and alpha, a plain rectangle, a 44 px high rounded one.
    nevrane::DrawLineRgba(40, 200, 600, 260, 6, 255, 160, 40, 200);
    nevrane::DrawRectRgba(40, 300, 200, 120, 52, 120, 220);
    nevrane::DrawRoundedRectRgba(280, 300, 220, 90, 200, 120);

    // Text: the size argument picks one of three faces (15, 20 or 28 px); y is the top edge.
    nevrane::DrawTextStyled("Hello, canvas", 40, 40, 330, 240, 240, 240);
    nevrane::DrawTextStyled("Space counts presses, click counts clicks, Escape ends", 40, 90, 300, 200, 200, 200);
    nevrane::DrawTextStyled("small print: 15 px", 40, 130, 100, 160, 160, 160);

    const std::string counts =
        "space " + std::to_string(state.space_presses) + "  clicks " + std::to_string(state.clicks);
    nevrane::DrawTextStyled(counts, 296, 311, 300, 20, 20, 20);

    // The pointer, when it is over the window and the window is in front (-1 otherwise).
    if (mouse_x >= 0 && mouse_y >= 0) nevrane::DrawRectRgba(mouse_x - 4, mouse_y - 4, 8, 8, 255, 255, 255);

    nevrane::EndFrame();
}

// Runs frames until Escape, the window's close or the frame limit; answers the counts.
hello_state run_frames(long frames) {
    using namespace nevrane;
    hello_state state;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        PumpMessages();
        if (!CurrentWindowStillOpen()) break;  // closed by the user or the window manager

        // Key presses are counted between frames; each call takes one.
        while (KeyPressed("SPACE")) ++state.space_presses;
        const bool down = MouseDown("LEFT");
        if (down && !state.was_down) ++state.clicks;  // a click is the first frame of a press
        state.was_down = down;

        draw_frame(state, MouseX(), MouseY());
        if (KeyPressed("ESCAPE")) break;
        SleepCancellable(16);
    }
    return state;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        nevrane::OpenWindow("hello_canvas", 0);
    } catch (const nevrane::kelm_runtime_exception& error) {
        std::fprintf(stderr, "%s\n", error.what());  // no display, or no usable pixel format
        return 1;
    }
    try {
        const hello_state state = run_frames(frame_limit(argc, argv));
        std::printf("hello_canvas: %d space presses, %d clicks\n", state.space_presses, state.clicks);
    } catch (const nevrane::kelm_runtime_exception& error) {
        // A close handled inside a canvas call makes the next call fail: the user only closed
        // the window. Anything else is a real failure.
        if (nevrane::CurrentWindowStillOpen()) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    nevrane::CloseAllWindows();
    return 0;
}
