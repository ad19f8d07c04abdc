// Opens a canvas window, draws a few frames of one colour with a square of another, reads the
// last one back before presenting it and prints "frame W H R G B R G B" (the size, the corner's
// colour, the square's colour), and saves it as a PNG file when given its path (text included);
// `--hold` keeps drawing until the window is closed. A runtime error is printed on standard error with status 1.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"
#include "nevrane/runtime/runtime_error.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    using namespace nevrane;
    try {
        OpenWindow("window probe", 0);
        frame_pixels pixels;
        for (int i = 0; i < 5; ++i) {
            PumpMessages();
            BeginFrame(200, 100, 50);
            DrawRectRgba(100, 100, 50, 50, 20, 180, 90);
            DrawTextStyled("Probe text", 200, 100, 330, 150, 139, 169);
            if (i == 4) pixels = ReadFramePixels();
            if (i == 4 && argc > 1 && std::string(argv[1]) != "--hold") SaveFramePng(argv[1]);
            EndFrame();
        }
        const auto at = [&](int x, int y) { return (static_cast<std::size_t>(y) * pixels.width + x) * 4; };
        const std::size_t corner = at(5, 5);
        const std::size_t square = at(120, 120);
        std::printf("frame %d %d %d %d %d %d %d %d\n", pixels.width, pixels.height, pixels.rgba[corner],
                    pixels.rgba[corner + 1], pixels.rgba[corner + 2], pixels.rgba[square], pixels.rgba[square + 1],
                    pixels.rgba[square + 2]);
        const bool hold = argc > 1 && std::string(argv[1]) == "--hold";
        while (hold && CurrentWindowStillOpen()) {
            PumpMessages();
            BeginFrame(200, 100, 50);
            EndFrame();
            SleepCancellable(16);
        }
        CloseAllWindows();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
