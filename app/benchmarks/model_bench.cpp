// The model's hot operations. The whole self-test as a process is timed by scripts/bench_selftest.sh.
#include "app/neural_graph_model.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Forward(benchmark::State& state) {
    nevrane::neural_graph_model model;
    float a = -1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.forward(a, 0.5f));
        a = -a;
    }
}
BENCHMARK(BM_Forward);

void BM_Loss(benchmark::State& state) {
    nevrane::neural_graph_model model;
    for (auto _ : state) benchmark::DoNotOptimize(model.loss());
}
BENCHMARK(BM_Loss);

void BM_TrainBatch(benchmark::State& state) {
    nevrane::neural_graph_model model;
    for (auto _ : state) {
        model.train_batch();
        if (model.updates > 400000) model.reset();
    }
}
BENCHMARK(BM_TrainBatch);

}  // namespace

BENCHMARK_MAIN();
