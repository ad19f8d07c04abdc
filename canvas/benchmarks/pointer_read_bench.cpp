// The pointer's position and buttons read as a program reads them each frame: three polled reads
// (MouseX, MouseY, MouseDown) against the one PointerState. Needs an X server in DISPLAY; the
// window must be in front, as it is on a server without a window manager.
#include "nevrane/canvas/canvas.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace nevrane {
namespace {

// The window, opened once and waited for until it is in front.
bool WindowInFront() {
    static const bool in_front = [] {
        OpenWindow("pointer read benchmark", 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!AnyWindowForeground() && std::chrono::steady_clock::now() < deadline) {
            PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return AnyWindowForeground();
    }();
    return in_front;
}

void BM_MouseXMouseYMouseDown(benchmark::State& state) {
    if (!WindowInFront()) {
        state.SkipWithError("the window did not come to the front");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(MouseX());
        benchmark::DoNotOptimize(MouseY());
        benchmark::DoNotOptimize(MouseDown("left"));
    }
}

void BM_PointerState(benchmark::State& state) {
    if (!WindowInFront()) {
        state.SkipWithError("the window did not come to the front");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(PointerState());
}

BENCHMARK(BM_MouseXMouseYMouseDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointerState)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nevrane

BENCHMARK_MAIN();
