// Costs of committing to the store: per command while a store fills to its limits, one request
// with a very long delta, and one large image beside a plain copy of its payload bytes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <vector>

#include "retained/store/benchmarks/store_requests.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "nevrane/retained/store/store_limits.h"

namespace {

using nevrane::bench::owner_request;

const std::vector<owner_request>& all_owners() {
    static const std::vector<owner_request> owners = [] {
        std::vector<owner_request> made;
        for (std::int32_t k = 0; k < nevrane::store_limits::owners; ++k) made.push_back(nevrane::bench::mixed_owner(k));
        return made;
    }();
    return owners;
}

// Minor page faults so far: memory the process touches for the first time costs one each.
long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void commit_owner(nevrane::retained_resource_store& store, std::int32_t k) {
    const owner_request& r = all_owners()[static_cast<std::size_t>(k)];
    const auto outcome = store.commit_binding(r.fragment, r.delta, store.revision());
    if (!outcome.accepted) std::abort();
}

// Times the 64 owners (1024 commands) that bring the store to the given share of its owner,
// entry and command limits; the owners before them are committed untimed. With `fresh_memory`
// the allocator hands the dropped store's pages back to the system before the next one is
// filled: otherwise a store small enough for the allocator to keep is refilled into pages the
// previous iteration already touched, and only the larger stores pay for first touches.
void commit_at_fill(benchmark::State& state, bool fresh_memory) {
    constexpr std::int32_t window = 64;
    const auto target = static_cast<std::int32_t>(nevrane::store_limits::owners * state.range(0) / 100);
    all_owners();
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<nevrane::retained_resource_store>("main");
        for (std::int32_t k = 0; k < target - window; ++k) commit_owner(*store, k);
        const long faults_before = minor_faults();
        state.ResumeTiming();
        for (std::int32_t k = target - window; k < target; ++k) commit_owner(*store, k);
        state.PauseTiming();
        faults += minor_faults() - faults_before;
        store.reset();
        if (fresh_memory) malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["commands"] = benchmark::Counter(static_cast<double>(state.iterations()) * window * 16,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["page_faults_per_command"] =
        static_cast<double>(faults) / (static_cast<double>(state.iterations()) * window * 16);
}

void BM_CommitBindingPerCommandAtFill(benchmark::State& state) { commit_at_fill(state, false); }
BENCHMARK(BM_CommitBindingPerCommandAtFill)->Arg(10)->Arg(50)->Arg(100)->Iterations(8)->Unit(benchmark::kMicrosecond);

void BM_CommitBindingPerCommandAtFillFreshMemory(benchmark::State& state) { commit_at_fill(state, true); }
BENCHMARK(BM_CommitBindingPerCommandAtFillFreshMemory)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(8)
    ->Unit(benchmark::kMicrosecond);

// One binding that offers 65535 new paints and names the last one from each of 4096 commands:
// every admission and reference asks what the same request admitted before it.
void BM_CommitBindingWith65535FreshPaints(benchmark::State& state) {
    nevrane::bench::owner_request r{nevrane::bench::bare_fragment("big", 0, 4096), {}};
    r.delta.surface = "main";
    for (std::int32_t i = 0; i < 65535; ++i) {
        r.delta.paints.push_back({"paint-" + std::to_string(i), 1, 2, 3, 255, 0, 0, 100});
    }
    for (auto& c : r.fragment.commands) c.paintId = r.delta.paints.back().id;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<nevrane::retained_resource_store>("main");
        state.ResumeTiming();
        const auto outcome = store->commit_binding(r.fragment, r.delta, 0);
        state.PauseTiming();
        if (!outcome.accepted) std::abort();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommitBindingWith65535FreshPaints)->Iterations(5)->Unit(benchmark::kMillisecond);

constexpr std::int32_t image_side = 512;

void BM_CommitBindingOneReadyImage512(benchmark::State& state) {
    nevrane::bench::owner_request r{nevrane::bench::bare_fragment("photo", 1, 1), {}};
    r.delta.surface = "main";
    r.delta.images.push_back(nevrane::bench::ready_image("photo", image_side));
    r.fragment.commands[0].kind = "image";
    r.fragment.commands[0].resourceId = "photo";
    r.fragment.commands[0].resourceGeneration = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<nevrane::retained_resource_store>("main");
        state.ResumeTiming();
        const auto outcome = store->commit_binding(r.fragment, r.delta, 0);
        benchmark::DoNotOptimize(outcome);
        state.PauseTiming();
        if (!outcome.accepted) std::abort();
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(r.delta.images[0].payload.size()));
}
BENCHMARK(BM_CommitBindingOneReadyImage512)->Unit(benchmark::kMicrosecond);

// The reference: a fresh buffer holding a copy of the same 2 MiB of hexadecimal text.
void BM_MemcpyOfTheSamePayload(benchmark::State& state) {
    const std::string payload = nevrane::bench::ready_image("photo", image_side).payload;
    for (auto _ : state) {
        auto copy = std::make_unique_for_overwrite<char[]>(payload.size());
        std::memcpy(copy.get(), payload.data(), payload.size());
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(payload.size()));
}
BENCHMARK(BM_MemcpyOfTheSamePayload)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
