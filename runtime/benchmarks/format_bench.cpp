// format_message and float_text costs, beside a memcpy of the same output bytes.
#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Gives "{0}|{1}|...|{23}": the separator goes before each placeholder but the first, so there are
// 23 of them.
std::string twenty_four_placeholders() {
    std::string tmpl;
    for (int i = 0; i < 24; ++i) tmpl += (i ? "|{" : "{") + std::to_string(i) + "}";
    return tmpl;
}

void BM_FormatTwentyFourArguments(benchmark::State& state) {
    const std::string tmpl = twenty_four_placeholders();
    // Ten bytes per argument and 23 separators make a 263-byte result, the length
    // BM_MemcpySmallOutput copies.
    const std::vector<std::string> args(24, std::string(10, 'a'));
    // DoNotOptimize keeps the otherwise unused result from being optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(nevrane::format_message(tmpl, args));
}
BENCHMARK(BM_FormatTwentyFourArguments);

void BM_FormatLargeArgument(benchmark::State& state) {
    const std::vector<std::string> args{std::string(2 << 20, 'x')};
    for (auto _ : state) benchmark::DoNotOptimize(nevrane::format_message("payload={0};", args));
    // Throughput counts the argument's 2 MiB alone; the nine literal bytes of "payload=;" are left
    // out, as in BM_MemcpyLargeOutput.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(args[0].size()));
}
BENCHMARK(BM_FormatLargeArgument);

// Reference for the two above: copy the same number of output bytes into a fresh string.
void BM_MemcpyLargeOutput(benchmark::State& state) {
    const std::string source(2 << 20, 'x');
    for (auto _ : state) {
        std::string out;
        // The nine extra bytes stand for "payload=" and ";". resize zero-fills the string first,
        // so the reference pays for allocation, fill and copy.
        out.resize(source.size() + 9);
        std::memcpy(out.data(), source.data(), source.size());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_MemcpyLargeOutput);

void BM_MemcpySmallOutput(benchmark::State& state) {
    const std::string source(24 * 10 + 23, 'x');
    for (auto _ : state) {
        std::string out;
        out.resize(source.size());
        std::memcpy(out.data(), source.data(), source.size());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MemcpySmallOutput);

void BM_FloatText(benchmark::State& state) {
    float value = 0.6394f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nevrane::float_text(value));
        // Moves the input on between calls, so that the loop does not format one constant.
        value += 0.0001f;
    }
}
BENCHMARK(BM_FloatText);

}  // namespace

BENCHMARK_MAIN();
