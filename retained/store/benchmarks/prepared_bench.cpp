// Costs of prepared work: a candidate batch of 4096 owner updates (65536 commands, fresh
// resources) against the same updates committed one by one, and the input check of a prepared
// admission holding a 2 MiB image payload against a plain comparison of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "retained/store/benchmarks/store_requests.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "nevrane/retained/store/store_limits.h"

namespace {

using nevrane::resource_delta;
using nevrane::retained_fragment;
using nevrane::retained_resource_store;

// The two vectors run in parallel: fragments[k] and deltas[k] belong to the same owner and must
// stay at the same index.
struct update_set {
    std::vector<retained_fragment> fragments;
    std::vector<resource_delta> deltas;
};

// Owner k holds 16 plain commands; its update names 16 resources that the store has never seen.
const update_set& updates() {
    // Built once and shared, so both benchmarks commit identical updates. They call this before
    // their loops, which keeps the building out of the timing.
    static const update_set set = [] {
        update_set made;
        for (std::int32_t k = 0; k < nevrane::store_limits::owners; ++k) {
            nevrane::bench::owner_request r = nevrane::bench::mixed_owner(k);
            r.fragment.generation = 2;
            made.fragments.push_back(std::move(r.fragment));
            made.deltas.push_back(std::move(r.delta));
        }
        return made;
    }();
    return set;
}

// Each iteration needs a new store, because the resources in the updates are fresh only the first
// time they are committed.
std::unique_ptr<retained_resource_store> store_of_bare_owners() {
    auto store = std::make_unique<retained_resource_store>("main");
    nevrane::resource_delta none;
    none.surface = "main";
    for (std::int32_t k = 0; k < nevrane::store_limits::owners; ++k) {
        // Owner 3 gets 48 and 16 commands. Over 4096 owners that makes 65536 commands, the number
        // the counters below multiply by.
        const auto fragment = nevrane::bench::bare_fragment("owner-" + std::to_string(k), k * 16, 16);
        if (!store->commit_binding(fragment, none, store->revision()).accepted) std::abort();
    }
    return store;
}

void BM_CandidateBatchOf4096Updates(benchmark::State& state) {
    const update_set& set = updates();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = store_of_bare_owners();
        state.ResumeTiming();
        // Preparing and committing are both timed, since together they do the work of the
        // one-by-one loop. One revision covers the whole batch.
        auto batch = store->prepare_candidate_batch(set.fragments, set.deltas, store->revision());
        const auto outcome = store->commit_prepared_candidate_batch(batch, set.fragments, set.deltas);
        state.PauseTiming();
        if (!outcome.accepted) std::abort();
        batch.reset();  // released like the store, outside the timing
        store.reset();
        state.ResumeTiming();
    }
    // Rate and invert together give time per command: an iteration of 65.536 ms shows as 1
    // microsecond.
    state.counters["commands"] = benchmark::Counter(static_cast<double>(state.iterations()) * 65536,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The count is fixed because the library would otherwise choose it from timed work alone, and
// every iteration also pays for an untimed fill of 4096 owners.
BENCHMARK(BM_CandidateBatchOf4096Updates)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SameUpdatesOneByOne(benchmark::State& state) {
    const update_set& set = updates();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = store_of_bare_owners();
        state.ResumeTiming();
        for (std::size_t k = 0; k < set.fragments.size(); ++k) {
            // The revision is read again before each commit, so every update names the store's
            // state after the one before it.
            if (!store->commit_update(set.fragments[k], set.deltas[k], store->revision()).accepted) std::abort();
        }
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    // The same 65536 commands per iteration as in the batch, so the two counters compare directly.
    state.counters["commands"] = benchmark::Counter(static_cast<double>(state.iterations()) * 65536,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SameUpdatesOneByOne)->Iterations(5)->Unit(benchmark::kMillisecond);

constexpr std::int32_t image_side = 512;  // 1 MiB of pixels, 2 MiB of hexadecimal payload

// The single command names the delta's image by id and generation 1, so the request uses the
// payload it carries.
nevrane::bench::owner_request photo_request() {
    nevrane::bench::owner_request r{nevrane::bench::bare_fragment("photo", 1, 1), {}};
    r.delta.surface = "main";
    r.delta.images.push_back(nevrane::bench::ready_image("photo", image_side));
    r.fragment.commands[0].kind = "image";
    r.fragment.commands[0].resourceId = "photo";
    r.fragment.commands[0].resourceGeneration = 1;
    return r;
}

void BM_InputsMatchOf2MiBImage(benchmark::State& state) {
    const nevrane::bench::owner_request r = photo_request();
    retained_resource_store store("main");
    // Prepared once, outside the loop, so admission is not part of the measured time. The store is
    // new and takes no commits here.
    const auto prepared = store.prepare_binding(r.fragment, r.delta, 0);
    if (!prepared->accepted()) std::abort();
    for (auto _ : state) {
        const bool same = prepared->inputs_match(r.fragment, r.delta);
        benchmark::DoNotOptimize(same);
        // A mismatch could be found before the whole payload is read, and its time would not be
        // comparable with the reference.
        if (!same) std::abort();
    }
    // Counts the payload once per iteration, though a comparison has two sides: 512 x 512 pixels
    // of 4 bytes, two digits a byte, is 2097152.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(r.delta.images[0].payload.size()));
}
BENCHMARK(BM_InputsMatchOf2MiBImage)->Unit(benchmark::kMicrosecond);

// The reference: memcmp of the payload against a separate copy of the same bytes.
void BM_MemcmpOfTheSamePayload(benchmark::State& state) {
    const std::string payload = photo_request().delta.images[0].payload;
    const std::string copy = payload;
    for (auto _ : state) {
        // Equal contents make memcmp go through the full length, as it may stop at the first
        // difference.
        const int order = std::memcmp(payload.data(), copy.data(), payload.size());
        benchmark::DoNotOptimize(order);
        if (order != 0) std::abort();
    }
    // Counted the same way as for inputs_match, so the two throughputs can be set side by side.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(payload.size()));
}
BENCHMARK(BM_MemcmpOfTheSamePayload)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
