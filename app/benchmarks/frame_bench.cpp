// The playground's own frame on a real window (controls, 8 batches, the loss, the whole drawing
// and the presentation), without the pacing wait, batched and with batching off; and the drawing
// alone. Needs an X display.
#include "app/frame_drawing.h"
#include "app/frame_loop.h"
#include "app/playground_layout.h"
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// Runs one timed frame per iteration after a warm-up (the first frames compile shaders), and
// reports the median frame time beside the mean.
template <typename Frame>
void time_frames(benchmark::State& state, Frame frame, bool batched = true) {
    nevrane::OpenWindow(nevrane::kPlaygroundTitle, 0);
    nevrane::SetBatchedDrawing(batched);
    for (int i = 0; i < 20; ++i) frame();
    std::vector<double> milliseconds;
    milliseconds.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = clock_type::now();
        if (!frame()) {
            state.SkipWithError("the window closed");
            break;
        }
        const std::chrono::duration<double> spent = clock_type::now() - start;
        state.SetIterationTime(spent.count());
        milliseconds.push_back(spent.count() * 1000.0);
    }
    nevrane::CloseAllWindows();
    if (milliseconds.empty()) return;
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["frames"] = static_cast<double>(milliseconds.size());
}

void BM_PlaygroundFrame(benchmark::State& state) {
    nevrane::neural_graph_model model;
    nevrane::playground_state loop;
    time_frames(state, [&] { return nevrane::RunFrame(loop, model, 0); });
}
BENCHMARK(BM_PlaygroundFrame)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same frame with every shape and text call drawn on its own: what batching must not lose to.
void BM_PlaygroundFrameUnbatched(benchmark::State& state) {
    nevrane::neural_graph_model model;
    nevrane::playground_state loop;
    time_frames(state, [&] { return nevrane::RunFrame(loop, model, 0); }, false);
}
BENCHMARK(BM_PlaygroundFrameUnbatched)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlaygroundDrawingOnly(benchmark::State& state) {
    nevrane::neural_graph_model model;
    const std::vector<float> history(100, 0.3f);
    time_frames(state, [&] {
        nevrane::DrawPlaygroundFrame(model, nevrane::frame_inputs{1, true, history, 0.3f});
        return true;
    });
}
BENCHMARK(BM_PlaygroundDrawingOnly)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
