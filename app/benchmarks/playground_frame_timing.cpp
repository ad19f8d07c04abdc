// The playground's frame on a real window under Windows (or Wine), timed like the Linux frame
// benchmark: the whole frame (controls, 8 batches, the loss, the drawing and the presentation)
// without the pacing wait, and the drawing alone; 20 warm-up frames, then 300 timed ones, the
// median and the mean printed in milliseconds. A plain program: the cross build has no benchmark
// library.
#include "app/frame_drawing.h"
#include "app/frame_loop.h"
#include "app/playground_layout.h"
#include "nevrane/canvas/canvas.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <numeric>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int kWarmUpFrames = 20;
constexpr int kTimedFrames = 300;

template <typename Frame>
bool TimeFrames(const char* name, Frame frame) {
    nevrane::OpenWindow(nevrane::kPlaygroundTitle, 0);
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    std::vector<double> milliseconds;
    milliseconds.reserve(kTimedFrames);
    for (int i = 0; i < kTimedFrames; ++i) {
        const auto start = clock_type::now();
        if (!frame()) break;
        const std::chrono::duration<double, std::milli> spent = clock_type::now() - start;
        milliseconds.push_back(spent.count());
    }
    nevrane::CloseAllWindows();
    if (milliseconds.size() != static_cast<std::size_t>(kTimedFrames)) {
        std::printf("%s: the window closed after %zu frames\n", name, milliseconds.size());
        return false;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const double mean = std::accumulate(milliseconds.begin(), milliseconds.end(), 0.0) / kTimedFrames;
    std::printf("%-28s median %7.3f ms  mean %7.3f ms  frames %d\n", name, milliseconds[kTimedFrames / 2], mean,
                kTimedFrames);
    return true;
}

}  // namespace

int main() {
    try {
        nevrane::neural_graph_model model;
        nevrane::playground_state loop;
        bool ok = TimeFrames("PlaygroundFrame", [&] { return nevrane::RunFrame(loop, model, 0); });
        nevrane::neural_graph_model drawn;
        const std::vector<float> history(100, 0.3f);
        ok = TimeFrames("PlaygroundDrawingOnly",
                        [&] {
                            nevrane::DrawPlaygroundFrame(drawn, nevrane::frame_inputs{1, true, history, 0.3f});
                            return true;
                        }) &&
             ok;
        std::fflush(stdout);
        return ok ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
