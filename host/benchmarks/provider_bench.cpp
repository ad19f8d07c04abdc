// Throughput of accepted provider operations with logging, the memory the log costs per event,
// and the diagnostics snapshot on a short and a long log.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>

#include "nevrane/host/native_ui_host_provider.h"
#include "host/tests/provider_fixture.h"

namespace {

// Bytes the heap has handed out, chunk overhead included: what the log really costs.
std::int64_t heap_bytes_in_use() { return static_cast<std::int64_t>(mallinfo2().uordblks); }

using nevrane::native_ui_host_provider;
using nevrane::host_test::owner;

constexpr int operations_per_cycle = 10;

// One cycle of a steady editing session: compose and commit, copy and paste, and an
// accessibility batch with an action. Every call is accepted; nine of the ten are logged.
void run_cycle(native_ui_host_provider& provider, std::int32_t& time) {
    const std::string window = "editor";
    const std::string format = "text/plain;charset=utf-8";
    provider.text_input_begin(window, "ka", 0, 0, 0, 2, 120, 40, 1, 18, 120, 60, "text", "none", false, false, owner,
                              ++time, 0);
    provider.surrounding_text(window, "the text around", 4, 4, 0, 0, owner, ++time, 0);
    provider.text_input_commit(window, "ka", 0, 2, owner, ++time, 0);
    provider.clipboard_set("editor", format, "copied", false, true, owner, ++time, 0);
    benchmark::DoNotOptimize(provider.clipboard_read(format, true, owner, ++time, 0));
    provider.accessibility_batch_begin(owner, ++time, 0);
    provider.accessibility_update("button-ok", 1, "button", "OK", owner);
    provider.accessibility_batch_commit(owner, ++time, 0);
    provider.accessibility_action("button-ok", 1, "invoke", false, owner, ++time, 0);
    provider.window_event(window, "resize", ++time, 0, owner);
}

void BM_AcceptedOperationMix(benchmark::State& state) {
    // The log is unbounded, so the provider is replaced (off the clock) every so often to keep
    // the process small; the cost measured includes the log's growth up to that length.
    constexpr int cycles_per_provider = 20000;
    native_ui_host_provider provider = nevrane::host_test::ready_provider();
    std::int32_t time = 1;
    int cycles = 0;
    for (auto _ : state) {
        run_cycle(provider, time);
        if (++cycles == cycles_per_provider) {
            state.PauseTiming();
            if (provider.failure_count() != 0) state.SkipWithError(provider.last_diagnostic().c_str());
            provider = nevrane::host_test::ready_provider();
            time = 1;
            cycles = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * operations_per_cycle);
    state.counters["operations_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * operations_per_cycle), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AcceptedOperationMix);

void BM_LogBytesPerEvent(benchmark::State& state) {
    const int cycles = static_cast<int>(state.range(0));
    double bytesPerEvent = 0;
    for (auto _ : state) {
        native_ui_host_provider provider = nevrane::host_test::ready_provider();
        std::int32_t time = 1;
        const std::int64_t bytesBefore = heap_bytes_in_use();
        const std::size_t eventsBefore = provider.event_count();
        for (int i = 0; i < cycles; ++i) run_cycle(provider, time);
        // The node table holds one node; everything else that stays is the log.
        bytesPerEvent = static_cast<double>(heap_bytes_in_use() - bytesBefore) /
                        static_cast<double>(provider.event_count() - eventsBefore);
        if (provider.failure_count() != 0) state.SkipWithError(provider.last_diagnostic().c_str());
    }
    state.counters["bytes_per_event"] = bytesPerEvent;
}
BENCHMARK(BM_LogBytesPerEvent)->Arg(1000)->Arg(11112)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DiagnosticsOnLogOf(benchmark::State& state) {
    native_ui_host_provider provider = nevrane::host_test::ready_provider();
    std::int32_t time = 1;
    while (static_cast<std::int64_t>(provider.event_count()) < state.range(0)) {
        provider.window_event("editor", "resize", ++time, 0, owner);
    }
    for (auto _ : state) benchmark::DoNotOptimize(provider.diagnostics());
    state.counters["events"] = static_cast<double>(provider.event_count());
}
BENCHMARK(BM_DiagnosticsOnLogOf)->Arg(1)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
